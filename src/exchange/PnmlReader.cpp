// Reading PNML with libxml2's streaming reader: the file is walked node by node, and only the
// subtree of one place, transition, arc or tool-specific element is held at a time, so a large
// file costs little more than the net it describes. The parser loads nothing from the network,
// expands no entities (a document type declaration is refused outright, so no entity is ever
// defined) and keeps libxml2's own limits on depth and text sizes.
#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>

#include "exchange/ForeignText.h"
#include "exchange/PnmlDocument.h"
#include "model/TextEncoding.h"

namespace kaldo::pnml {

namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_BIG_LINES;

std::string Win(std::string_view utf8) { return Utf8ToCp1251(utf8); }

struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

struct ReaderFree {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// Takes a string libxml2 allocated.
std::string Take(xmlChar* text) {
  const std::unique_ptr<xmlChar, XmlFree> owned(text);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

bool Is(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

std::string Attr(const xmlNode* node, const char* name) {
  return Take(xmlGetNoNsProp(node, BAD_CAST name));
}

std::string Content(const xmlNode* node) { return Take(xmlNodeGetContent(node)); }

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

template <class Visit>
void ForEachChild(const xmlNode* node, Visit visit) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (child->type == XML_ELEMENT_NODE) visit(child);
}

const xmlNode* FirstChild(const xmlNode* node, const char* name) {
  for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    if (Is(child, name)) return child;
  return nullptr;
}

// The text of a label, <label><text>...</text></label>. Some tools of the older PNML drafts
// write <value> instead of <text>.
std::optional<std::string> LabelText(const xmlNode* label) {
  const xmlNode* text = FirstChild(label, "text");
  if (text == nullptr) text = FirstChild(label, "value");
  if (text == nullptr) return std::nullopt;
  return Content(text);
}

// A decimal coordinate ("12", "-3.5", "+4", "1.2E2"); none for anything else.
std::optional<double> Coordinate(std::string text) {
  text = Trimmed(text);
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// <graphics><position x=".." y=".."/></graphics> of a node.
std::optional<Point> PositionOf(const xmlNode* graphics) {
  const xmlNode* position = FirstChild(graphics, "position");
  if (position == nullptr) return std::nullopt;
  const std::optional<double> x = Coordinate(Attr(position, "x"));
  const std::optional<double> y = Coordinate(Attr(position, "y"));
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

// The children of one <toolspecific tool="KALDO"> as records; other tools' data is skipped.
void ReadRecords(const xmlNode* toolspecific, std::vector<Record>& records, Document& document) {
  if (Attr(toolspecific, "tool") != kTool) return;
  if (const std::string version = Attr(toolspecific, "version"); version != kToolVersion) {
    if (document.foreignVersion.empty()) document.foreignVersion = version.empty() ? "?" : version;
    return;
  }
  ForEachChild(toolspecific, [&](const xmlNode* child) {
    Record& record = records.emplace_back();
    record.tag = reinterpret_cast<const char*>(child->name);
    record.line = xmlGetLineNo(child);
    for (const xmlAttr* attribute = child->properties; attribute != nullptr; attribute = attribute->next) {
      record.attributes.push_back({reinterpret_cast<const char*>(attribute->name),
                                   Take(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute)))});
    }
    // The unit text comes in pieces, each well below the parser's limit for one text.
    ForEachChild(child, [&](const xmlNode* piece) { record.text += Content(piece); });
  });
}

Node ReadNode(const xmlNode* element, NodeType type, Document& document) {
  Node node;
  node.type = type;
  node.id = Attr(element, "id");
  node.line = xmlGetLineNo(element);
  ForEachChild(element, [&](const xmlNode* child) {
    if (Is(child, "name")) {
      if (std::optional<std::string> text = LabelText(child)) node.name = *text;
    } else if (Is(child, "graphics")) {
      node.position = PositionOf(child);
    } else if (Is(child, "initialMarking")) {
      if (std::optional<std::string> text = LabelText(child)) node.initialMarking = Trimmed(*text);
    } else if (Is(child, "toolspecific")) {
      ReadRecords(child, node.records, document);
    }
  });
  return node;
}

Arc ReadArc(const xmlNode* element, Document& document) {
  Arc arc;
  arc.id = Attr(element, "id");
  arc.source = Attr(element, "source");
  arc.target = Attr(element, "target");
  arc.line = xmlGetLineNo(element);
  ForEachChild(element, [&](const xmlNode* child) {
    if (Is(child, "inscription")) {
      if (std::optional<std::string> text = LabelText(child)) arc.inscription = Trimmed(*text);
    } else if (Is(child, "toolspecific")) {
      ReadRecords(child, arc.records, document);
    }
  });
  return arc;
}

// The last error the parser reported, with where it happened.
struct ParserError {
  bool seen = false;
  bool fatal = false;
  std::string message;
  int line = 0;
  int column = 0;
};

void OnParserError(void* context, xmlErrorPtr error) {
  auto& last = *static_cast<ParserError*>(context);
  if (error == nullptr || error->level < XML_ERR_ERROR) return;  // warnings change nothing
  const bool fatal = error->level == XML_ERR_FATAL;
  if (last.fatal && !fatal) return;  // the fatal one says why reading stopped
  last.seen = true;
  last.fatal = fatal;
  last.message = Trimmed(error->message != nullptr ? error->message : "");
  last.line = error->line;
  last.column = error->int2;
}

// libxml2 reports some failures (a byte sequence the declared encoding does not allow) through
// its generic handler, which prints to standard error; while a file is read that handler is
// silenced (the setting is the reading thread's own), and the reader's own handler says why.
void Silent(void*, const char*, ...) {}

class SilencedGenericErrors {
 public:
  SilencedGenericErrors() : handler_(xmlGenericError), context_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, Silent);
  }
  ~SilencedGenericErrors() { xmlSetGenericErrorFunc(context_, handler_); }
  SilencedGenericErrors(const SilencedGenericErrors&) = delete;
  SilencedGenericErrors& operator=(const SilencedGenericErrors&) = delete;

