#pragma once
// The words of the script language: the keywords, the value names a procedure reads, the
// built-in routines the run acts on, the functions and the operators of expressions. This is
// the one list: the passes and the run take their names from it (NameOf), and the editor's
// highlighting, completion and reference take the whole vocabulary from it, so a word added
// to the run is offered, highlighted and documented (the help's test enumerates this list).
#include <array>
#include <cstddef>
#include <string_view>

namespace kaldo {

enum class WordKind {
  Keyword,    // the unit's layout and the if statement
  ValueName,  // replaced by a value of the token or the element before the passes
  Routine,    // a built-in the run acts on when a statement names it
  Function,   // a function of expressions, written in lower case before "("
  Operator,   // an arithmetic operator of expressions
};

enum class Word {
  // Keywords.
  Unit, Interface, Implementation, Procedure, Main, If, Then, Else, And, Or, End,
  // Value names, in the order the run replaces them.
  ReturnZnak, ReturnKolFishek, KolFishekPos, SummZaderFishek, NomerFishki, IndexMain,
  ReturnNameFishka, ReturnNameCompon, NameComponent, ReturnSize, ReturnAdress, ReturnZnazhFishka,
  // Routines a procedure's token and element get, in the order the run applies them.
  InNamePosPar, StopPed, RunNed, InstallAtrib, InstallAtribAt, InstallZnak, InstallSize,
  ShowMessage, NullAtrib, DeleteFishka, InstallPriorPos, FileWrite,
  // Routines read outside that order: at run start and by the transitions' rules.
  CreateFishkaOne, CreateFishka, InstallPosition, InstallParametr, SumSize,
  // The operations of expressions, in the order of evaluation.
  Cos, Sin, Tg, Rnd, Exp, Abs, Ln, Atctg, Multiply, Divide, Subtract, Add,
  Count
};

struct LanguageWord {
  Word id;
  std::string_view name;  // as it is written (completion inserts this case)
  WordKind kind;
};

inline constexpr std::array<LanguageWord, static_cast<std::size_t>(Word::Count)> kLanguageWords = {{
    {Word::Unit, "Unit", WordKind::Keyword},
    {Word::Interface, "interface", WordKind::Keyword},
    {Word::Implementation, "implementation", WordKind::Keyword},
    {Word::Procedure, "Procedure", WordKind::Keyword},
    {Word::Main, "Main", WordKind::Keyword},
    {Word::If, "if", WordKind::Keyword},
    {Word::Then, "then", WordKind::Keyword},
    {Word::Else, "else", WordKind::Keyword},
    {Word::And, "and", WordKind::Keyword},
    {Word::Or, "or", WordKind::Keyword},
    {Word::End, "end", WordKind::Keyword},

    {Word::ReturnZnak, "Return_Znak", WordKind::ValueName},
    {Word::ReturnKolFishek, "Return_KolFishek", WordKind::ValueName},
    {Word::KolFishekPos, "KolFishekPos", WordKind::ValueName},
    {Word::SummZaderFishek, "SummZaderFishek", WordKind::ValueName},
    {Word::NomerFishki, "NomerFishki", WordKind::ValueName},
    {Word::IndexMain, "IndexMain", WordKind::ValueName},
    {Word::ReturnNameFishka, "Return_NameFishka", WordKind::ValueName},
    {Word::ReturnNameCompon, "Return_NameCompon", WordKind::ValueName},
    {Word::NameComponent, "NameComponent", WordKind::ValueName},
    {Word::ReturnSize, "Return_Size", WordKind::ValueName},
    {Word::ReturnAdress, "Return_Adress", WordKind::ValueName},
    {Word::ReturnZnazhFishka, "Return_ZnazhFishka", WordKind::ValueName},

    {Word::InNamePosPar, "In_NamePos_Par", WordKind::Routine},
    {Word::StopPed, "Stop_ped", WordKind::Routine},
    {Word::RunNed, "Run_ned", WordKind::Routine},
    {Word::InstallAtrib, "Install_Atrib", WordKind::Routine},
    {Word::InstallAtribAt, "Install__Atrib", WordKind::Routine},
    {Word::InstallZnak, "Install_Znak", WordKind::Routine},
    {Word::InstallSize, "Install_Size", WordKind::Routine},
    {Word::ShowMessage, "ShowMessage", WordKind::Routine},
    {Word::NullAtrib, "Null_Atrib", WordKind::Routine},
    {Word::DeleteFishka, "Delete_Fishka", WordKind::Routine},
    {Word::InstallPriorPos, "InstallPriorPos", WordKind::Routine},
    {Word::FileWrite, "FileWrite", WordKind::Routine},

    {Word::CreateFishkaOne, "CreateFishka_One", WordKind::Routine},
    {Word::CreateFishka, "Create_Fishka", WordKind::Routine},
    {Word::InstallPosition, "Install_Position", WordKind::Routine},
    {Word::InstallParametr, "Install_Parametr", WordKind::Routine},
    {Word::SumSize, "Sum_Size", WordKind::Routine},

    {Word::Cos, "cos", WordKind::Function},
    {Word::Sin, "sin", WordKind::Function},
    {Word::Tg, "tg", WordKind::Function},
    {Word::Rnd, "rnd", WordKind::Function},
    {Word::Exp, "exp", WordKind::Function},
    {Word::Abs, "abs", WordKind::Function},
    {Word::Ln, "ln", WordKind::Function},
    {Word::Atctg, "atctg", WordKind::Function},
    {Word::Multiply, "*", WordKind::Operator},
    {Word::Divide, "/", WordKind::Operator},
    {Word::Subtract, "-", WordKind::Operator},
    {Word::Add, "+", WordKind::Operator},
}};

constexpr bool EveryWordInItsPlace() {
  for (std::size_t i = 0; i < kLanguageWords.size(); ++i)
    if (static_cast<std::size_t>(kLanguageWords[i].id) != i) return false;
  return true;
}
static_assert(EveryWordInItsPlace(), "kLanguageWords must list the words in the order of Word");

constexpr const LanguageWord& WordOf(Word word) { return kLanguageWords[static_cast<std::size_t>(word)]; }
constexpr std::string_view NameOf(Word word) { return WordOf(word).name; }

// The word written as text, Latin letters folded (how the passes compare names); null when the
// text is none of the words.
const LanguageWord* FindLanguageWord(std::string_view text);

}  // namespace kaldo
