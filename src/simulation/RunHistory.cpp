#include "simulation/RunHistory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "model/NetPictureRules.h"

namespace kaldo {

namespace {

using Byte = std::uint8_t;

// What a token's first byte says of the rest.
constexpr unsigned kPlaceIsElement = 1;  // NamePosicii as an element index, else as text
constexpr unsigned kCornerCentred = 2;   // the corner is the one centred on that element
constexpr unsigned kExitIsElement = 4;   // AdressExit as an element index, else as text

// Numbers in groups of 7 bits, low first; signed ones folded so that small negatives stay short.
Byte* PutNumber(Byte* out, std::uint64_t value) {
  for (; value >= 0x80; value >>= 7) *out++ = static_cast<Byte>(value | 0x80);
  *out++ = static_cast<Byte>(value);
  return out;
}

Byte* PutSigned(Byte* out, int value) {
  const std::uint32_t folded = (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
  return PutNumber(out, folded);
}

Byte* PutText(Byte* out, const std::string& text) {
  out = PutNumber(out, text.size());
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

std::uint64_t GetNumber(const Byte*& in) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const Byte byte = *in++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

int GetSigned(const Byte*& in) {
  const auto folded = static_cast<std::uint32_t>(GetNumber(in));
  return static_cast<int>((folded >> 1) ^ (0U - (folded & 1)));
}

std::string_view GetText(const Byte*& in) {
  const std::size_t length = GetNumber(in);
  const std::string_view text(reinterpret_cast<const char*>(in), length);
  in += length;
  return text;
}

// The most bytes a token can take in the stream.
std::size_t MostBytes(const TFishkaImage& t) {
  constexpr std::size_t kNumber = 10;
  std::size_t bytes = 12 * kNumber + t.NamePosicii.size() + t.AdressExit.size() + t.SizeFishka.size();
  for (const std::string& value : t.Atrib) bytes += kNumber + value.size();
  return bytes;
}

TaktSnapshot::Place CentredOn(const RunElement& e, int tokenSize) {
  return {0, e.Left + e.Width / 2 - tokenSize / 2, e.Top + e.Height / 2 - tokenSize / 2};
}

}  // namespace

// ---- a snapshot ----

// Reads the stream token by token from an anchor.
class TaktSnapshot::Reader {
 public:
  Reader(const TaktSnapshot& s, std::size_t offset, int previous)
      : s_(s), in_(s.stream_.get() + offset), end_(s.stream_.get() + s.streamSize_), number_(previous) {}

  bool AtEnd() const { return in_ >= end_; }

  // The next token; its texts only when `texts`.
  void Next(TokenFields& token, bool texts) {
    number_ += static_cast<int>(GetNumber(in_));
    const auto header = static_cast<unsigned>(GetNumber(in_));
    token.NomerCompon = number_;
    token.Zadergka = GetSigned(in_);
    token.Znashenie = GetSigned(in_);
    token.SumZader = GetSigned(in_);
    token.TaktProc = GetSigned(in_);
    const RunElement* place = nullptr;
    if (header & kPlaceIsElement) {
      place = &(*s_.names_)[GetNumber(in_)];
      token.NamePosicii = place->Name;
    } else {
      token.NamePosicii = GetText(in_);
    }
    if (place != nullptr && (header & kCornerCentred)) {
      const Place corner = CentredOn(*place, s_.tokenSize_);
      token.Left = corner.left;
      token.Top = corner.top;
    } else {
      token.Left = GetSigned(in_);
      token.Top = GetSigned(in_);
    }
    if (header & kExitIsElement) {
      token.AdressExit = (*s_.names_)[GetNumber(in_)].Name;
    } else {
      token.AdressExit = GetText(in_);
    }
    token.SizeFishka = GetText(in_);
    const std::size_t count = GetNumber(in_);
    token.Atrib.clear();
    for (std::size_t j = 0; j < count; ++j) {
      const std::string_view value = GetText(in_);
      if (texts) token.Atrib.push_back(value);
    }
  }

 private:
  const TaktSnapshot& s_;
  const Byte* in_;
  const Byte* end_;
  int number_;
};

std::vector<TaktSnapshot::Place> TaktSnapshot::Places() const {
  std::vector<Place> places;
  places.reserve(visibleCount_);
  Reader reader(*this, 0, 0);
  TokenFields token;
  while (!reader.AtEnd()) {
    reader.Next(token, false);
    places.push_back(Place{token.NomerCompon, token.Left, token.Top});
  }
  return places;
}

std::vector<TokenFields> TaktSnapshot::Tokens() const {
  std::vector<TokenFields> tokens;
  tokens.reserve(visibleCount_);
  Reader reader(*this, 0, 0);
  while (!reader.AtEnd()) reader.Next(tokens.emplace_back(), true);
  return tokens;
}

std::optional<TokenFields> TaktSnapshot::FindToken(int number) const {
  const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), number,
                                      [](int n, const Anchor& a) { return n < a.number; });
  if (after == anchors_.begin()) return std::nullopt;
  const Anchor& anchor = *std::prev(after);
  Reader reader(*this, anchor.offset, anchor.previous);
  TokenFields token;
  while (!reader.AtEnd()) {
    reader.Next(token, true);
    if (token.NomerCompon == number) return token;
    if (token.NomerCompon > number) break;
  }
  return std::nullopt;
}

int TaktSnapshot::CountAt(std::string_view elementName) const {
  int count = 0;
  Reader reader(*this, 0, 0);
  TokenFields token;
  while (!reader.AtEnd()) {
    reader.Next(token, false);
    count += token.NamePosicii == elementName;
  }
  return count;
}

std::size_t TaktSnapshot::Bytes() const {
  return sizeof(TaktSnapshot) + streamSize_ + anchors_.capacity() * sizeof(Anchor) +
         elements_.capacity() * sizeof(ElementRunFields);
}

// ---- the ring ----

RunHistory::RunHistory(const Net& net, HistoryLimits limits)
    : limits_(limits), elements_(std::make_shared<std::vector<RunElement>>()) {
  limits_.takts = std::max(limits_.takts, 0);
  for (const NetObject& object : net.NetList()) {
    TimageS* const* entry = std::get_if<TimageS*>(&object);
    if (entry == nullptr || !(*entry)->Visible) continue;
    const TimageS& e = **entry;
    elementIndex_.emplace(e.Name, elements_->size());
    elements_->push_back(RunElement{e.Name, e.Left, e.Top, e.Width, e.Height, ElementOnNetPicture(e)});
    sources_.push_back(&e);
  }
}

std::optional<std::size_t> RunHistory::ElementIndex(std::string_view name) const {
  const auto it = elementIndex_.find(std::string(name));
  if (it == elementIndex_.end()) return std::nullopt;
  return it->second;
}

int RunHistory::ElementOf(const std::string& name, int& cached) const {
  if (cached >= 0 && (*elements_)[static_cast<std::size_t>(cached)].Name == name) return cached;
  if (name.empty()) return cached = -1;
  const auto it = elementIndex_.find(name);
  return cached = it == elementIndex_.end() ? -1 : static_cast<int>(it->second);
}

void RunHistory::Encode(const TFishkaImage& t, int tokenSize) {
  Reserve(MostBytes(t));
  const auto number = static_cast<std::size_t>(t.NomerCompon);
  const int place = ElementOf(t.NamePosicii, placeCache_[number]);
  const int exit = ElementOf(t.AdressExit, exitCache_[number]);
  bool centred = false;
  if (place >= 0) {
    const TaktSnapshot::Place corner = CentredOn((*elements_)[static_cast<std::size_t>(place)], tokenSize);
    centred = corner.left == t.Left && corner.top == t.Top;
  }
  const unsigned header = (place >= 0 ? kPlaceIsElement : 0) | (centred ? kCornerCentred : 0) |
                          (exit >= 0 ? kExitIsElement : 0);
  Byte* out = scratch_.data() + scratchSize_;
  out = PutNumber(out, header);
  out = PutSigned(out, t.Zadergka);
  out = PutSigned(out, t.Znashenie);
  out = PutSigned(out, t.SumZader);
  out = PutSigned(out, t.TaktProc);
  out = place >= 0 ? PutNumber(out, static_cast<std::uint64_t>(place)) : PutText(out, t.NamePosicii);
  if (!centred) {
    out = PutSigned(out, t.Left);
    out = PutSigned(out, t.Top);
  }
  out = exit >= 0 ? PutNumber(out, static_cast<std::uint64_t>(exit)) : PutText(out, t.AdressExit);
  out = PutText(out, t.SizeFishka);
  out = PutNumber(out, t.Atrib.size());
  for (const std::string& value : t.Atrib) out = PutText(out, value);
  scratchSize_ = static_cast<std::size_t>(out - scratch_.data());
}

void RunHistory::Reserve(std::size_t bytes) {
  if (scratch_.size() < scratchSize_ + bytes) scratch_.resize(2 * (scratchSize_ + bytes));
}

std::shared_ptr<TaktSnapshot> RunHistory::Take(int takt, const TokenLayer& tokens, bool complete) {
  auto snapshot = std::make_shared<TaktSnapshot>();
  snapshot->takt_ = takt;
  snapshot->complete_ = complete;
  snapshot->tokenCount_ = tokens.TokenCount();
  snapshot->tokenSize_ = tokens.Style().size;
  snapshot->names_ = elements_;
  const auto count = static_cast<std::size_t>(tokens.TokenCount()) + 1;
  if (placeCache_.size() < count) {
    placeCache_.resize(count, -1);
    exitCache_.resize(count, -1);
    bodyOf_.resize(count);
  }
  // A token unchanged since the last snapshot has the same fields there: its bytes after its
  // number are copied from that snapshot's stream without reading the token.
  const TaktSnapshot* earlier = previous_.get();
  if (earlier != nullptr && (earlier->tokenSize_ != snapshot->tokenSize_ || tokens.TokenCount() < lastTokenCount_))
    earlier = nullptr;

  // Tokens are only ever hidden, never shown again, and new ones take numbers above every
  // earlier one: the visible tokens now are those visible at the last snapshot still visible,
  // then the new ones. Walking these is far cheaper than walking every token the run has made.
  scratchSize_ = 0;
  lastNumber_ = 0;
  nextVisible_.clear();
  auto add = [&](int number, bool wasVisible) {
    const bool unchanged = wasVisible && earlier != nullptr && tokens.LastChange(number) <= recordedSerial_;
    const TFishkaImage* t = nullptr;
    if (!unchanged) {
      t = tokens.Token(number);
      if (t == nullptr || !t->Visible) return;
    }
    if (nextVisible_.size() % TaktSnapshot::kAnchorEvery == 0)
      snapshot->anchors_.push_back(TaktSnapshot::Anchor{number, lastNumber_, scratchSize_});
    Reserve(10);
    scratchSize_ = static_cast<std::size_t>(
        PutNumber(scratch_.data() + scratchSize_, static_cast<std::uint64_t>(number - lastNumber_)) - scratch_.data());
    Body& body = bodyOf_[static_cast<std::size_t>(number)];
    const std::size_t start = scratchSize_;
    if (unchanged) {
      Reserve(body.length);
      std::memcpy(scratch_.data() + scratchSize_, earlier->stream_.get() + body.offset, body.length);
      scratchSize_ += body.length;
    } else {
      Encode(*t, snapshot->tokenSize_);
    }
    body.offset = start;
    body.length = static_cast<std::uint32_t>(scratchSize_ - start);
    lastNumber_ = number;
    nextVisible_.push_back(number);
  };
  for (const int number : lastVisible_) add(number, number <= tokens.TokenCount());
  for (int number = lastTokenCount_ + 1; number <= tokens.TokenCount(); ++number) add(number, false);
  lastVisible_.swap(nextVisible_);
  lastTokenCount_ = tokens.TokenCount();
  recordedSerial_ = tokens.ChangeSerial();

  snapshot->visibleCount_ = lastVisible_.size();
  snapshot->stream_.reset(new Byte[std::max<std::size_t>(scratchSize_, 1)]);
  if (scratchSize_ > 0) std::memcpy(snapshot->stream_.get(), scratch_.data(), scratchSize_);
  snapshot->streamSize_ = scratchSize_;
  snapshot->elements_.reserve(sources_.size());
  for (const TimageS* e : sources_)
    snapshot->elements_.push_back(ElementRunFields{e->KolFishek, e->Tag, e->TaktProc, e->Parametr, e->IndexMain});
  previous_ = snapshot;
  return snapshot;
}

void RunHistory::Record(int takt, const TokenLayer& tokens, bool complete) {
  std::shared_ptr<const TaktSnapshot> snapshot = Take(takt, tokens, complete);
  // Snapshots let go are released outside the lock: a reader never waits for that.
  std::vector<std::shared_ptr<const TaktSnapshot>> released;
  {
    std::lock_guard lock(mutex_);
    // A takt recorded again replaces the earlier record.
    while (!ring_.empty() && ring_.back()->Takt() >= takt) {
      bytes_ -= ring_.back()->Bytes();
      released.push_back(std::move(ring_.back()));
      ring_.pop_back();
    }
    ring_.push_back(snapshot);
    bytes_ += snapshot->Bytes();
    const std::size_t mostKept = static_cast<std::size_t>(limits_.takts) + 1;
    while (ring_.size() > 1 && (ring_.size() > mostKept || bytes_ > limits_.bytes)) {
      bytes_ -= ring_.front()->Bytes();
      released.push_back(std::move(ring_.front()));
      ring_.pop_front();
    }
  }
}

std::shared_ptr<const TaktSnapshot> RunHistory::Latest() const {
  std::lock_guard lock(mutex_);
  return ring_.empty() ? nullptr : ring_.back();
}

std::shared_ptr<const TaktSnapshot> RunHistory::At(int takt) const {
  std::lock_guard lock(mutex_);
  const auto it = std::lower_bound(ring_.begin(), ring_.end(), takt,
                                   [](const auto& s, int t) { return s->Takt() < t; });
  if (it == ring_.end() || (*it)->Takt() != takt) return nullptr;
  return *it;
}

int RunHistory::OldestTakt() const {
  std::lock_guard lock(mutex_);
  return ring_.empty() ? -1 : ring_.front()->Takt();
}

std::size_t RunHistory::Count() const {
  std::lock_guard lock(mutex_);
  return ring_.size();
}

std::size_t RunHistory::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace kaldo
