#pragma once
// The tokens of one run as plain data: every token ever created in the run (removed ones stay,
// hidden), indexed by the element they stand on so that the occupancy queries of the token rules
// never scan all tokens. The run thread is the only writer; a view reads the layer (under
// LockForReading) and learns which tokens changed since its last paint from TakeChanges.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "model/Colour.h"
#include "model/Net.h"
#include "simulation/TokenAttributes.h"

namespace kaldo {

inline constexpr std::string_view kTokenNamePrefix = "Fishka";
inline constexpr Colour kTokenDefaultBrush = 16711680;  // blue
inline constexpr Colour kTokenDefaultLinia = 0;         // black

// One token. Field defaults are the declared ones; CreateToken sets the creation values. What
// a turn that only waits reads and writes stands first, in 16 bytes that start every token on a
// 16-byte boundary, so that such a turn touches one cache line of its token; the other fields
// of a turn follow.
struct alignas(16) TFishkaImage {
  std::uint32_t ElementIndex = 0;  // TimageS::ElementIndex of the element named by NamePosicii
  int Zadergka = -1;        // turns waited before the current transition
  int SumZader = 0;         // all turns waited
  bool Visible = true;
  int Znashenie = -1;       // output wished at the next transition; 0 or less = none
  int TaktProc = 0;         // takt of the token's last move
  int NomerCompon = 0;      // token number
  std::string NamePosicii;  // element the token stands on
  std::string AdressExit;   // where the token was created
  std::string SizeFishka;   // size value handled by procedures (not the drawn size)
  Colour ColorBrush = kTokenDefaultBrush;
  Colour ColorLinia = kTokenDefaultLinia;

  TokenAttributes Atrib;           // KolAtribFishki + 1 values, indexed from 0
  std::string Name;                // "Fishka" + number
  int Tag = 0;                     // equals the number
  int Left = 0;  // top-left corner of the drawn circle, in working area content coordinates
  int Top = 0;
};

// The four counts of a token, as TokenLayer::CountsOf keeps them beside the token.
struct TokenCounts {
  int Zadergka = 0;
  int Znashenie = 0;
  int SumZader = 0;
  int TaktProc = 0;
  bool operator==(const TokenCounts&) const = default;
};

// How new tokens look; taken from the settings when the run starts (they cannot change while a
// run lasts, the settings dialog being unreachable then).
struct TokenStyle {
  int size = 15;  // SizeFishka_Default
  Colour brush = kTokenDefaultBrush;
  Colour linia = kTokenDefaultLinia;
  bool showNumber = false;  // Start_TextFishki
};

// Where a queue position's counter picture goes: near the element's lower right corner.
TPoint QueueCounterPlace(const TimageS& element, int tokenSize);

// Top-left corner of a token centred on the element.
TPoint TokenPlaceOn(const TimageS& element, int tokenSize);

class TokenLayer {
 public:
  explicit TokenLayer(TokenStyle style = {});
  TokenLayer(const TokenLayer&) = delete;
  TokenLayer& operator=(const TokenLayer&) = delete;

  const TokenStyle& Style() const { return style_; }

  // Tokens created so far in this run; token k (1-based) is Token(k).
  int TokenCount() const { return static_cast<int>(tokens_.size()); }
  // Number of visible tokens (tokens not removed).
  int VisibleCount() const { return visibleCount_; }
  // The numbers of the visible tokens, ascending, with those removed since the last
  // ForgetRemoved still among them (each is known by its Visible). Removed tokens stay in the
  // layer for the whole run, so walking every number each takt would grow with the run; new
  // tokens come at the end, so the list may be walked by index while tokens come and go.
  const std::vector<int>& VisibleNumbers() const { return visibleNumbers_; }
  void ForgetRemoved();

  // The token numbered k, or null when 1 <= k <= TokenCount does not hold.
  const TFishkaImage* Token(int k) const {
    if (k < 1 || k > TokenCount()) return nullptr;
    return &tokens_[static_cast<std::size_t>(k - 1)];
  }

  // CreateToken: a new visible token centred on (x, y), standing on the element; returns its
  // number. Its Atrib is left empty for the creator to fill.
  int CreateToken(int x, int y, const TimageS& element);

  // FindToken: the number of the token of that name, 0 for none.
  int FindToken(std::string_view tokenName) const;

  // PlaceToken: only when the element is visible and the token is visible, the token is centred
  // on the element and stands on it.
  void PlaceToken(const TimageS* element, int tokenNumber);

