#pragma once
// Our tool-specific records: everything of the model that PNML has no place for, as attributes
// named after the model file's keys where the model file has the value. The export makes them
// from the net; the import reads them back into fields. Both directions stand here so that
// they stay one vocabulary.
//
//   <model KolKvad=".." ... KolArrow=".." PosScrolVer=".." PosScrolHorz=".."/>   the net's
//   <element Name=".." Order=".." PosX=".." PosY=".." Visible=".." Picture=".." Parametr=".."
//            ProcNameOnChange=".." IndexMain=".." Marker_One=".." Name2=".."/>     an element
//   <arc Name=".." Order=".." Visible=".." Posicii1=".." Posicii2=".." Size=".." Color=".."
//        SellectColor=".."/>                                                       an arc
//   <via Arc=".."/>       on a node added for an arc between two places or two transitions,
//                         and on that arc's second half
//   <unit Encoding="windows-1251" Bytes=".."><piece>base64</piece>...</unit>    the unit text
//
// Order is the object's place in the NetList. A text that UTF-8 cannot carry exactly (a byte
// Windows-1251 leaves undefined, a control character) is written in base64 under the
// attribute's name followed by "Base64".
#include <cstddef>
#include <string>
#include <string_view>

#include "exchange/PnmlDocument.h"
#include "model/ModelFile.h"
#include "model/Net.h"

namespace kaldo::pnml {

inline constexpr std::string_view kModelTag = "model";
inline constexpr std::string_view kElementTag = "element";
inline constexpr std::string_view kArcTag = "arc";
inline constexpr std::string_view kViaTag = "via";
inline constexpr std::string_view kUnitTag = "unit";
inline constexpr const char* kUnitPieceTag = "piece";
// Characters of base64 per piece of the unit text, far below libxml2's limit for one text.
inline constexpr std::size_t kUnitPieceLength = 65536;

Record ModelRecord(const Net& net, ScrollPosition scroll);
Record ElementRecord(const TimageS& element, std::size_t order);
Record ArcRecord(const TLinia& arc, std::size_t order);
Record ViaRecord(const TLinia& arc);
// The unit record; its text is the base64 that the writer cuts into pieces.
Record UnitRecord(std::string_view unitBytes);

struct ElementFields {
  std::string name;
  std::size_t order = 0;
  int posX = 0;
  int posY = 0;
  bool visible = true;
  std::string picture;  // kind word of the element's picture, "" for none
  int parametr = 0;
  std::string procName;
  int indexMain = 0;
  bool markerOne = false;
  std::string name2;
};

struct ArcFields {
  std::string name;
  std::size_t order = 0;
  bool visible = true;
  std::string tail;  // "" for an unset end
  std::string head;
  int size = 2;
  Colour color = kColourBlack;
  Colour selectColor = kColourBlack;
};

// Each returns "" or what is wrong with the record (Windows-1251, with its line).
std::string ReadModelRecord(const Record& record, Net& net, ScrollPosition& scroll);
std::string ReadElementRecord(const Record& record, ElementFields& fields);
std::string ReadArcRecord(const Record& record, ArcFields& fields);
std::string ReadUnitRecord(const Record& record, std::string& unitBytes);
// The arc a via record names.
std::string ViaArcName(const Record& record);

// The start of every message about a record: "запись KALDO «element» в строке 12: ".
std::string RecordPlace(const Record& record);

}  // namespace kaldo::pnml
