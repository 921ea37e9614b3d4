#pragma once
// Snapshots of a run, one after each takt, for looking back at earlier takts while the run is
// paused: every visible token with all its fields and every element's run fields. They are kept
// in a ring bounded by a number of takts and by the memory they take; the latest is always kept.
//
// Most snapshots hold only what changed since the takt before (in a takt where every waiting
// token counts one more turn, just those counts); every so often one holds all tokens. Reading a
// snapshot of changes rebuilds its takt from the last whole one before it, which it keeps: the
// reader pays for that, not the run.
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
  // The visible tokens.
  std::size_t VisibleCount() const { return visibleCount_; }
  // Their numbers and places, ascending by number.
  std::vector<Place> Places() const;
  // All their fields, ascending by number.
  std::vector<TokenFields> Tokens() const;
  // The visible token of that number, none when it was removed or not yet created.
  std::optional<TokenFields> FindToken(int number) const;
  // Visible tokens standing on the element.
  int CountAt(std::string_view elementName) const;
  // In the order of RunHistory::Elements.
  const std::vector<ElementRunFields>& Elements() const { return elements_; }
  // The memory the snapshot takes itself (not the snapshots before it that it keeps).
  std::size_t Bytes() const;
  // True when it holds every token itself; false when it holds what changed since the snapshot
  // before it.
  bool Whole() const { return base_ == nullptr; }

 private:
  friend class RunHistory;
  // Every this many tokens the stream's place and the token's number are noted, so that a token
  // is found without reading the stream from its start.
  static constexpr std::size_t kAnchorEvery = 64;
  struct Anchor {
    int number;           // of the token at the offset
    int previous;         // of the token before it, 0 for none
    std::size_t offset;
  };
  class Reader;
  // What a snapshot of changes says of a token.
  enum class Record { None, Removed, Body, Counts };
  // The token's fields after its number, from `in`; returns the byte after them.
  const std::uint8_t* ReadBody(const std::uint8_t* in, TokenFields& token, bool texts) const;
  // Whole snapshots: the visible token of that number.
  std::optional<TokenFields> FindInWhole(int number) const;
  // Snapshots of changes: their record of the token. A body goes to `token`; the counts' changes
  // are added to `counts` (Zadergka, Znashenie, SumZader, TaktProc).
  Record FindRecord(int number, TokenFields& token, std::uint32_t counts[4]) const;
  // All visible tokens, ascending by number, whatever the kind of snapshot.
  std::vector<TokenFields> AllTokens(bool texts) const;

  int takt_ = 0;
  bool complete_ = true;
  int tokenCount_ = 0;
  int tokenSize_ = 0;
  std::size_t visibleCount_ = 0;
  // Whole snapshots: the visible tokens one after another, ascending by number, each in a few
  // bytes: numbers as 7-bit groups, the element a token stands on (and came from) by its index,
  // its corner only when it is not centred on that element, the other texts as their length and
  // bytes. Snapshots of changes: one record per token changed, ascending by number: the number,
  // what changed, then the token's whole body, or the changes of its counts, or nothing when it
  // was removed.
  std::unique_ptr<std::uint8_t[]> stream_;
  std::size_t streamSize_ = 0;
  std::vector<Anchor> anchors_;
  std::vector<ElementRunFields> elements_;
  std::shared_ptr<const std::vector<RunElement>> names_;  // the history's elements
  std::shared_ptr<const TaktSnapshot> base_;  // the snapshot before, for a snapshot of changes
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
  const std::vector<RunElement>& Elements() const { return *elements_; }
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
  // A snapshot holds every token at least this often; and whenever the changes recorded since
  // the last whole one have grown to this many times its size.
  static constexpr int kWholeEvery = 16;
  static constexpr std::size_t kChangesPerWhole = 8;

  std::shared_ptr<TaktSnapshot> Take(int takt, const TokenLayer& tokens, bool complete, bool whole);
  void TakeWhole(TaktSnapshot& snapshot, const TokenLayer& tokens);
  void TakeChanges(TaktSnapshot& snapshot, const TokenLayer& tokens);
  // A token's bytes after its number; notes its counts as recorded.
  void Encode(const TFishkaImage& token, int tokenSize);
  // Starts the record of token `number` in the stream, with an anchor when one is due.
  void PutRecordNumber(TaktSnapshot& snapshot, int number, std::size_t& records);
  // Lets go of the snapshots at the ring's front that no takt still shown needs. Under mutex_.
  void DropUnneeded(std::vector<std::shared_ptr<const TaktSnapshot>>& released);
  void DropFront(std::size_t count, std::vector<std::shared_ptr<const TaktSnapshot>>& released);
  void Reserve(std::size_t bytes);
  // The index of the element named `name`, trying the one `cached` names first; -1 for none.
  int ElementOf(const std::string& name, int& cached) const;

  HistoryLimits limits_;
  std::vector<const TimageS*> sources_;
  std::shared_ptr<std::vector<RunElement>> elements_;
  std::unordered_map<std::string, std::size_t> elementIndex_;

  // The run's thread only: the visible tokens of the last snapshot and the tokens the run had
  // made then, which the next snapshot starts from; the stream being written, and the number
  // of the token last written to it; per token number, the elements it stood on and came from
  // when it was last written, which it mostly still does.
  std::vector<int> lastVisible_;
  std::vector<int> nextVisible_;
  int lastTokenCount_ = 0;
  std::vector<std::uint8_t> scratch_;
  std::size_t scratchSize_ = 0;
  int lastNumber_ = 0;
  std::vector<int> placeCache_;
  std::vector<int> exitCache_;
  // The last snapshot taken and the token layer's change serial then; the last whole one, the
  // serial then, and per token number where its bytes after its number lie in its stream; the
  // snapshots taken since it and the bytes of their changes; per token number its counts as last
  // recorded.
  std::shared_ptr<const TaktSnapshot> previous_;
  std::uint64_t recordedSerial_ = 0;
  std::shared_ptr<const TaktSnapshot> lastWhole_;
  std::uint64_t wholeSerial_ = 0;
  struct Body {
    std::size_t offset = 0;
    std::uint32_t length = 0;
  };
  std::vector<Body> bodyOf_;
  int sinceWhole_ = 0;
  std::size_t changesSinceWhole_ = 0;
  std::vector<TokenCounts> counts_;
  // The stream's last counts record that wrote its differences (its header, 0 for none since
  // the last anchor), which the next may repeat.
  unsigned countsBefore_ = 0;
  std::uint32_t differencesBefore_[4] = {};
  int lastTakt_ = -1;
  bool overCap_ = false;  // the ring outgrew its memory with only the latest snapshots' group left

  mutable std::mutex mutex_;
  // Guarded by mutex_: ascending takts. The first `hidden_` are no longer shown; they stay while
  // a snapshot shown is made of their changes.
  std::deque<std::shared_ptr<const TaktSnapshot>> ring_;
  std::size_t hidden_ = 0;
  std::size_t bytes_ = 0;  // of every snapshot in ring_
};

}  // namespace kaldo
