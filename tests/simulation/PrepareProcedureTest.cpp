// PrepareProcedure against the passes applied one after another to whole lists, as the rules
// read: the unit's procedure extracted, normalised and inlined, every value name of a token and
// an element replaced in its order (the attribute names TokenCount + 1 times), the expressions,
// the if statements. Random procedures over random token and element values, values that hold
// value names themselves included; the statement lists, the errors and the clock readings must
// be the same. KALDO_PREPARE_ROUNDS sets the rounds (3,000 unless given).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "PlainPasses.h"
#include "model/TextEncoding.h"
#include "TestRunView.h"
#include "script/Statements.h"
#include "script/UnitLines.h"

namespace kaldo::test {
namespace {

// A value that is not a number reads as 0. The loop then runs no round, and the closing check on
// changed fails, since 0 is not greater than 0 / 4.
int Rounds() {
  const char* given = std::getenv("KALDO_PREPARE_ROUNDS");
  return given != nullptr ? std::atoi(given) : 3000;
}

// The order is a rule: Plain pairs this list with its values by index and replaces name by name. A
// SizeFishka of "Return_Adress" is replaced in turn by the last name, while an AdressExit of
// "Return_Size" stays, because that name has had its turn.
const std::vector<std::string> kValueNames = {
    "Return_Znak",       "Return_KolFishek",  "KolFishekPos",   "SummZaderFishek",
    "NomerFishki",       "IndexMain",         "Return_NameFishka", "Return_NameCompon",
    "NameComponent",     "Return_Size",       "Return_Adress"};

// Other spellings of case, half-open brackets and loose operators stand beside whole statements,
// so that malformed lines and failing expressions come up as well as good ones.
const std::vector<std::string>& Fragments() {
  static const std::vector<std::string> fragments = [] {
    std::vector<std::string> f = {"Install_Znak := ", "Install_Size :=", "x", " ", ";", "+", "*", "-1",
                                  "2", "(", ")", "rnd(", "abs(", "if ", " then", "else", "};", "<", ">",
                                  "=", "Return_ZnazhFishka[0]", "Return_ZnazhFishka[1]", "return_znazhfishka[2]",
                                  "Return_ZnazhFishka[", "[", "]", "Count(3);", "RETURN_SIZE", "nomerfishki"};
    f.insert(f.end(), kValueNames.begin(), kValueNames.end());
    return f;
  }();
  return fragments;
}

std::string Pick(std::mt19937& random, const std::vector<std::string>& from) { return from[random() % from.size()]; }

// Joins 0 to 5 fragments with no separator, so names may run into each other and the line may be
// empty.
std::string RandomLine(std::mt19937& random) {
  std::string line;
  const int count = static_cast<int>(random() % 6);
  for (int i = 0; i < count; ++i) line += Pick(random, Fragments());
  return line;
}

// A token or element value: plain, empty, or holding value names of its own.
std::string RandomValue(std::mt19937& random) {
  switch (random() % 5) {
    case 0: return "";
    case 1: return std::to_string(random() % 100);
    case 2: return Pick(random, kValueNames);
    // A value that is itself a value name makes the result depend on the order of replacement.
    case 3: return "Return_ZnazhFishka[" + std::to_string(random() % 3) + "]";
    default: return "v" + Pick(random, kValueNames) + " 7";
  }
}

using Outcome = std::variant<UnitText, std::string>;

// The rules one after another on whole lists.
UnitText Plain(const UnitText& unit, const std::string& header, const TFishkaImage& token,
               const TimageS& element, int tokenCount, int lastAtrib) {
  // The table covers the whole unit, and calls are inlined before any value is replaced, so names
  // inside a called body take the same token's values.
  const TArrayProcedur table = BuildProcedureTable(NormaliseLines(unit));
  UnitText list = InlineProcedures(NormaliseLines(ExtractProcedure(header, unit)), table, unit);
  const std::vector<std::string> values = {
      std::to_string(token.Znashenie), std::to_string(tokenCount), std::to_string(element.KolFishek),
      std::to_string(token.SumZader), std::to_string(token.NomerCompon), std::to_string(element.IndexMain),
      token.Name, element.Name, element.Name, token.SizeFishka.empty() ? "0" : token.SizeFishka,
      token.AdressExit};
  // The element's name stands twice in values, for Return_NameCompon and NameComponent, and an
  // empty size reads "0".
  for (std::size_t k = 0; k < kValueNames.size(); ++k) list = ReplaceWord(list, kValueNames[k], values[k]);
  // The bound is inclusive: a lastAtrib of 2 covers attributes 0, 1 and 2. An attribute 0 that
  // holds "Return_ZnazhFishka[1]" is resolved when j reaches 1; an attribute 1 that holds index 0
  // is left as text.
  for (int j = 0; j <= lastAtrib; ++j) {
    const std::string name = "Return_ZnazhFishka[" + std::to_string(j) + "]";
    for (int pass = 0; pass <= tokenCount; ++pass) list = ReplaceWord(list, name, token.Atrib[static_cast<std::size_t>(j)]);
  }
  return PlainEvaluateIfs(PlainEvaluateFunctions(list));
}

TEST(PrepareProcedure, GivesWhatThePassesGiveOneAfterAnother) {
  // The fixed seed gives the same sequence of cases on each run, so a round number in a failure
  // can be reached again.
  std::mt19937 random(18);
  const int rounds = Rounds();
  int changed = 0;
  for (int round = 0; round < rounds; ++round) {
    // Settings is shared by the whole program, so each round starts from the defaults before it
    // sets its own attribute bound.
    Settings = DefaultSettings();
    Settings.KolAtribFishki = 2;
    Net net;
    NetBuilder build(net);
    TimageS& circle = build.Add(kCircle, 0, Header("C"));
    build.Add(kMark);
    std::vector<std::string> body;
    const int lines = 1 + static_cast<int>(random() % 7);
    for (int i = 0; i < lines; ++i) body.push_back(RandomLine(random));
    const UnitText unit = MakeUnit({"CreateFishka_One := CIRCLE1, 1, 2, 3;", "CreateFishka_One := CIRCLE1;"},
                                   {{Header("C"), body}, {"Procedure Count(n:integer);", {"Install_Parametr := n;"}}});
    FixedUnitSource source(unit);
    TestRunView view;
    TRunHeard run(net, source, view, RunRequest{});
    RunEngine& engine = run.Engine();
    auto clock = std::make_shared<FixedClock>(1000);
    SetClock(clock);
    try {
      engine.SetUp();
    } catch (const RunFailure&) {
      continue;  // the starting tokens' own procedure failed: nothing to compare
    }
    circle.KolFishek = static_cast<int>(random() % 50);
    circle.IndexMain = static_cast<int>(random() % 5) - 1;
    for (int k = 1; k <= engine.tokens().TokenCount(); ++k) {
      {
        // The inner braces end the edit handle's life before the token is copied below.
        auto token = engine.tokens().Edit(k);
        token->Znashenie = static_cast<int>(random() % 4) - 1;
        token->SumZader = static_cast<int>(random() % 9);
        token->SizeFishka = RandomValue(random);
        token->AdressExit = RandomValue(random);
        for (std::size_t j = 0; j < token->Atrib.size(); ++j) token->Atrib.Set(j, RandomValue(random));
      }
      // Plain works from this copy, taken before the engine prepares anything.
      const TFishkaImage token = *engine.tokens().Token(k);
      for (int twice = 0; twice < 2; ++twice) {  // the second time from the run's kept base
        auto outcome = [&](auto prepare) {
          // The clock's count runs on across both sides, so only the difference belongs to this
          // call.
          const std::int64_t before = clock->Readings();
          Outcome result;
          try {
            result = prepare();
          } catch (const RunFailure& failure) {
            result = std::string(failure.what());
          } catch (const ExpressionError& error) {
            // Puts the procedure's header into the message. The sides agree only if the engine's
            // failure has exactly this wording.
            result = Utf8ToCp1251("Ошибка выражения в процедуре ") + Header("C") + ": " + error.Message();
          }
          return std::make_pair(result, clock->Readings() - before);
        };
        const auto mine = outcome([&] { return engine.PrepareProcedure(Header("C"), k, circle); });
        const auto plain = outcome([&] {
          return Plain(unit, Header("C"), token, circle, engine.tokens().TokenCount(), Settings.KolAtribFishki);
        });
        std::string shown;
        for (const auto& line : body) shown += "[" + line + "]";
        ASSERT_EQ(mine, plain) << "round " << round << " token " << k << " body " << shown;
        // Counts the cases where replacing, inlining or evaluating altered the text; failures and
        // untouched procedures do not count.
        if (std::holds_alternative<UnitText>(plain.first) &&
            std::get<UnitText>(plain.first) != NormaliseLines(ExtractProcedure(Header("C"), unit)))
          ++changed;
      }
    }
    SetClock(nullptr);
  }
  // Keeps the comparison from passing on trivial bodies alone: 3,000 rounds need more than 750
  // changed results, and one token can add two.
  EXPECT_GT(changed, rounds / 4);
}

}  // namespace
}  // namespace kaldo::test
