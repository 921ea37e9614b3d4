// Snapshots of a run after each takt: every one holds exactly what the token layer and the
// elements held then; the ring keeps as many takts and as much memory as it is allowed, never
// fewer than the latest; a takt an error ended is kept as the error left it.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "TestRunView.h"
#include "model/ModelFile.h"
#include "simulation/MeasuresFiles.h"

namespace kaldo::test {
namespace {

// Compares a snapshot with the layer and the net as they stand; "" when they agree.
std::string Difference(const TaktSnapshot& s, const TokenLayer& layer, const RunHistory& history, const Net& net) {
  if (s.TokenCount() != layer.TokenCount()) return "token count";
  const std::vector<TokenFields> held = s.Tokens();
  if (held.size() != s.VisibleCount()) return "visible count";
  std::size_t index = 0;
  for (int k = 1; k <= layer.TokenCount(); ++k) {
    const TFishkaImage& t = *layer.Token(k);
    if (!t.Visible) {
      if (s.FindToken(k)) return "removed token " + std::to_string(k) + " still held";
      continue;
    }
    if (index >= held.size()) return "token " + std::to_string(k) + " missing";
    const TokenFields& f = held[index++];
    const std::optional<TokenFields> found = s.FindToken(k);
    if (!found || found->NomerCompon != k || found->NamePosicii != f.NamePosicii || found->Atrib != f.Atrib)
      return "token " + std::to_string(k) + " not found as read";
    std::vector<std::string> atrib(f.Atrib.begin(), f.Atrib.end());
    if (f.NomerCompon != k || f.NamePosicii != t.NamePosicii || f.Zadergka != t.Zadergka ||
        f.Znashenie != t.Znashenie || f.SumZader != t.SumZader || f.TaktProc != t.TaktProc ||
        f.SizeFishka != t.SizeFishka || f.AdressExit != t.AdressExit || atrib != t.Atrib || f.Left != t.Left ||
        f.Top != t.Top)
      return "token " + std::to_string(k) + " differs";
  }
  if (index != held.size()) return "extra tokens";
  const auto& elements = history.Elements();
  if (s.Elements().size() != elements.size()) return "element count";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ElementRunFields& f = s.Elements()[i];
    const TimageS& e = *FindElement(net, elements[i].Name);
    if (!(f == ElementRunFields{e.KolFishek, e.Tag, e.TaktProc, e.Parametr, e.IndexMain}))
      return "element " + e.Name + " differs";
  }
  return "";
}

struct ExampleRun : RunFixture {
  explicit ExampleRun(const std::string& name) {
    if (name.empty()) return;  // a net built by the test
    NoProgress progress;
    const std::string base = std::string(KALDO_EXAMPLES) + "/" + name;
    if (!LoadModelFile(base + ".ALF", net, progress).Ok()) ADD_FAILURE() << name;
    unit = ReadUnitText(base + ".ald").value_or(UnitText{});
    if (name == "attributes") Settings.KolAtribFishki = 2;
  }
  UnitText unit;
};

TEST(RunHistory, EverySnapshotHoldsTheTokensAndElementsOfItsTakt) {
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"}) {
    ExampleRun r(name);
    r.history = HistoryLimits{};
    int checked = 0;
    r.view.onTakt = [&](int takt) {
      const RunHistory& history = *r.run->History();
      const auto latest = history.Latest();
      ASSERT_TRUE(latest) << name;
      EXPECT_EQ(latest->Takt(), takt) << name;
      EXPECT_TRUE(latest->Complete());
      EXPECT_EQ(Difference(*latest, r.run->Tokens(), history, r.net), "") << name << " takt " << takt;
      ++checked;
    };
    r.Run(r.unit, 40);
    EXPECT_EQ(checked, 41) << name;  // set-up and 40 takts
    EXPECT_EQ(r.run->History()->Count(), 41u) << name;
  }
}

