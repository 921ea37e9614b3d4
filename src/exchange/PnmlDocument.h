#pragma once
// A PNML file as the import sees it: the nodes and arcs of its first net, pages flattened, and
// our own tool-specific records, every text as the file has it (UTF-8). Reading the XML and
// making a model of it are two steps; this is what passes between them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kaldo::pnml {

inline constexpr const char* kNamespace = "http://www.pnml.org/version-2009/grammar/pnml";
inline constexpr const char* kPtNetType = "http://www.pnml.org/version-2009/grammar/ptnet";
// Our <toolspecific> elements.
inline constexpr std::string_view kTool = "KALDO";
inline constexpr std::string_view kToolVersion = "1";

// Nodes, arcs and reference nodes read at the most: more than a model can ever hold (five
// element kinds and the arcs, a million each, and the nodes and arcs added for arcs between two
// places or two transitions), so that a file of tiny elements cannot fill the memory.
inline constexpr std::size_t kMaxObjects = 10000000;

struct Attribute {
  std::string name;
  std::string value;
};

// One element inside a <toolspecific tool="KALDO">: its tag, its attributes and, for the unit
// text, the text of its pieces run together.
struct Record {
  std::string tag;
  std::vector<Attribute> attributes;
  std::string text;
  long line = 0;

  // The attribute's value, or null when the record has none of that name.
  const std::string* Find(std::string_view name) const;
};

struct Point {
  double x = 0;
  double y = 0;
};

enum class NodeType { Place, Transition };

struct Node {
  NodeType type = NodeType::Place;
  std::string id;
  std::string name;  // text of its <name> label
  std::optional<Point> position;
  std::optional<std::string> initialMarking;  // text of the label, blanks trimmed
  std::vector<Record> records;
  long line = 0;
};

// A reference place or reference transition: another name for the node `ref` names.
struct Reference {
  std::string id;
  std::string ref;
  long line = 0;
};

struct Arc {
  std::string id;
  std::string source;
  std::string target;
  std::optional<std::string> inscription;  // text of the label, blanks trimmed
  std::vector<Record> records;
  long line = 0;
};

struct Document {
  int netCount = 0;  // nets in the file; only the first is read
  std::string netId;
  std::string netType;
  std::vector<Node> nodes;  // document order, every page
  std::vector<Reference> references;
  std::vector<Arc> arcs;
  std::vector<Record> netRecords;  // our records directly under the net
  // The version of a <toolspecific tool="KALDO"> that this reader does not know, "" when all
  // are of ours.
  std::string foreignVersion;
};

// Reads `bytes` as PNML. Returns "" or why they are no PNML file (Windows-1251). No network,
// no entities: a document type declaration is refused.
std::string ReadDocument(std::string_view bytes, Document& document);

}  // namespace kaldo::pnml
