/*
 * Creates, moves and hides the tokens of a run and answers which tokens stand on an element. Each
 * write takes the lock, changes the token, keeps the per-element lists and the visible count in
 * step through Index and Unindex, and ends in MarkChanged, which feeds TakeChanges. The occupancy
 * queries read only those lists and counts. The locking half lets the run keep the mutex over many
 * writes: a reader raises readerWaiting_, and the next write hands the mutex over before taking it
 * back.
 */
#include "simulation/TokenLayer.h"

#include <algorithm>
#include <charconv>

#include "model/ModelQueries.h"

namespace kaldo {

TPoint QueueCounterPlace(const TimageS& element, int tokenSize) {
  // With Left 100, Width 40 and a token size of 15, x is 100 + 40 - 7 + 4 = 137, since the half
  // size is cut to a whole number.
  return {element.Left + element.Width - tokenSize / 2 + 4,
          element.Top + element.Height - tokenSize / 2 + 4};
}

TPoint TokenPlaceOn(const TimageS& element, int tokenSize) {
  // The two halves are cut separately: Width 40 and size 15 give 20 - 7 = 13, where halving the
  // difference would give 12.
  return {element.Left + element.Width / 2 - tokenSize / 2,
          element.Top + element.Height / 2 - tokenSize / 2};
}

TokenLayer::TokenLayer(TokenStyle style) : style_(style) {}

std::string TokenLayer::NameOf(int tokenNumber) {
  return std::string(kTokenNamePrefix) + std::to_string(tokenNumber);
}

int TokenLayer::CreateToken(int x, int y, const TimageS& element) {
  auto lock = LockForWriting();
  TFishkaImage& token = tokens_.emplace_back();
  // emplace_back has already raised the count, so the first token gets number 1 while lying at
  // index 0; hence the number - 1 in every lookup.
  token.NomerCompon = TokenCount();
  char name[32];
  kTokenNamePrefix.copy(name, kTokenNamePrefix.size());
  const char* end = std::to_chars(name + kTokenNamePrefix.size(), name + sizeof name, token.NomerCompon).ptr;
  token.Name = std::string(name, static_cast<std::size_t>(end - name));
  token.Tag = token.NomerCompon;
  token.NamePosicii = element.Name;
  token.ElementIndex = static_cast<std::uint32_t>(element.ElementIndex);
  token.Zadergka = 0;
  token.Znashenie = 0;
  token.SumZader = 0;
  token.TaktProc = 0;
  token.ColorBrush = style_.brush;
  token.ColorLinia = style_.linia;
  token.Left = x - style_.size / 2;
  token.Top = y - style_.size / 2;
  token.Visible = true;
  // The per-token lists must grow before MarkChanged, which writes to them at number - 1.
  changedFlag_.push_back(0);
  lastChange_.push_back(0);
  briefs_.push_back(Brief{TokenCounts{token.Zadergka, token.Znashenie, token.SumZader, token.TaktProc}, 0});
  visibleNumbers_.push_back(TokenCount());
  Index(token);
  MarkChanged(TokenCount());
  return TokenCount();
}

int TokenLayer::FindToken(std::string_view tokenName) const {
  // Names are "Fishka" + the decimal number, unique within a run, so the number decides.
  if (tokenName.substr(0, kTokenNamePrefix.size()) != kTokenNamePrefix) return 0;
  const std::string_view digits = tokenName.substr(kTokenNamePrefix.size());
  int number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole rest of the name must be digits that fit an int: "Fishka12a" stops early and an
  // overflowing number sets ec, and both give 0.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  if (number < 1 || number > TokenCount()) return 0;
  // Comparing the full name turns away other spellings of a number: "Fishka007" parses to 7, but
  // that token is called "Fishka7".
  return tokens_[static_cast<std::size_t>(number - 1)].Name == tokenName ? number : 0;
}

void TokenLayer::PlaceToken(const TimageS* element, int tokenNumber) {
  if (element == nullptr || !element->Visible) return;
  const TFishkaImage* token = Token(tokenNumber);
  if (token == nullptr || !token->Visible) return;
  auto lock = LockForWriting();
  TFishkaImage& t = tokens_[static_cast<std::size_t>(tokenNumber - 1)];
  // Must come before ElementIndex changes, because Unindex finds the list to take the number from
  // by the old index.
  Unindex(t);
  const TPoint place = TokenPlaceOn(*element, style_.size);
  t.Left = place.x;
  t.Top = place.y;
  t.NamePosicii = element->Name;
  t.ElementIndex = static_cast<std::uint32_t>(element->ElementIndex);
  Index(t);
  MarkChanged(tokenNumber);
}

void TokenLayer::HideToken(int tokenNumber) {
  const TFishkaImage* token = Token(tokenNumber);
  if (token == nullptr || !token->Visible) return;
  auto lock = LockForWriting();
  TFishkaImage& t = tokens_[static_cast<std::size_t>(tokenNumber - 1)];
  // Unindex does nothing for a hidden token, so Visible is cleared only afterwards; otherwise the
  // number would stay in the element's list and visibleCount_ would be one too high.
  Unindex(t);
  t.Visible = false;
  MarkChanged(tokenNumber);
}


const std::vector<int>* TokenLayer::TokensAt(const TimageS* element) const {
  // The lists grow only as far as the highest element index that has held a token, so an index
  // beyond them means no tokens.
  if (element == nullptr || element->ElementIndex >= visibleAt_.size()) return nullptr;
  return &visibleAt_[element->ElementIndex];
}

int TokenLayer::LastTokenAt(const TimageS* element) const {
  const std::vector<int>* at = TokensAt(element);
  return at == nullptr || at->empty() ? 0 : at->back();
}

int TokenLayer::ReadyTokenNumberAt(const TimageS* element) const {
  const std::vector<int>* at = TokensAt(element);
  if (at == nullptr) return 0;
  for (int number : *at) {
    // The list is ascending, so the first match is the lowest number.
    if (tokens_[static_cast<std::size_t>(number - 1)].Zadergka <= 0) return number;
  }
  return 0;
}

int TokenLayer::CountAt(const TimageS& element) const {
  const std::vector<int>* at = TokensAt(&element);
  return at == nullptr ? 0 : static_cast<int>(at->size());
}

bool TokenLayer::IsOccupied(const TimageS& element, int takt) const {
  if (TokenCount() > 0 && element.TaktProc == takt) return true;
  return IsOccupiedByTokens(element);
}

bool TokenLayer::IsOccupiedByTokens(const TimageS& element) const {
  const char kind = KindLetter(element.Name);
  if (kind != kKindOval && CountAt(element) > 0) return true;
  return kind == kKindPerexod && visibleCount_ > 0;
}

std::unique_lock<std::mutex> TokenLayer::LockForReading() const {
  // A std::mutex must not be locked twice by one thread, so the holding thread gets a lock object
  // that owns nothing.
  if (holder_.load() == std::this_thread::get_id()) return std::unique_lock(mutex_, std::defer_lock);
  readerWaiting_.store(true);
  std::unique_lock lock(mutex_);
  readerWaiting_.store(false);
  return lock;
}

std::unique_lock<std::mutex> TokenLayer::TryLockForReading(std::chrono::microseconds wait) const {
  if (holder_.load() == std::this_thread::get_id()) return std::unique_lock(mutex_, std::defer_lock);
  // Tries rather than a timed wait: the run lets a waiting reader in within one write.
  readerWaiting_.store(true);
  // One attempt is made even when the wait is zero.
  std::unique_lock lock(mutex_, std::try_to_lock);
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!lock.owns_lock() && std::chrono::steady_clock::now() < end) {
    std::this_thread::yield();
    lock.try_lock();
  }
  // Cleared on failure too: LetReaderIn spins until the flag falls, so a flag left up would stall
  // the run.
  readerWaiting_.store(false);
  return lock;
}