// A run nobody watches keeps no record of which tokens changed; it must still run the same:
// every token's fields after every takt, the view's calls and the measures agree with a run
// that is watched.
TEST(RunHistory, ARunNobodyWatchesRunsAsAWatchedOne) {
  for (const char* name : {"bank", "router", "assembly", "generator", "attributes"}) {
    std::vector<std::string> seen[2];
    for (const bool watching : {true, false}) {
      ExampleRun r(name);
      r.view.watching = watching;
      std::vector<std::string>& out = seen[watching ? 0 : 1];
      r.view.onTakt = [&](int takt) {
        const TokenLayer& layer = r.run->Tokens();
        for (int k = 1; k <= layer.TokenCount(); ++k) {
          const TFishkaImage& t = *layer.Token(k);
          std::string line = std::to_string(takt) + " " + std::to_string(k) + " " + std::to_string(t.Visible) + " " +
                             t.NamePosicii + " " + std::to_string(t.Zadergka) + " " + std::to_string(t.Znashenie) +
                             " " + std::to_string(t.SumZader) + " " + std::to_string(t.TaktProc) + " " +
                             t.SizeFishka + " " + t.AdressExit + " " + std::to_string(t.Left) + "," + std::to_string(t.Top);
          for (const std::string& value : t.Atrib) line += " " + value;
          out.push_back(line);
        }
      };
      r.Run(r.unit, 40);
      out.insert(out.end(), r.view.calls.begin(), r.view.calls.end());
      out.push_back(MeasuresJson(r.run->Measures().Results()));
    }
    EXPECT_GT(seen[0].size(), 41u) << name;
    EXPECT_EQ(seen[0], seen[1]) << name;
  }
}

// A token as a snapshot shows it, with its own copies of the texts.
using HeldToken = std::tuple<int, int, int, int, int, int, int, std::string, std::string, std::string, std::vector<std::string>>;

std::vector<HeldToken> Held(const TaktSnapshot& s) {
  std::vector<HeldToken> tokens;
  for (const TokenFields& f : s.Tokens())
    tokens.emplace_back(f.NomerCompon, f.Zadergka, f.Znashenie, f.SumZader, f.TaktProc, f.Left, f.Top,
                        std::string(f.NamePosicii), std::string(f.AdressExit), std::string(f.SizeFishka),
                        std::vector<std::string>(f.Atrib.begin(), f.Atrib.end()));
  return tokens;
}

TEST(RunHistory, EveryTaktKeptReadsLaterAsItWasRecorded) {
  // Snapshots of changes are read back through the snapshots before them, also once the ring no
  // longer shows those.
  // "waiting": queues whose tokens wait at their transitions (25 and 100 takts), so that many
  // tokens keep their place across whole snapshots while their counts change, and a takt
  // changes more than a hundred of them.
  for (const char* name : {"bank", "router", "assembly", "attributes", "waiting"}) {
    for (const HistoryLimits limits : {HistoryLimits{}, HistoryLimits{5, kHistoryMemoryCap}, HistoryLimits{1000, 4000}}) {
      const bool waiting = std::string(name) == "waiting";
      ExampleRun r(waiting ? "" : name);
      if (waiting) {
        for (const int delay : {25, 100}) {
          auto& mark = r.build.Add(kMark);
          auto& queue = r.build.Add(kOval);
          auto& wait = r.build.Add(kPerexod, delay);
          auto& place = r.build.Add(kCircle);
          auto& sink = r.build.Add(kPerexod);
          r.build.Arc(mark, queue);
          r.build.Chain({&queue, &wait, &place, &sink});
        }
        r.unit = MakeUnit({});
      }
      r.history = limits;
      std::vector<std::vector<HeldToken>> recorded;
      r.view.onTakt = [&](int takt) {
        const auto latest = r.run->History()->Latest();
        EXPECT_EQ(Difference(*latest, r.run->Tokens(), *r.run->History(), r.net), "") << name << " takt " << takt;
        recorded.push_back(Held(*latest));
      };
      r.Run(r.unit, 60);
      const RunHistory& history = *r.run->History();
      const std::string label = std::string(name) + ", " + std::to_string(limits.takts) + " takts";
      ASSERT_EQ(recorded.size(), 61u) << label;
      ASSERT_GE(history.OldestTakt(), 0) << label;
      for (int t = history.OldestTakt(); t <= 60; ++t) {
        const auto s = history.At(t);
        ASSERT_NE(s, nullptr) << label << " takt " << t;
        EXPECT_EQ(Held(*s), recorded[static_cast<std::size_t>(t)]) << label << " takt " << t;
        for (const HeldToken& token : recorded[static_cast<std::size_t>(t)]) {
          const auto found = s->FindToken(std::get<0>(token));
          ASSERT_TRUE(found) << label << " takt " << t;
          EXPECT_EQ(std::make_tuple(found->Zadergka, found->SumZader, found->TaktProc, std::string(found->NamePosicii)),
                    std::make_tuple(std::get<1>(token), std::get<3>(token), std::get<4>(token), std::get<7>(token)))
              << label << " takt " << t;
        }
      }
    }
  }
}

