// Reading PNML with libxml2's streaming reader: the file is walked node by node and no tree is
// ever built, so memory holds what the import keeps (the nodes, arcs and records it knows) and
// nothing of what it skips, however the file is made. The parser loads nothing from the
// network, expands no entities (a document type declaration is refused outright, so no entity
// is ever defined) and keeps libxml2's own limits on depth and text sizes.
#include <libxml/globals.h>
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

struct ReaderFree {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

std::string Text(const xmlChar* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A decimal coordinate ("12", "-3.5", "+4", "1.2E2"); none for anything else.
std::optional<double> Coordinate(const std::string& raw) {
  const std::string text = Trimmed(raw);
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

// Where a walk of a subtree stands: the local names from the subtree's root (left out) down.
using Path = std::vector<std::string>;

bool Is(const Path& path, std::initializer_list<const char*> names) {
  if (path.size() != names.size()) return false;
  std::size_t i = 0;
  for (const char* name : names)
    if (path[i++] != name) return false;
  return true;
}

class Reader {
 public:
  Reader(xmlTextReader* reader, Document& document) : reader_(reader), document_(document) {}

  // The walk of the whole document: the reader's last status (0 at the end, -1 when the parser
  // failed); a file that is no PNML stops the walk with Refusal() set.
  int Run();
  const std::string& Refusal() const { return refusal_; }
  bool SawRoot() const { return sawRoot_; }

 private:
  std::string LocalName() const { return Text(xmlTextReaderConstLocalName(reader_)); }
  int Depth() const { return xmlTextReaderDepth(reader_); }
  long Line() const { return xmlGetLineNo(xmlTextReaderCurrentNode(reader_)); }

  std::string AttributeValue(const char* name) const {
    const std::unique_ptr<xmlChar, XmlFree> value(xmlTextReaderGetAttribute(reader_, BAD_CAST name));
    return Text(value.get());
  }

  // Every attribute of the element the reader stands on, namespace declarations left out.
  std::vector<pnml::Attribute> Attributes() {
    std::vector<pnml::Attribute> attributes;
    for (int more = xmlTextReaderMoveToFirstAttribute(reader_); more == 1; more = xmlTextReaderMoveToNextAttribute(reader_)) {
      if (xmlTextReaderIsNamespaceDecl(reader_) == 1) continue;
      attributes.push_back({LocalName(), Text(xmlTextReaderConstValue(reader_))});
    }
    xmlTextReaderMoveToElement(reader_);
    return attributes;
  }

  // Walks the subtree of the element the reader stands on, calling element(path) at each
  // element start below it and text(path, value) with each text, path being where the text
  // stands. Returns the reader's status once it is past the subtree.
  template <class OnElement, class OnText>
  int WalkSubtree(OnElement element, OnText text) {
    const int base = Depth();
    if (xmlTextReaderIsEmptyElement(reader_) == 1) return xmlTextReaderRead(reader_);
    Path path;
    int status = xmlTextReaderRead(reader_);
    while (status == 1) {
      const int type = xmlTextReaderNodeType(reader_);
      const auto below = static_cast<std::size_t>(Depth() - base - 1);
      if (type == XML_READER_TYPE_END_ELEMENT && Depth() == base) return xmlTextReaderRead(reader_);
      if (type == XML_READER_TYPE_ELEMENT) {
        path.resize(below);
        path.push_back(LocalName());
        element(path);
      } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) {
        path.resize(below);
        text(path, Text(xmlTextReaderConstValue(reader_)));
      }
      status = xmlTextReaderRead(reader_);
    }
    return status;
  }

  // Our records in a subtree being walked: each child of a <toolspecific tool="KALDO"> is one,
  // standing `depth` names down the walk's path.
  struct RecordCollector {
    std::vector<Record>& records;
    std::size_t depth;
    bool ours = false;

    void Element(Reader& reader, const Path& path) {
      if (path.size() + 1 == depth) {
        ours = reader.IsOurToolData();  // the <toolspecific> itself
      } else if (ours && path.size() == depth) {
        records.push_back({path.back(), reader.Attributes(), {}, reader.Line()});
      }
    }
    // The unit text comes in pieces, each well below the parser's limit for one text.
    void Text(const Path& path, const std::string& value) {
      if (ours && path.size() > depth && !records.empty()) records.back().text += value;
    }
  };

  bool IsOurToolData() {
    if (AttributeValue("tool") != kTool) return false;
    if (const std::string version = AttributeValue("version"); version != kToolVersion) {
      if (document_.foreignVersion.empty()) document_.foreignVersion = version.empty() ? "?" : version;
      return false;
    }
    return true;
  }

  int ReadNode(NodeType type);
  int ReadArc();
  int ReadReference();
  int ReadNetToolData();

  xmlTextReader* reader_;
  Document& document_;
  std::string refusal_;
  bool sawRoot_ = false;
};

int Reader::ReadNode(NodeType type) {
  Node& node = document_.nodes.emplace_back();
  node.type = type;
  node.id = AttributeValue("id");
  node.line = Line();
  RecordCollector records{node.records, 2};
  return WalkSubtree(
      [&](const Path& path) {
        if (Is(path, {"graphics", "position"})) {
          const std::optional<double> x = Coordinate(AttributeValue("x"));
          const std::optional<double> y = Coordinate(AttributeValue("y"));
          node.position = x && y ? std::optional<Point>(Point{*x, *y}) : std::nullopt;
        } else if (path.front() == "toolspecific") {
          records.Element(*this, path);
        }
      },
      [&](const Path& path, const std::string& value) {
        // Labels hold their text in <text>; the drafts before the standard wrote <value>.
        if (Is(path, {"name", "text"}) || Is(path, {"name", "value"})) {
          node.name += value;
        } else if (Is(path, {"initialMarking", "text"}) || Is(path, {"initialMarking", "value"})) {
          node.initialMarking = Trimmed(node.initialMarking.value_or("") + value);
        } else if (!path.empty() && path.front() == "toolspecific") {
          records.Text(path, value);
        }
      });
}

int Reader::ReadArc() {
  Arc& arc = document_.arcs.emplace_back();
  arc.id = AttributeValue("id");
  arc.source = AttributeValue("source");
  arc.target = AttributeValue("target");
  arc.line = Line();
  RecordCollector records{arc.records, 2};
  return WalkSubtree(
      [&](const Path& path) {
        if (path.front() == "toolspecific") records.Element(*this, path);
      },
      [&](const Path& path, const std::string& value) {
        if (Is(path, {"inscription", "text"}) || Is(path, {"inscription", "value"})) {
          arc.inscription = Trimmed(arc.inscription.value_or("") + value);
        } else if (!path.empty() && path.front() == "toolspecific") {
          records.Text(path, value);
        }
      });
}

int Reader::ReadReference() {
  document_.references.push_back({AttributeValue("id"), AttributeValue("ref"), Line()});
  return xmlTextReaderNext(reader_);
}

// The net's own <toolspecific>: the walk starts on it, so its children are the records.
int Reader::ReadNetToolData() {
  RecordCollector records{document_.netRecords, 1};
  records.ours = IsOurToolData();
  return WalkSubtree([&](const Path& path) { records.Element(*this, path); },
                     [&](const Path& path, const std::string& value) { records.Text(path, value); });
}

int Reader::Run() {
  bool inNet = false;  // inside the first net
  int netDepth = 0;
  int status = xmlTextReaderRead(reader_);
  while (status == 1) {
    const int type = xmlTextReaderNodeType(reader_);
    if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
      refusal_ = Win("в файле есть объявление типа документа (DOCTYPE); в файлах PNML его не бывает, "
                     "и такие файлы не читаются");
      return 0;
    }
    if (type == XML_READER_TYPE_END_ELEMENT && inNet && Depth() == netDepth) inNet = false;
    if (type != XML_READER_TYPE_ELEMENT) {
      status = xmlTextReaderRead(reader_);
      continue;
    }
    const std::string name = LocalName();
    if (!sawRoot_) {
      sawRoot_ = true;
      if (name != "pnml") {
        refusal_ = Win("это не файл PNML: его корневой элемент «") + ForMessage(name) + Win("», а не «pnml»");
        return 0;
      }
      status = xmlTextReaderRead(reader_);
    } else if (name == "net" && !inNet) {
      if (++document_.netCount == 1) {
        document_.netId = AttributeValue("id");
        document_.netType = AttributeValue("type");
        if (xmlTextReaderIsEmptyElement(reader_) == 0) {
          inNet = true;
          netDepth = Depth();
        }
        status = xmlTextReaderRead(reader_);
      } else {
        status = xmlTextReaderNext(reader_);
      }
    } else if (!inNet) {
      status = xmlTextReaderNext(reader_);
    } else if (name == "page") {
      // Pages are walked into: their nodes belong to the net. Nodes may also stand directly in
      // the net, as in the drafts before pages were required.
      status = xmlTextReaderRead(reader_);
    } else if (document_.nodes.size() + document_.arcs.size() + document_.references.size() >= kMaxObjects) {
      refusal_ = Win("в файле больше ") + std::to_string(kMaxObjects) +
                 Win(" узлов и дуг: столько модель не вместит");
      return 0;
    } else if (name == "place") {
      status = ReadNode(NodeType::Place);
    } else if (name == "transition") {
      status = ReadNode(NodeType::Transition);
    } else if (name == "arc") {
      status = ReadArc();
    } else if (name == "referencePlace" || name == "referenceTransition") {
      status = ReadReference();
    } else if (name == "toolspecific" && Depth() == netDepth + 1) {
      status = ReadNetToolData();
    } else {
      // Everything else (labels of the net and its pages, other tools' data) is skipped whole.
      status = xmlTextReaderNext(reader_);
    }
  }
  return status;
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
  if (owner == nullptr) return Win("недостаточно памяти для чтения XML");
  ParserError error;
  xmlTextReaderSetStructuredErrorHandler(owner.get(), OnParserError, &error);
  Reader reader(owner.get(), document);
  const int status = reader.Run();
  if (!reader.Refusal().empty()) return reader.Refusal();
  if (status < 0) {
    if (!error.seen) return Win("это не файл XML: данные повреждены или не в той кодировке, что объявлена");
    // The parser's own words follow the place; they are English.
    return Win("это не файл XML (строка ") + std::to_string(error.line) + Win(", столбец ") +
           std::to_string(error.column) + "): " + ForMessage(error.message, 200);
  }
  if (!reader.SawRoot()) return Win("в файле нет ни одного элемента XML");
  return "";
}

}  // namespace kaldo::pnml
