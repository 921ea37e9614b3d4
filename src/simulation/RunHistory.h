#pragma once
// Snapshots of a run, one after each takt, for looking back at earlier takts while the run is
// paused: every visible token with all its fields and every element's run fields. They are kept
// in a ring bounded by a number of takts and by the memory they take; the latest is always kept.
//
// Threads: the run's thread records; any thread reads. A snapshot never changes once recorded,
// so a reader may keep one as long as it likes, also after the ring has let it go.
// Texts are Windows-1251.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Net.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

inline constexpr std::size_t kHistoryMemoryCap = std::size_t{256} << 20;  // bytes

struct HistoryLimits {
  int takts = 1000;                      // earlier takts kept besides the latest
  std::size_t bytes = kHistoryMemoryCap;  // the ring's memory; the latest snapshot is kept beyond it
};

// An element of the run as the snapshots name it; fixed while the run lasts.
struct RunElement {
  std::string Name;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool onPicture = false;  // drawn on the net picture behind the run
};

// The fields a run changes on an element.
struct ElementRunFields {
  int KolFishek = 0;
  int Tag = 0;  // the queue counter
  int TaktProc = 0;
  int Parametr = 0;
  int IndexMain = 0;
  bool operator==(const ElementRunFields&) const = default;
};

// One visible token as a snapshot holds it. The texts point into the snapshot.
struct TokenFields {
  int NomerCompon = 0;
  int Zadergka = 0;
  int Znashenie = 0;
  int SumZader = 0;
  int TaktProc = 0;
  int Left = 0;  // top-left corner of the drawn circle
  int Top = 0;
  std::string_view NamePosicii;
  std::string_view AdressExit;
  std::string_view SizeFishka;
  std::vector<std::string_view> Atrib;
};

class TaktSnapshot {
 public:
  // Number and drawn corner of a visible token.
  struct Place {
    int number = 0;
    int left = 0;
    int top = 0;
  };

  int Takt() const { return takt_; }
  // False when the run ended inside this takt (an error): the state is where it stopped.
  bool Complete() const { return complete_; }
  // Tokens created so far in the run (removed ones included).
  int TokenCount() const { return tokenCount_; }
  // The visible tokens, ascending by number.
  std::size_t VisibleCount() const { return records_.size(); }
  Place PlaceOf(std::size_t index) const;
  TokenFields Token(std::size_t index) const;
  // The visible token of that number, none when it was removed or not yet created.
  std::optional<TokenFields> FindToken(int number) const;
  // Visible tokens standing on the element.
  int CountAt(std::string_view elementName) const;
  // In the order of RunHistory::Elements.
  const std::vector<ElementRunFields>& Elements() const { return elements_; }
  // The memory the snapshot takes.
  std::size_t Bytes() const;

 private:
  friend class RunHistory;
  struct Record {
    int number, Zadergka, Znashenie, SumZader, TaktProc, Left, Top;
    std::uint32_t texts;  // offset of the token's texts in texts_
  };
  std::string_view NameAt(const Record& record) const;

  int takt_ = 0;
  bool complete_ = true;
  int tokenCount_ = 0;
  std::vector<Record> records_;
  // Per token: NamePosicii, AdressExit, SizeFishka, the attribute count, the attributes; each
  // text as its length (4 bytes) and its bytes.
  std::string texts_;
  std::vector<ElementRunFields> elements_;
};

class RunHistory {
 public:
  // The elements are the net's visible ones, in NetList order; the net must outlive the
  // history and keep its elements while the run lasts.
  RunHistory(const Net& net, HistoryLimits limits);
  RunHistory(const RunHistory&) = delete;
  RunHistory& operator=(const RunHistory&) = delete;

  // The run's thread: the tokens and the elements as they stand after `takt`.
  void Record(int takt, const TokenLayer& tokens, bool complete = true);

  // Any thread.
  const std::vector<RunElement>& Elements() const { return elements_; }
  std::optional<std::size_t> ElementIndex(std::string_view name) const;
  const HistoryLimits& Limits() const { return limits_; }
  // The last snapshot recorded; null before the first.
  std::shared_ptr<const TaktSnapshot> Latest() const;
  // The snapshot of that takt while the ring keeps it; null otherwise.
  std::shared_ptr<const TaktSnapshot> At(int takt) const;
  // The earliest takt kept, -1 when nothing is.
  int OldestTakt() const;
  std::size_t Count() const;
  // The memory of the snapshots kept.
  std::size_t Bytes() const;

 private:
  std::shared_ptr<TaktSnapshot> Take(int takt, const TokenLayer& tokens, bool complete) const;

  HistoryLimits limits_;
  std::vector<const TimageS*> sources_;
  std::vector<RunElement> elements_;
  std::unordered_map<std::string, std::size_t> elementIndex_;
  // The run's thread only: the snapshot Record made last, whose tokens the next one starts from.
  std::shared_ptr<const TaktSnapshot> last_;

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<const TaktSnapshot>> ring_;  // guarded by mutex_; ascending takts
  std::size_t bytes_ = 0;                                 // guarded by mutex_
};

}  // namespace kaldo