TEST(RunHistory, TheRingKeepsWhatItsLimitsAllow) {
  // The bank grows a queue: later takts hold more tokens, so their snapshots take more memory.
  // Most snapshots hold only the takt's changes and keep the snapshots back to the last whole
  // one; the memory counted is that of every snapshot kept, shown or not.
  struct Unlimited {
    std::vector<std::size_t> bytes;
    std::vector<bool> whole;
  };
  const Unlimited all = [] {
    ExampleRun r("bank");
    r.history = HistoryLimits{};
    r.Run(r.unit, 30);
    Unlimited u;
    for (int t = 0; t <= 30; ++t) {
      u.bytes.push_back(r.run->History()->At(t)->Bytes());
      u.whole.push_back(r.run->History()->At(t)->Whole());
    }
    return u;
  }();
  ASSERT_TRUE(all.whole[0]);
  auto wholeAtOrBefore = [&](int takt) {
    while (!all.whole[static_cast<std::size_t>(takt)]) --takt;
    return takt;
  };
  auto bytesFrom = [&](int takt) {
    std::size_t sum = 0;
    for (int t = takt; t <= 30; ++t) sum += all.bytes[static_cast<std::size_t>(t)];
    return sum;
  };
  const int lastWhole = wholeAtOrBefore(30);
  ASSERT_GT(lastWhole, 0) << "30 takts need more than one whole snapshot";
  const int wholeBefore = wholeAtOrBefore(lastWhole - 1);
  const std::size_t lastTwoGroups = bytesFrom(wholeBefore);
  const struct {
    HistoryLimits limits;
    int oldest;  // of the takts shown after 30 takts
    bool sameSnapshots;  // as in the unlimited run
  } cases[] = {
      {{1000, kHistoryMemoryCap}, 0, true},
      {{30, kHistoryMemoryCap}, 0, true},
      {{29, kHistoryMemoryCap}, 1, true},
      {{5, kHistoryMemoryCap}, 25, true},
      {{0, kHistoryMemoryCap}, 30, true},  // the latest only: no looking back
      {{1000, 1}, 30, false},              // a cap below one snapshot still shows the latest
      {{1000, lastTwoGroups}, wholeBefore, true},
      {{1000, lastTwoGroups - 1}, lastWhole, true},  // the older whole snapshot and its changes go together
      {{3, lastTwoGroups}, 27, true},                // the tighter limit wins
  };
  for (const auto& c : cases) {
    ExampleRun r("bank");
    r.history = c.limits;
    r.Run(r.unit, 30);
    const RunHistory& history = *r.run->History();
    const std::string label = std::to_string(c.limits.takts) + " takts, " + std::to_string(c.limits.bytes) + " bytes";
    EXPECT_EQ(history.OldestTakt(), c.oldest) << label;
    EXPECT_EQ(history.Count(), static_cast<std::size_t>(31 - c.oldest)) << label;
    EXPECT_EQ(history.Latest()->Takt(), 30) << label;
    EXPECT_EQ(history.At(c.oldest - 1), nullptr) << label;
    for (int t = c.oldest; t <= 30; ++t) {
      ASSERT_NE(history.At(t), nullptr) << label << " takt " << t;
      if (c.sameSnapshots) {
        EXPECT_EQ(history.At(t)->Bytes(), all.bytes[static_cast<std::size_t>(t)]) << label;
      }
    }
    if (c.sameSnapshots) {
      EXPECT_EQ(history.Bytes(), bytesFrom(wholeAtOrBefore(c.oldest))) << label;
      EXPECT_LE(history.Bytes(), c.limits.bytes) << label;
    }
  }
}