  // HideToken: the token becomes invisible for good.
  void HideToken(int tokenNumber);

  // Field writes of the token rules go through Edit, so that a view sees every change and
  // never reads a half-written token. Keep the writer only for the write itself.
  class Writer {
   public:
    // Holds the layer's lock while it lives (when views read from other threads) and marks the
    // token changed.
    Writer(TokenLayer& layer, int tokenNumber, bool countsOnly = false)
        : lock_(layer.LockForWriting()),
          token_(&layer.tokens_[static_cast<std::size_t>(tokenNumber - 1)]),
          layer_(&layer),
          index_(static_cast<std::size_t>(tokenNumber - 1)) {
      layer.MarkChanged(tokenNumber, countsOnly);
    }
    ~Writer() {  // the lock is let go after this
      if (layer_->changesWatched_)
        layer_->briefs_[index_].counts = TokenCounts{token_->Zadergka, token_->Znashenie, token_->SumZader, token_->TaktProc};
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    TFishkaImage* operator->() const { return token_; }
    TFishkaImage& operator*() const { return *token_; }

   private:
    std::unique_lock<std::mutex> lock_;
    TFishkaImage* token_;
    TokenLayer* layer_;
    std::size_t index_;
  };
  Writer Edit(int tokenNumber) { return Writer(*this, tokenNumber); }  // the token must exist
  // A write of the token's counts only: Zadergka, Znashenie, SumZader and TaktProc. The token's
  // texts and place count as unchanged by it (see LastOtherChange), which is what lets a
  // snapshot of the takt record only the counts of the many tokens that just waited.
  Writer EditCounts(int tokenNumber) { return Writer(*this, tokenNumber, true); }

  // LastTokenAt: the highest-numbered visible token on the element, 0 for none (and for no
  // element).
  int LastTokenAt(const TimageS* element) const;
  // The lowest-numbered visible token on the element with Zadergka <= 0, 0 for none.
  int ReadyTokenNumberAt(const TimageS* element) const;
  // Number of visible tokens standing on the element.
  int CountAt(const TimageS& element) const;

  // IsOccupied(E, t): E's TaktProc is t (once any token exists), or a visible token stands on a
  // non-queue E, or E is a transition and any visible token exists.
  bool IsOccupied(const TimageS& element, int takt) const;
  // IsOccupied without the TaktProc rule.
  bool IsOccupiedByTokens(const TimageS& element) const;

  // EndRunView's token steps: every token loses its element and is released; TokenCount is 0.
  void ReleaseAll();

  // For views: hold this lock while reading tokens from another thread. The run's own thread
  // gets it at once, also while it holds the layer.
  std::unique_lock<std::mutex> LockForReading() const;
  // The same, waiting at most `wait` for the run to let go: the lock is not owned when it did not.
  std::unique_lock<std::mutex> TryLockForReading(std::chrono::microseconds wait) const;

  // The run's thread, while a view reads from another (SetReadFromOtherThreads): the lock is held
  // from here to the end of the scope, and the writes in between take it no more. A reader that
  // waits is let in at the next write. Nothing happens when no view reads from another thread or
  // the layer is held already.
  class Hold {
   public:
    explicit Hold(TokenLayer& layer);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    TokenLayer* layer_ = nullptr;
  };
  // The run's thread, around anything that waits for the reading thread (a view's message box):
  // a held lock is let go for the scope, or the two threads would wait for each other.
  class Unheld {
   public:
    explicit Unheld(TokenLayer& layer);
    ~Unheld();
    Unheld(const Unheld&) = delete;
    Unheld& operator=(const Unheld&) = delete;

