#pragma once
// The net of one model: elements and arcs in creation order (the NetList), the six per-kind
// counters and the working area's editing state that belongs to the net.
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/Colour.h"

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
};

// One entry of the NetList: an element or an arc.
using NetObject = std::variant<TimageS*, TLinia*>;

// Raised when an object cannot be created (name in use or not an identifier).
class NetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The working area's net: owns its objects for as long as the model is open. Objects are never
// freed one by one; deleting hides them.
class Net {
 public:
  Net() = default;
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  const std::vector<NetObject>& NetList() const { return netList_; }

  // The next name of that kind word (compared exactly), raising its counter; "" for any other
  // word, and "" when the counter is at its largest value.
  std::string NextName(std::string_view kindWord);

  // Appends a new element; "" creates nothing and returns null. Throws NetError when the name is
  // in use (any letter case) or is not an identifier.
  TimageS* CreateElement(const std::string& name, int x, int y, bool visible, bool markerOne);

  // Gives the element of that name (first case-insensitive match from the start, hidden ones
  // included) the picture of that kind word.
  void LoadPicture(std::string_view kindWord, std::string_view elementName);

  // Appends a new arc with Size `size` (the SizeArrow_Default setting). Throws NetError as
  // CreateElement does.
  TLinia* CreateArc(const std::string& name, const TToshki& ends, Colour selectColour,
                    Colour colour, bool visible, int size);

  // Clears the six counters, LastClick and PendingArc.
  void ResetModel();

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
  std::vector<NetObject> netList_;
  std::deque<TimageS> elements_;  // stable addresses
  std::deque<TLinia> arcs_;
};

}  // namespace kaldo