TEST(RunHistory, ASnapshotOutlivesTheRingThatLetItGo) {
  ExampleRun r("bank");
  r.history = HistoryLimits{2, kHistoryMemoryCap};
  std::shared_ptr<const TaktSnapshot> held;
  std::vector<std::string> placesThen;
  r.view.onTakt = [&](int takt) {
    if (takt != 5) return;
    held = r.run->History()->Latest();
    for (const TokenFields& token : held->Tokens()) placesThen.emplace_back(token.NamePosicii);
  };
  r.Run(r.unit, 20);
  ASSERT_TRUE(held);
  EXPECT_EQ(r.run->History()->At(5), nullptr);
  EXPECT_EQ(held->Takt(), 5);
  ASSERT_FALSE(placesThen.empty());
  std::vector<std::string> placesNow;
  for (const TokenFields& token : held->Tokens()) placesNow.emplace_back(token.NamePosicii);
  EXPECT_EQ(placesNow, placesThen);
}

TEST(RunHistory, ATaktAnErrorEndedIsKeptAsTheErrorLeftIt) {
  // The second token reaching CIRCLE2 divides by zero in takt 3. The first token had its turn
  // before it and left the net; the error left the second where it stood.
  RunFixture r;
  auto& mark = r.build.Add(kMark);
  auto& c1 = r.build.Add(kCircle);
  auto& p1 = r.build.Add(kPerexod);
  auto& c2 = r.build.Add(kCircle, 0, Header("C2"));
  auto& p2 = r.build.Add(kPerexod);
  r.build.Arc(mark, c1);
  r.build.Chain({&c1, &p1, &c2, &p2});
  r.history = HistoryLimits{};
  r.Run(MakeUnit({}, {{Header("C2"), {"Install_Znak := 7/(NomerFishki - 2);"}}}), 10);
  ASSERT_EQ(r.view.end, RunEnd::ExpressionError);
  EXPECT_EQ(r.view.endTakt, 3);
  const RunHistory& history = *r.run->History();
  const auto last = history.Latest();
  EXPECT_EQ(last->Takt(), r.view.endTakt);
  EXPECT_FALSE(last->Complete());
  EXPECT_EQ(Difference(*last, r.run->Tokens(), history, r.net), "");
  const auto before = history.At(2);
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->Complete());
  EXPECT_EQ(before->FindToken(1)->NamePosicii, "CIRCLE2");
  EXPECT_EQ(last->FindToken(1), std::nullopt);
  EXPECT_EQ(last->FindToken(2)->NamePosicii, "CIRCLE1");
}

TEST(RunHistory, ElementsAreTheVisibleOnesWithTheirPlaceOnThePicture) {
  RunFixture r;
  auto& mark = r.build.Add(kMark);
  auto& c1 = r.build.Add(kCircle);
  auto& p1 = r.build.Add(kPerexod);
  auto& lonely = r.build.Add(kCircle);
  auto& gone = r.build.Add(kOval);
  r.build.Arc(mark, c1);
  r.build.Arc(c1, p1);
  gone.Visible = false;
  RunHistory history(r.net, HistoryLimits{});
  std::vector<std::pair<std::string, bool>> seen;
  for (const RunElement& e : history.Elements()) seen.emplace_back(e.Name, e.onPicture);
  const std::vector<std::pair<std::string, bool>> expected = {
      {mark.Name, false}, {c1.Name, true}, {p1.Name, true}, {lonely.Name, false}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(history.ElementIndex(p1.Name), std::optional<std::size_t>(2));
  EXPECT_EQ(history.ElementIndex(gone.Name), std::nullopt);
  EXPECT_EQ(history.Latest(), nullptr);
  EXPECT_EQ(history.OldestTakt(), -1);
}

}  // namespace
}  // namespace kaldo::test
