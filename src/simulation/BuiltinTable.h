#pragma once
// The names a run recognises in element procedures and where it reads each: the value names it
// puts in before evaluating, the built-ins it looks up after, the readings that look them up and
// which elements' procedures get which reading (the names themselves are the language's words).
// The run takes its names from here; the
// procedure check reads the same tables to tell a built-in written where no reading looks for it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/LanguageWords.h"
#include "script/UnitText.h"

namespace kaldo {

// ---- value names: replaced by the token's and the element's values, in this order ----
inline constexpr std::string_view kReturnZnak = NameOf(Word::ReturnZnak);
inline constexpr std::string_view kReturnKolFishek = NameOf(Word::ReturnKolFishek);
inline constexpr std::string_view kKolFishekPos = NameOf(Word::KolFishekPos);
inline constexpr std::string_view kSummZaderFishek = NameOf(Word::SummZaderFishek);
inline constexpr std::string_view kNomerFishki = NameOf(Word::NomerFishki);
inline constexpr std::string_view kIndexMain = NameOf(Word::IndexMain);
inline constexpr std::string_view kReturnNameFishka = NameOf(Word::ReturnNameFishka);
inline constexpr std::string_view kReturnNameCompon = NameOf(Word::ReturnNameCompon);
inline constexpr std::string_view kNameComponent = NameOf(Word::NameComponent);
inline constexpr std::string_view kReturnSize = NameOf(Word::ReturnSize);
inline constexpr std::string_view kReturnAdress = NameOf(Word::ReturnAdress);
// Followed by "[" j "]" for every attribute j.
inline constexpr std::string_view kReturnZnazhFishka = NameOf(Word::ReturnZnazhFishka);

inline constexpr std::string_view kValueNames[] = {
    kReturnZnak,       kReturnKolFishek,  kKolFishekPos,  kSummZaderFishek,
    kNomerFishki,      kIndexMain,        kReturnNameFishka, kReturnNameCompon,
    kNameComponent,    kReturnSize,       kReturnAdress,  kReturnZnazhFishka,
};

// ---- built-ins: looked up in the prepared procedure ----
inline constexpr std::string_view kInNamePosPar = NameOf(Word::InNamePosPar);
inline constexpr std::string_view kStopPed = NameOf(Word::StopPed);
inline constexpr std::string_view kRunNed = NameOf(Word::RunNed);
inline constexpr std::string_view kInstallAtrib = NameOf(Word::InstallAtrib);
inline constexpr std::string_view kInstallAtribAt = NameOf(Word::InstallAtribAt);  // followed by "[" j "]"
inline constexpr std::string_view kInstallZnak = NameOf(Word::InstallZnak);
inline constexpr std::string_view kInstallSize = NameOf(Word::InstallSize);
inline constexpr std::string_view kShowMessage = NameOf(Word::ShowMessage);
inline constexpr std::string_view kNullAtrib = NameOf(Word::NullAtrib);
inline constexpr std::string_view kDeleteFishka = NameOf(Word::DeleteFishka);
inline constexpr std::string_view kInstallPriorPos = NameOf(Word::InstallPriorPos);
inline constexpr std::string_view kFileWrite = NameOf(Word::FileWrite);
inline constexpr std::string_view kCreateFishka = NameOf(Word::CreateFishka);
inline constexpr std::string_view kInstallPosition = NameOf(Word::InstallPosition);
inline constexpr std::string_view kInstallParametr = NameOf(Word::InstallParametr);
inline constexpr std::string_view kSumSize = NameOf(Word::SumSize);
inline constexpr std::string_view kCreateFishkaOne = NameOf(Word::CreateFishkaOne);

// How a lookup finds a built-in in a line.
enum class BuiltinMatch : std::uint8_t {
  Word,      // StringArgumentOf: the first occurrence standing as a word
  Anywhere,  // IntArgumentOf: anywhere, also inside a longer word
  Indexed,   // the name followed by "[" j "]" standing as a word (the attribute built-ins)
};

// The readings of a run that look built-ins up in a procedure; a set of them is a bit mask.
enum class BuiltinReading : std::uint8_t {
  ApplyBuiltins = 1,         // the assignments acting on a token and the element, in table order
  ResolutionTransition = 2,  // a ready token at a transition joined to a resolution position
  PlainTransition = 4,       // a ready token at any other transition
  Generator = 8,             // a marking element's transition read for its delay, not inlined
  Main = 16,                 // the procedure Main at the start of a run
};
using BuiltinReadings = std::uint8_t;

constexpr BuiltinReadings Readings(BuiltinReading reading) { return static_cast<BuiltinReadings>(reading); }
constexpr bool Reads(BuiltinReadings readings, BuiltinReading reading) {
  return (readings & Readings(reading)) != 0;
}

struct BuiltinRead {
  std::string_view name;
  BuiltinMatch match;
  BuiltinReading reading;
};

// Every built-in with the reading that looks it up; a name read by two readings has two rows.
// ApplyBuiltins's rows stand in the order it carries them out.
inline constexpr BuiltinRead kBuiltinReads[] = {
    // written as Return_NameFishka[j], which the value names turn into the token's name
    {kReturnNameFishka, BuiltinMatch::Indexed, BuiltinReading::ApplyBuiltins},
    {kInNamePosPar, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kStopPed, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kRunNed, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kInstallAtrib, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kInstallAtribAt, BuiltinMatch::Indexed, BuiltinReading::ApplyBuiltins},
    {kInstallZnak, BuiltinMatch::Anywhere, BuiltinReading::ApplyBuiltins},
    {kInstallSize, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kShowMessage, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kNullAtrib, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kDeleteFishka, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kInstallPriorPos, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kFileWrite, BuiltinMatch::Word, BuiltinReading::ApplyBuiltins},
    {kCreateFishka, BuiltinMatch::Word, BuiltinReading::ResolutionTransition},
    {kInstallPosition, BuiltinMatch::Anywhere, BuiltinReading::ResolutionTransition},
    {kInstallParametr, BuiltinMatch::Anywhere, BuiltinReading::ResolutionTransition},
    {kSumSize, BuiltinMatch::Word, BuiltinReading::PlainTransition},
    {kInstallParametr, BuiltinMatch::Anywhere, BuiltinReading::Generator},
    {kShowMessage, BuiltinMatch::Word, BuiltinReading::Generator},
    {kCreateFishkaOne, BuiltinMatch::Word, BuiltinReading::Main},
};

// What an element is to a run, as far as its procedure goes.
enum class ElementRole : std::uint8_t {
  Position,              // simple position: a token arriving, a copy or a new token placed on it
  Queue,                 // queue position: the same
  ResolutionTransition,  // transition whose Name2 is a resolution position: every ready token
  PlainTransition,       // any other transition: every ready token
  GeneratorTransition,   // transition a marking element points at: read for its delay, and
                         // every token made behind it
  StartTransition,       // transition on which Main's CreateFishka_One creates a token
  ResolutionPosition,    // never carried out
  MarkingElement,        // never carried out
};

struct RoleReadings {
  ElementRole role;
  char kind;  // the kind letter of the elements in that role
  BuiltinReadings readings;
};

inline constexpr RoleReadings kRoleReadings[] = {
    {ElementRole::Position, 'c', Readings(BuiltinReading::ApplyBuiltins)},
    {ElementRole::Queue, 'o', Readings(BuiltinReading::ApplyBuiltins)},
    {ElementRole::ResolutionTransition, 'p',
     Readings(BuiltinReading::ApplyBuiltins) | Readings(BuiltinReading::ResolutionTransition)},
    {ElementRole::PlainTransition, 'p', Readings(BuiltinReading::PlainTransition)},
    {ElementRole::GeneratorTransition, 'p',
     Readings(BuiltinReading::Generator) | Readings(BuiltinReading::ApplyBuiltins)},
    {ElementRole::StartTransition, 'p', Readings(BuiltinReading::ApplyBuiltins)},
    {ElementRole::ResolutionPosition, 'k', 0},
    {ElementRole::MarkingElement, 'm', 0},
};

BuiltinReadings ReadingsOf(ElementRole role);

// ApplyBuiltins acts on an element of this kind: some role of that kind carries it out.
constexpr bool ApplyBuiltinsActsOn(char kind) {
  for (const RoleReadings& row : kRoleReadings)
    if (row.kind == kind && Reads(row.readings, BuiltinReading::ApplyBuiltins)) return true;
  return false;
}
// The same for every kind letter, looked up by the letter's byte (the run asks it at every
// arrival).
inline constexpr std::array<bool, 256> kApplyBuiltinsActsOnKind = [] {
  std::array<bool, 256> acts{};
  for (int c = 0; c < 256; ++c) acts[static_cast<std::size_t>(c)] = ApplyBuiltinsActsOn(static_cast<char>(c));
  return acts;
}();

// A marking element pointing at an element of this name feeds it through a generator.
inline bool IsGeneratorTransitionName(std::string_view name) { return !name.empty() && name.front() == 'P'; }

// The word that finds Main's header.
inline constexpr std::string_view kMainProcedureKey = "main";

// The values of Main's CreateFishka_One statements, one per starting token, in order: "element,
// attribute 0, attribute 1, ...".
std::vector<std::string> StartingTokenValues(const UnitText& editorLines);

}  // namespace kaldo
