// PNML export: a place/transition net for other tools, with our records in tool-specific
// elements for the import. Written with libxml2's text writer, which escapes every text.
#include <libxml/xmlwriter.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "exchange/ForeignText.h"
#include "exchange/Pnml.h"
#include "exchange/PnmlRecords.h"
#include "model/ColourTable.h"
#include "model/FileErrors.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

using pnml::Record;

// Ids of our own nodes next to the element and arc names, which are identifiers and so can
// never hold "-".
constexpr const char* kNetId = "kaldo-net";
constexpr const char* kPageId = "kaldo-page";
constexpr std::string_view kViaNodeSuffix = "-via";
constexpr std::string_view kFirstHalfSuffix = "-1";
constexpr std::string_view kSecondHalfSuffix = "-2";

// The libxml2 text writer into memory; a failed call is remembered (and nothing is written
// after it), never thrown.
class XmlOut {
 public:
  XmlOut() : buffer_(xmlBufferCreate()), writer_(buffer_ ? xmlNewTextWriterMemory(buffer_, 0) : nullptr) {
    ok_ = writer_ != nullptr;
    Call([&] { return xmlTextWriterSetIndent(writer_, 1); });
    Call([&] { return xmlTextWriterSetIndentString(writer_, BAD_CAST "  "); });
    Call([&] { return xmlTextWriterStartDocument(writer_, nullptr, "UTF-8", nullptr); });
  }
  ~XmlOut() {
    if (writer_ != nullptr) xmlFreeTextWriter(writer_);
    if (buffer_ != nullptr) xmlBufferFree(buffer_);
  }
  XmlOut(const XmlOut&) = delete;
  XmlOut& operator=(const XmlOut&) = delete;

  void Start(std::string_view name) {
    Call([&] { return xmlTextWriterStartElement(writer_, Xml(std::string(name))); });
  }
  void Attribute(std::string_view name, const std::string& value) {
    Call([&] { return xmlTextWriterWriteAttribute(writer_, Xml(std::string(name)), Xml(value)); });
  }
  void Text(const std::string& text) { Call([&] { return xmlTextWriterWriteString(writer_, Xml(text)); }); }
  void End() { Call([&] { return xmlTextWriterEndElement(writer_); }); }

  // The whole document, or nothing when a call failed.
  std::optional<std::string> Finish() {
    Call([&] { return xmlTextWriterEndDocument(writer_); });
    Call([&] { return xmlTextWriterFlush(writer_); });
    if (!ok_) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                       static_cast<std::size_t>(xmlBufferLength(buffer_)));
  }

 private:
  template <class Write>
  void Call(Write write) {
    if (ok_ && write() < 0) ok_ = false;
  }
  static const xmlChar* Xml(const std::string& text) { return BAD_CAST text.c_str(); }

  xmlBufferPtr buffer_;
  xmlTextWriterPtr writer_;
  bool ok_ = true;
};

void WriteRecordElement(XmlOut& out, const Record& record) {
  out.Start(record.tag);
  for (const pnml::Attribute& attribute : record.attributes) out.Attribute(attribute.name, attribute.value);
  for (std::size_t at = 0; at < record.text.size(); at += pnml::kUnitPieceLength) {
    out.Start(pnml::kUnitPieceTag);
    out.Text(record.text.substr(at, pnml::kUnitPieceLength));
    out.End();
  }
  out.End();
}

void StartToolData(XmlOut& out) {
  out.Start("toolspecific");
  out.Attribute("tool", std::string(pnml::kTool));
  out.Attribute("version", std::string(pnml::kToolVersion));
}

void WriteToolData(XmlOut& out, const Record& record) {
  StartToolData(out);
  WriteRecordElement(out, record);
  out.End();
}

// <name><text>...</text></name>
void WriteName(XmlOut& out, const std::string& utf8) {
  out.Start("name");
  out.Start("text");
  out.Text(utf8);
  out.End();
  out.End();
}

struct Centre {
  long long x = 0;
  long long y = 0;
};

// PNML places a node by its centre, in the coordinates of the whole working area.
Centre CentreOf(const TimageS& element, ScrollPosition scroll) {
  return {static_cast<long long>(element.Left) + scroll.horizontal + element.Width / 2,
          static_cast<long long>(element.Top) + scroll.vertical + element.Height / 2};
}

void WriteNodeGraphics(XmlOut& out, Centre centre, int width, int height) {
  out.Start("graphics");
  out.Start("position");
  out.Attribute("x", std::to_string(centre.x));
  out.Attribute("y", std::to_string(centre.y));
  out.End();
  if (width > 0 && height > 0) {
    out.Start("dimension");
    out.Attribute("x", std::to_string(width));
    out.Attribute("y", std::to_string(height));
    out.End();
  }
  out.End();
}

// The arc's pen for other tools: its width, and its colour when it is a plain one.
void WriteArcGraphics(XmlOut& out, const TLinia& arc) {
  const bool plainColour = arc.Color <= RgbColour(255, 255, 255);
  if (arc.Size < 0 && !plainColour) return;
  out.Start("graphics");
  out.Start("line");
  if (plainColour) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", arc.Color & 0xFF, (arc.Color >> 8) & 0xFF,
                  (arc.Color >> 16) & 0xFF);
    out.Attribute("color", colour);
  }
  if (arc.Size >= 0) out.Attribute("width", std::to_string(arc.Size));
  out.End();
  out.End();
}

bool IsTransition(const TimageS& element) { return KindLetter(element.Name) == kKindPerexod; }

