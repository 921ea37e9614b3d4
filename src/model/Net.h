#pragma once
// The net of one model: elements and arcs in creation order (the NetList), the six per-kind
// counters and the working area's editing state that belongs to the net.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/Colour.h"
#include "model/FoldedNameIndex.h"

namespace kaldo {

// Kind words: the prefix of every name of that kind and the name of its picture.
inline constexpr std::string_view kKvad = "KVAD";        // resolution position
inline constexpr std::string_view kCircle = "CIRCLE";    // simple position
inline constexpr std::string_view kOval = "OVAL";        // queue position
inline constexpr std::string_view kMark = "MARK";        // marking element
inline constexpr std::string_view kPerexod = "PEREXOD";  // transition
inline constexpr std::string_view kArrow = "ARROW";      // arc

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

// Tail and head element names of an arc.
struct TToshki {
  std::string tail;
  std::string head;
  bool operator==(const TToshki&) const = default;
};

// Names of an element's first outgoing and first incoming arc.
struct TNameArrowPos {
  std::string out;
  std::string in;
  bool operator==(const TNameArrowPos&) const = default;
};

struct TLinia;

// Element of the net (a position of one of four kinds or a transition).
struct TimageS {
  std::string Name;
  int Left = 0;
  int Top = 0;
  int Width = 0;   // follows the picture
  int Height = 0;  // follows the picture
  bool Visible = true;
  std::string Hint;
  int Tag = 0;              // run counter: tokens waiting in a queue position
  std::string PictureKind;  // kind word whose picture the element shows; "" once deleted
  bool ReceivesMouse = false;  // mouse handlers routed: only elements created visible

  // Published properties, in their order.
  bool DropMia = false;
  std::function<void(unsigned shiftState, int x, int y)> OnDrawMi;  // declared; never raised
  std::string Name2;  // resolution position whose arc ends here
  int Nomer = 0;
  int Parametr = 0;
  int GroupIndex = 0;
  bool Down = false;  // selected
  bool AllowAllUp = false;
  std::string ProcNameOnChange;  // header line of the element's procedure, "" for none
  int KolFishek = 0;
  int TaktProc = 0;
  int IndexMain = 0;
  bool MarkerOne = false;

  // Kept by Net (never set them elsewhere): the arcs whose tail / head this element is, hidden
  // ones included, in NetList order. Held here rather than in a map so that the model queries
  // stay cheap on nets of hundreds of thousands of objects.
  std::vector<TLinia*> ArcsOut;
  std::vector<TLinia*> ArcsIn;
  // Kept by Net: the element's place among the elements (0, 1, ... in creation order, hidden
  // ones included), so that a run keeps its state of each element in arrays.
  std::size_t ElementIndex = 0;
};

// Arc of the net.
struct TLinia {
  std::string Name;
  Colour Color = kColourBlack;
  int Size = 2;
  TimageS* Posicii1 = nullptr;  // tail
  TimageS* Posicii2 = nullptr;  // head
  bool RunRis = false;
  int PosiciiX1 = 0;
  int PosiciiY1 = 0;
  int PosiciiX2 = 0;
  int PosiciiY2 = 0;
  bool Down = false;
  bool Visible = true;
  Colour SellectColor = kColourBlack;

  std::size_t NetIndex = 0;  // kept by Net: the arc's position in the NetList
};

// One entry of the NetList: an element or an arc.
using NetObject = std::variant<TimageS*, TLinia*>;

// Raised when an object cannot be created (name in use or not an identifier). what() holds a
// Windows-1251 message ready to be shown.
class NetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest number a counter may hold in a model file: a larger one is refused as damage before
// anything is created (a counter also tells the reader how many sections to look for).
inline constexpr int kMaxObjectsPerKind = 1000000;

// Where a deleted element is moved (and written to the model file).
inline constexpr int kDeletedElementPosition = -30;

// The working area's net: owns its objects for as long as the model is open. Objects are never
// freed one by one; deleting hides them.
//
// The net keeps indexes for the model queries (name look-up, each element's arcs in NetList
// order). They stay right as long as these rules hold:
//  - Name of an object is never changed after creation;
//  - Posicii1 / Posicii2 of an arc are changed only through SetArcEnds (or HideArc);
//  - hiding goes through HideElement / HideArc. Setting Visible = false directly is also safe
//    for the queries (they test Visible themselves), but leaves the deleted object's other
//    fields as they were.
// Every other field (positions, Parametr, KolFishek, colours, ...) may be written directly.
class Net {
 public:
  Net() = default;
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  const std::vector<NetObject>& NetList() const { return netList_; }