 private:
  xmlGenericErrorFunc handler_;
  void* context_;
};

std::string XmlFailure(const ParserError& error) {
  // The parser's own words follow the place; they are English.
  return Win("это не файл XML (строка ") + std::to_string(error.line) + Win(", столбец ") +
         std::to_string(error.column) + "): " + ForMessage(error.message, 200);
}

}  // namespace

const std::string* Record::Find(std::string_view name) const {
  for (const Attribute& attribute : attributes)
    if (attribute.name == name) return &attribute.value;
  return nullptr;
}

std::string ReadDocument(std::string_view bytes, Document& document) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  if (Trimmed(bytes).empty()) return Win("файл пуст");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return Win("файл слишком велик");
  const SilencedGenericErrors silenced;

  const std::unique_ptr<xmlTextReader, ReaderFree> owner(
      xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions));
  xmlTextReader* reader = owner.get();
  if (reader == nullptr) return Win("недостаточно памяти для чтения XML");
  ParserError error;
  xmlTextReaderSetStructuredErrorHandler(reader, OnParserError, &error);

  bool sawRoot = false;
  bool inNet = false;  // inside the first net
  int netDepth = 0;
  int status = xmlTextReaderRead(reader);
  while (status == 1) {
    const int type = xmlTextReaderNodeType(reader);
    const int depth = xmlTextReaderDepth(reader);
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
      return Win("в файле есть объявление типа документа (DOCTYPE); в файлах PNML его не бывает, "
                 "и такие файлы не читаются");
    }
    if (type == XML_READER_TYPE_END_ELEMENT && inNet && depth == netDepth) inNet = false;
    if (type != XML_READER_TYPE_ELEMENT) {
      status = xmlTextReaderRead(reader);
      continue;
    }
    const std::string name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    if (!sawRoot) {
      sawRoot = true;
      if (name != "pnml") {
        return Win("это не файл PNML: его корневой элемент «") + ForMessage(name) +
               Win("», а не «pnml»");
      }
      status = xmlTextReaderRead(reader);
      continue;
    }
    if (name == "net" && !inNet) {
      if (++document.netCount == 1) {
        const xmlNode* net = xmlTextReaderCurrentNode(reader);
        document.netId = Attr(net, "id");
        document.netType = Attr(net, "type");
        if (xmlTextReaderIsEmptyElement(reader) == 0) {
          inNet = true;
          netDepth = depth;
        }
        status = xmlTextReaderRead(reader);
      } else {
        status = xmlTextReaderNext(reader);
      }
      continue;
    }
    // Pages are walked into: their nodes belong to the net. Nodes may also stand directly in
    // the net, as in the drafts before pages were required.
    if (inNet && name == "page") {
      status = xmlTextReaderRead(reader);
      continue;
    }
    const bool object = name == "place" || name == "transition" || name == "arc" ||
                        name == "referencePlace" || name == "referenceTransition";
    const bool netToolData = name == "toolspecific" && depth == netDepth + 1;
    if (inNet && (object || netToolData)) {
      const xmlNode* element = xmlTextReaderExpand(reader);
      if (element == nullptr) {
        status = -1;
        break;
      }
      if (name == "place") {
        document.nodes.push_back(ReadNode(element, NodeType::Place, document));
      } else if (name == "transition") {
        document.nodes.push_back(ReadNode(element, NodeType::Transition, document));
      } else if (name == "arc") {
        document.arcs.push_back(ReadArc(element, document));
      } else if (netToolData) {
        ReadRecords(element, document.netRecords, document);
      } else {
        document.references.push_back({Attr(element, "id"), Attr(element, "ref"), xmlGetLineNo(element)});
      }
    }
    // Everything else (labels of the net and its pages, other tools' data) is skipped whole.
    status = xmlTextReaderNext(reader);
  }
  if (status < 0) {
    if (!error.seen) return Win("это не файл XML: данные повреждены или не в той кодировке, что объявлена");
    return XmlFailure(error);
  }
  if (!sawRoot) return Win("в файле нет ни одного элемента XML");
  return "";
}

}  // namespace kaldo::pnml