// An arc is a PNML arc when both its ends are nodes of the net, that is visible elements.
bool DrawnInNet(const TLinia& arc) {
  return arc.Visible && arc.Posicii1 != nullptr && arc.Posicii2 != nullptr &&
         arc.Posicii1->Visible && arc.Posicii2->Visible;
}

void WriteNode(XmlOut& out, const TimageS& element, std::size_t order, ScrollPosition scroll) {
  out.Start(IsTransition(element) ? "transition" : "place");
  out.Attribute("id", element.Name);
  WriteName(out, element.Name);
  WriteNodeGraphics(out, CentreOf(element, scroll), element.Width, element.Height);
  WriteToolData(out, pnml::ElementRecord(element, order));
  out.End();
}

void WriteArcElement(XmlOut& out, const std::string& id, const std::string& source,
                     const std::string& target, const TLinia& arc, const Record& record) {
  out.Start("arc");
  out.Attribute("id", id);
  out.Attribute("source", source);
  out.Attribute("target", target);
  WriteArcGraphics(out, arc);
  WriteToolData(out, record);
  out.End();
}

// An arc between two places or two transitions goes through a node of the other kind, halfway
// between the two: tail -> node (the arc's first half, with its record) -> head.
void WriteArcThroughNode(XmlOut& out, const TLinia& arc, std::size_t order, ScrollPosition scroll) {
  const TimageS& tail = *arc.Posicii1;
  const TimageS& head = *arc.Posicii2;
  const std::string node = arc.Name + std::string(kViaNodeSuffix);
  const Centre from = CentreOf(tail, scroll);
  const Centre to = CentreOf(head, scroll);
  out.Start(IsTransition(tail) ? "place" : "transition");
  out.Attribute("id", node);
  WriteNodeGraphics(out, {(from.x + to.x) / 2, (from.y + to.y) / 2}, 0, 0);
  WriteToolData(out, pnml::ViaRecord(arc));
  out.End();
  WriteArcElement(out, arc.Name + std::string(kFirstHalfSuffix), tail.Name, node, arc, pnml::ArcRecord(arc, order));
  WriteArcElement(out, arc.Name + std::string(kSecondHalfSuffix), node, head.Name, arc, pnml::ViaRecord(arc));
}

void WriteArc(XmlOut& out, const TLinia& arc, std::size_t order, ScrollPosition scroll) {
  if (IsTransition(*arc.Posicii1) == IsTransition(*arc.Posicii2)) {
    WriteArcThroughNode(out, arc, order, scroll);
  } else {
    WriteArcElement(out, arc.Name, arc.Posicii1->Name, arc.Posicii2->Name, arc, pnml::ArcRecord(arc, order));
  }
}

// The net's own records: counters and scroll position, the objects that are no PNML node or
// arc (hidden ones, arcs with an unset or hidden end), the unit text.
void WriteNetToolData(XmlOut& out, const Net& net, ScrollPosition scroll, std::string_view unitBytes) {
  StartToolData(out);
  WriteRecordElement(out, pnml::ModelRecord(net, scroll));
  const std::vector<NetObject>& list = net.NetList();
  for (std::size_t order = 0; order < list.size(); ++order) {
    if (const auto* element = std::get_if<TimageS*>(&list[order]); element != nullptr && !(*element)->Visible) {
      WriteRecordElement(out, pnml::ElementRecord(**element, order));
    } else if (const auto* arc = std::get_if<TLinia*>(&list[order]); arc != nullptr && !DrawnInNet(**arc)) {
      WriteRecordElement(out, pnml::ArcRecord(**arc, order));
    }
  }
  WriteRecordElement(out, pnml::UnitRecord(unitBytes));
  out.End();
}

}  // namespace

std::string PnmlBytes(const Net& net, ScrollPosition scroll, std::string_view unitBytes,
                      std::string_view title) {
  XmlOut out;
  out.Start("pnml");
  out.Attribute("xmlns", pnml::kNamespace);
  out.Start("net");
  out.Attribute("id", kNetId);
  out.Attribute("type", pnml::kPtNetType);
  // A file name that is no UTF-8 stays out of the file.
  if (!title.empty() && IsXmlText(title)) WriteName(out, std::string(title));
  WriteNetToolData(out, net, scroll, unitBytes);
  out.Start("page");
  out.Attribute("id", kPageId);
  const std::vector<NetObject>& list = net.NetList();
  for (std::size_t order = 0; order < list.size(); ++order) {
    if (const auto* element = std::get_if<TimageS*>(&list[order]); element != nullptr && (*element)->Visible)
      WriteNode(out, **element, order, scroll);
  }
  for (std::size_t order = 0; order < list.size(); ++order) {
    if (const auto* arc = std::get_if<TLinia*>(&list[order]); arc != nullptr && DrawnInNet(**arc))
      WriteArc(out, **arc, order, scroll);
  }
  out.End();  // page
  out.End();  // net
  out.End();  // pnml
  return out.Finish().value_or(std::string());
}

std::string ExportPnmlFile(const std::string& path, const Net& net, ScrollPosition scroll,
                           std::string_view unitBytes, std::string_view title) {
  const std::string bytes = PnmlBytes(net, scroll, unitBytes, title);
  if (bytes.empty()) return FileFailure("записать", path, ENOMEM);
  if (const int failure = WriteFileWhole(path, bytes); failure != 0) return FileFailure("записать", path, failure);
  return "";
}

}  // namespace kaldo