   private:
    TokenLayer* layer_ = nullptr;
  };
  // Whether a view reads the tokens from another thread while the run writes them (true
  // unless told otherwise): only then do the run's writes take the lock.
  void SetReadFromOtherThreads(bool read) { readFromOtherThreads_ = read; }
  // Whether anything asks which tokens changed and what they hold (TakeChanges, LastChange,
  // LastOtherChange, CountsOf, Briefs: a view, a trace, the run's history); true unless told
  // otherwise. Without a watcher a write keeps only ChangeSerial, and those answers are not
  // kept up. Set before the run's first token.
  void SetChangesWatched(bool watched) { changesWatched_ = watched; }
  // Numbers of the tokens created or changed since the last call, ascending, each once; a view
  // redraws only these. Also true on the first call after ReleaseAll (see Released).
  std::vector<int> TakeChanges();
  // The same, in no particular order, under a lock of LockForReading or TryLockForReading that
  // the caller holds (and owns, unless it is the run's own thread).
  std::vector<int> TakeChanges(const std::unique_lock<std::mutex>& reading);
  // Rises with every change; equal values mean nothing changed in between.
  std::uint64_t ChangeSerial() const { return changeSerial_; }
  // The serial of the token's last change (its creation at first); the token must exist.
  std::uint64_t LastChange(int k) const { return lastChange_[static_cast<std::size_t>(k - 1)]; }
  // The serial of the token's last change of anything but its counts (creation, place, removal,
  // texts, any write through Edit); the token must exist.
  std::uint64_t LastOtherChange(int k) const { return briefs_[static_cast<std::size_t>(k - 1)].lastOtherChange; }
  // The token's counts, the same as its fields, kept side by side for all tokens: reading them
  // for many tokens touches far less memory than reading the tokens. The token must exist.
  const TokenCounts& CountsOf(int k) const { return briefs_[static_cast<std::size_t>(k - 1)].counts; }
  // For walking many tokens: the counts of CountsOf and the serial of LastOtherChange of each,
  // side by side, token k at k - 1.
  struct Brief {
    TokenCounts counts;
    std::uint64_t lastOtherChange = 0;
  };
  const Brief* Briefs() const { return briefs_.data(); }
  // True once ReleaseAll has run, until the next TakeChanges.
  bool Released() const { return released_; }

  static std::string NameOf(int tokenNumber);

 private:
  std::unique_lock<std::mutex> LockForWriting() {
    if (held_) {
      LetWaitingReaderIn();
      return std::unique_lock(mutex_, std::defer_lock);
    }
    return readFromOtherThreads_ ? std::unique_lock(mutex_) : std::unique_lock(mutex_, std::defer_lock);
  }
  // While the run holds the lock: a reader that waits for it gets it now, between two writes.
  void LetWaitingReaderIn() {
    if (readerWaiting_.load(std::memory_order_relaxed)) LetReaderIn();
  }
  void LetReaderIn();
  void TakeHold();
  void LetGoOfHold();
  void MarkChanged(int tokenNumber, bool countsOnly = false) {
    ++changeSerial_;
    if (!changesWatched_) return;
    lastChange_[static_cast<std::size_t>(tokenNumber - 1)] = changeSerial_;
    if (!countsOnly) briefs_[static_cast<std::size_t>(tokenNumber - 1)].lastOtherChange = changeSerial_;
    auto& flag = changedFlag_[static_cast<std::size_t>(tokenNumber - 1)];
    if (flag != 0) return;
    flag = 1;
    changed_.push_back(tokenNumber);
  }
  void Unindex(const TFishkaImage& token);
  void Index(const TFishkaImage& token);

  TokenStyle style_;
  const std::vector<int>* TokensAt(const TimageS* element) const;

  // The tokens in blocks: a token keeps its place while later ones are made, and making one
  // moves none.
  class Store {
   public:
    std::size_t size() const { return size_; }
    TFishkaImage& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const TFishkaImage& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    TFishkaImage& emplace_back() {
      // Default-initialised, not value-initialised: every field has its initialiser, and
      // zeroing a whole block first would cost as much as making its tokens.
      if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::unique_ptr<TFishkaImage[]>(new TFishkaImage[kBlock]));
      return (*this)[size_++];
    }
    void clear() {
      blocks_.clear();
      size_ = 0;
    }

   private:
    static constexpr std::size_t kBlock = 256;
    std::vector<std::unique_ptr<TFishkaImage[]>> blocks_;
    std::size_t size_ = 0;
  };
  Store tokens_;
  // By the element's index: the numbers of the visible tokens standing on it, ascending.
  std::vector<std::vector<int>> visibleAt_;
  std::vector<int> visibleNumbers_;
  int visibleCount_ = 0;
  std::vector<int> changed_;
  std::vector<std::uint8_t> changedFlag_;
  std::vector<std::uint64_t> lastChange_;       // per token
  std::vector<Brief> briefs_;                   // per token
  bool released_ = false;
  bool readFromOtherThreads_ = true;
  std::uint64_t changeSerial_ = 0;
  mutable std::mutex mutex_;
  bool changesWatched_ = true;
  bool held_ = false;  // the run's thread only: it holds mutex_ (Hold)
  std::atomic<std::thread::id> holder_{};  // the thread that holds mutex_ through Hold
  mutable std::atomic<bool> readerWaiting_{false};
};

}  // namespace kaldo