void TokenLayer::TakeHold() {
  mutex_.lock();
  held_ = true;
  holder_.store(std::this_thread::get_id());
}

void TokenLayer::LetGoOfHold() {
  // Cleared before the unlock: while holder_ names this thread, its LockForReading hands back a
  // lock that owns nothing.
  holder_.store(std::thread::id());
  held_ = false;
  mutex_.unlock();
}

void TokenLayer::LetReaderIn() {
  LetGoOfHold();
  // The reader clears its flag once it has the lock (or gave up waiting); taking the lock again
  // before that would most likely win it back at once.
  while (readerWaiting_.load()) std::this_thread::yield();
  TakeHold();
}

TokenLayer::Hold::Hold(TokenLayer& layer) {
  // A nested Hold leaves layer_ null, so its destructor does not release the outer one's lock.
  if (!layer.readFromOtherThreads_ || layer.held_) return;
  layer.TakeHold();
  layer_ = &layer;
}

TokenLayer::Hold::~Hold() {
  if (layer_ != nullptr) layer_->LetGoOfHold();
}

TokenLayer::Unheld::Unheld(TokenLayer& layer) {
  if (layer.holder_.load() != std::this_thread::get_id()) return;  // held_ is the holder's to read
  layer.LetGoOfHold();
  layer_ = &layer;
}