  // The next name of that kind word (compared exactly), raising its counter; "" for any other
  // word, and "" when the counter has reached kMaxObjectsPerKind (see CounterFullMessage).
  std::string NextName(std::string_view kindWord);

  // Appends a new element; "" creates nothing and returns null. Throws NetError when the name is
  // in use (any letter case) or is not an identifier.
  TimageS* CreateElement(const std::string& name, int x, int y, bool visible, bool markerOne);

  // Gives the element of that name (first case-insensitive match from the start, hidden ones
  // included) the picture of that kind word.
  void LoadPicture(std::string_view kindWord, std::string_view elementName);

  // Appends a new arc with Size `size` (the SizeArrow_Default setting). Throws NetError as
  // CreateElement does. "" creates nothing and returns null.
  TLinia* CreateArc(const std::string& name, const TToshki& ends, Colour selectColour,
                    Colour colour, bool visible, int size);

  // Clears the six counters, LastClick and PendingArc.
  void ResetModel();

  // Room for this many more objects, so that reading a large model grows no table step by step.
  void Reserve(std::size_t objects);

  // Deleting: the element is hidden, moved to (-30, -30) and loses its picture and its mouse
  // routing. Its arcs are not touched (the editor hides them itself).
  void HideElement(TimageS& element);
  // Deleting: the arc is hidden and both its ends are cleared.
  void HideArc(TLinia& arc);
  // Sets the tail and head of an arc (null for unset), keeping the arc indexes right.
  void SetArcEnds(TLinia& arc, TimageS* tail, TimageS* head);

  // The object whose name equals `name` without regard to case (Latin letters only), hidden
  // ones included; names are unique that way, so there is at most one.
  NetObject* FindAnyCase(std::string_view name);
  const NetObject* FindAnyCase(std::string_view name) const;
  // The object whose name equals `name` exactly, hidden ones included; null when none.
  const NetObject* FindExact(std::string_view name) const;

  // Arcs whose tail (Posicii1) / head (Posicii2) is the element, in NetList order, hidden ones
  // included. Used by the model queries.
  const std::vector<TLinia*>& ArcsLeaving(const TimageS& element) const;
  const std::vector<TLinia*>& ArcsEntering(const TimageS& element) const;
  // Position of the arc in the NetList (creation order); the queries merge by it.
  std::size_t OrderOf(const TLinia& arc) const;

  // Number of element / arc objects, visible and hidden.
  std::size_t ElementCount() const { return elements_.size(); }
  // The element whose ElementIndex is `index` (below ElementCount()).
  TimageS& ElementByIndex(std::size_t index) { return elements_[index]; }
  std::size_t ArcCount() const { return arcs_.size(); }

  // The six counters: the highest number issued per kind.
  int KolKvad = 0;
  int KolCircle = 0;
  int KolOval = 0;
  int KolMark = 0;
  int KolPerexod = 0;
  int KolArrow = 0;

  TPoint LastClick;   // last press on the empty working area
  TToshki PendingArc; // the arc being drawn

 private:
  void CheckNewName(const std::string& name) const;
  TimageS* ElementForEnd(const std::string& name);
  static void InsertInOrder(std::vector<TLinia*>& list, TLinia* arc);
  static void Remove(std::vector<TLinia*>& list, const TLinia* arc);

  std::size_t PositionOf(std::string_view name) const;

  std::vector<NetObject> netList_;
  std::deque<TimageS> elements_;  // stable addresses
  std::deque<TLinia> arcs_;
  FoldedNameIndex byName_;  // NetList positions
};

// What the user is told when NextName refuses a kind word because its counter is full
// (Windows-1251).
std::string CounterFullMessage(std::string_view kindWord);

// Latin-only lower case, the folding every case-insensitive name comparison uses.
std::string FoldCase(std::string_view text);

// Letters, digits and underscores, not starting with a digit (Latin letters only).
bool IsIdentifier(std::string_view name);

// The name of an object of the NetList.
const std::string& NameOf(const NetObject& object);

}  // namespace kaldo