TokenLayer::Unheld::~Unheld() {
  if (layer_ != nullptr) layer_->TakeHold();
}

void TokenLayer::ReleaseAll() {
  // Locks the mutex directly, unlike the other writes, so the calling thread must not have a Hold
  // in force here.
  std::unique_lock lock(mutex_);
  tokens_.clear();
  visibleAt_.clear();
  visibleNumbers_.clear();
  visibleCount_ = 0;
  changed_.clear();
  changedFlag_.clear();
  lastChange_.clear();
  briefs_.clear();
  released_ = true;
  // The serial is raised, not reset, so a view comparing serials notices the release.
  ++changeSerial_;
}

std::vector<int> TokenLayer::TakeChanges() {
  std::vector<int> result;
  {
    auto lock = LockForReading();
    result = TakeChanges(lock);
  }
  // Sorted outside the lock: the run goes on meanwhile.
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<int> TokenLayer::TakeChanges(const std::unique_lock<std::mutex>& /*reading*/) {
  // Copied, not swapped: the run's list keeps its room, so that it does not grow again from
  // nothing (with the page faults of new memory) after every reading.
  std::vector<int> result(changed_.begin(), changed_.end());
  changed_.clear();
  // MarkChanged skips a token whose flag is set, so a flag left at 1 would keep that token out of
  // all later lists.
  for (int number : result) changedFlag_[static_cast<std::size_t>(number - 1)] = 0;
  released_ = false;
  return result;
}


void TokenLayer::ForgetRemoved() {
  // Hiding lowers visibleCount_ but leaves the number listed: 10 numbers against a count of 8
  // means two to drop. Dropping shifts positions, so this must not run during a walk by index.
  if (visibleNumbers_.size() == static_cast<std::size_t>(visibleCount_)) return;  // none removed since
  std::erase_if(visibleNumbers_, [this](int number) { return !tokens_[static_cast<std::size_t>(number - 1)].Visible; });
}

// A token that moves or leaves takes its number out of its element's list; the lists are short
// but for queues, whose tokens mostly leave from the front in number order.
void TokenLayer::Unindex(const TFishkaImage& token) {
  if (!token.Visible) return;
  std::vector<int>& at = visibleAt_[token.ElementIndex];
  if (!at.empty() && at.back() == token.NomerCompon) {
    at.pop_back();
  } else {
    const auto place = std::lower_bound(at.begin(), at.end(), token.NomerCompon);
    if (place != at.end() && *place == token.NomerCompon) at.erase(place);
  }
  --visibleCount_;
}

void TokenLayer::Index(const TFishkaImage& token) {
  if (!token.Visible) return;
  // Growing can move the inner lists, so a pointer from TokensAt must not be kept across this.
  if (token.ElementIndex >= visibleAt_.size()) visibleAt_.resize(token.ElementIndex + 1);
  std::vector<int>& at = visibleAt_[token.ElementIndex];
  if (at.empty() || at.back() < token.NomerCompon) {
    at.push_back(token.NomerCompon);  // the latest token, as new ones are
  } else {
    // Keeps the order that LastTokenAt, ReadyTokenNumberAt and Unindex's binary search rely on:
    // token 3 arriving at 5, 8 gives 3, 5, 8.
    at.insert(std::upper_bound(at.begin(), at.end(), token.NomerCompon), token.NomerCompon);
  }
  ++visibleCount_;
}

}  // namespace kaldo
