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

// What a record of a snapshot of changes says after the token's number: which counts changed
// (each change follows, as the difference), or that the whole body follows, or that the token
// was removed.
constexpr unsigned kChangedZadergka = 1;
constexpr unsigned kChangedZnashenie = 2;
constexpr unsigned kChangedSumZader = 4;
constexpr unsigned kChangedTaktProc = 8;
constexpr unsigned kChangedBody = 16;
constexpr unsigned kChangedRemoved = 32;
// The counts changed as in the counts record before, whose differences are not written again.
// The first counts record after an anchor never says so, so that reading may start there.
constexpr unsigned kChangedAsBefore = 64;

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

// Differences of counts wrap around, so that any two ints have one and adding it back is exact.
std::uint32_t Difference(int now, int before) {
  return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(before);
}

int Added(int value, std::uint32_t difference) {
  return static_cast<int>(static_cast<std::uint32_t>(value) + difference);
}

// Reads the counts records of a stream of changes in order, from its start or an anchor.
class CountsReader {
 public:
  // The differences of the record `header` begins, added to `counts`.
  const Byte* Add(const Byte* in, unsigned header, std::uint32_t counts[4]) {
    if ((header & kChangedAsBefore) == 0) {
      for (int i = 0; i < 4; ++i)
        differences_[i] = header & (1U << i) ? static_cast<std::uint32_t>(GetSigned(in)) : 0;
    }
    for (int i = 0; i < 4; ++i) counts[i] += differences_[i];
    return in;
  }

 private:
  std::uint32_t differences_[4] = {};
};

void ApplyCounts(TokenFields& token, const std::uint32_t counts[4]) {
  token.Zadergka = Added(token.Zadergka, counts[0]);
  token.Znashenie = Added(token.Znashenie, counts[1]);
  token.SumZader = Added(token.SumZader, counts[2]);
  token.TaktProc = Added(token.TaktProc, counts[3]);
}

TaktSnapshot::Place CentredOn(const RunElement& e, int tokenSize) {
  return {0, e.Left + e.Width / 2 - tokenSize / 2, e.Top + e.Height / 2 - tokenSize / 2};
}

}  // namespace

// ---- a snapshot ----

const Byte* TaktSnapshot::ReadBody(const Byte* in, TokenFields& token, bool texts) const {
  const auto header = static_cast<unsigned>(GetNumber(in));
  token.Zadergka = GetSigned(in);
  token.Znashenie = GetSigned(in);
  token.SumZader = GetSigned(in);
  token.TaktProc = GetSigned(in);
  const RunElement* place = nullptr;
  if (header & kPlaceIsElement) {
    place = &(*names_)[GetNumber(in)];
    token.NamePosicii = place->Name;
  } else {
    token.NamePosicii = GetText(in);
  }
  if (place != nullptr && (header & kCornerCentred)) {
    const Place corner = CentredOn(*place, tokenSize_);
    token.Left = corner.left;
    token.Top = corner.top;
  } else {
    token.Left = GetSigned(in);
    token.Top = GetSigned(in);
  }
  if (header & kExitIsElement) {
    token.AdressExit = (*names_)[GetNumber(in)].Name;
  } else {
    token.AdressExit = GetText(in);
  }
  token.SizeFishka = GetText(in);
  const std::size_t count = GetNumber(in);
  token.Atrib.clear();
  for (std::size_t j = 0; j < count; ++j) {
    const std::string_view value = GetText(in);
    if (texts) token.Atrib.push_back(value);
  }
  return in;
}

// Reads a whole snapshot's stream token by token from an anchor.
class TaktSnapshot::Reader {
 public:
  Reader(const TaktSnapshot& s, std::size_t offset, int previous)
      : s_(s), in_(s.stream_.get() + offset), end_(s.stream_.get() + s.streamSize_), number_(previous) {}

  bool AtEnd() const { return in_ >= end_; }

  // The next token; its texts only when `texts`.
  void Next(TokenFields& token, bool texts) {
    number_ += static_cast<int>(GetNumber(in_));
    token.NomerCompon = number_;
    in_ = s_.ReadBody(in_, token, texts);
  }

 private:
  const TaktSnapshot& s_;
  const Byte* in_;
  const Byte* end_;
  int number_;
};

std::vector<TokenFields> TaktSnapshot::AllTokens(bool texts) const {
  std::vector<TokenFields> tokens;
  if (Whole()) {
    tokens.reserve(visibleCount_);
    Reader reader(*this, 0, 0);
    while (!reader.AtEnd()) reader.Next(tokens.emplace_back(), texts);
    return tokens;
  }
  // The last whole snapshot, then each snapshot of changes after it, merged in number order.
  std::vector<const TaktSnapshot*> chain;
  for (const TaktSnapshot* s = this; s != nullptr; s = s->base_.get()) chain.push_back(s);
  tokens = chain.back()->AllTokens(texts);
  std::vector<TokenFields> next;
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
    const TaktSnapshot& changes = **it;
    next.clear();
    next.reserve(changes.visibleCount_);
    std::size_t i = 0;
    const Byte* in = changes.stream_.get();
    const Byte* const end = in + changes.streamSize_;
    int number = 0;
    CountsReader reader;
    while (in < end) {
      number += static_cast<int>(GetNumber(in));
      const auto header = static_cast<unsigned>(GetNumber(in));
      while (i < tokens.size() && tokens[i].NomerCompon < number) next.push_back(std::move(tokens[i++]));
      const bool held = i < tokens.size() && tokens[i].NomerCompon == number;
      if (header & kChangedRemoved) {
        i += held;
      } else if (header & kChangedBody) {
        TokenFields& token = next.emplace_back();
        token.NomerCompon = number;
        in = changes.ReadBody(in, token, texts);
        i += held;
      } else if (held) {
        std::uint32_t counts[4] = {};
        in = reader.Add(in, header, counts);
        ApplyCounts(tokens[i], counts);
        next.push_back(std::move(tokens[i++]));
      } else {
        throw std::logic_error("a snapshot's changes name a token its takt before did not hold");
      }
    }
    while (i < tokens.size()) next.push_back(std::move(tokens[i++]));
    tokens.swap(next);
  }
  return tokens;
}

std::vector<TaktSnapshot::Place> TaktSnapshot::Places() const {
  std::vector<Place> places;
  places.reserve(visibleCount_);
  if (Whole()) {
    Reader reader(*this, 0, 0);
    TokenFields token;
    while (!reader.AtEnd()) {
      reader.Next(token, false);
      places.push_back(Place{token.NomerCompon, token.Left, token.Top});
    }
  } else {
    for (const TokenFields& token : AllTokens(false)) places.push_back(Place{token.NomerCompon, token.Left, token.Top});
  }
  return places;
}

std::vector<TokenFields> TaktSnapshot::Tokens() const { return AllTokens(true); }

std::optional<TokenFields> TaktSnapshot::FindInWhole(int number) const {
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

TaktSnapshot::Record TaktSnapshot::FindRecord(int number, TokenFields& token, std::uint32_t counts[4]) const {
  const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), number,
                                      [](int n, const Anchor& a) { return n < a.number; });
  if (after == anchors_.begin()) return Record::None;
  const Anchor& anchor = *std::prev(after);
  const Byte* in = stream_.get() + anchor.offset;
  const Byte* const end = stream_.get() + streamSize_;
  int at = anchor.previous;
  CountsReader reader;
  while (in < end) {
    at += static_cast<int>(GetNumber(in));
    if (at > number) break;
    const auto header = static_cast<unsigned>(GetNumber(in));
    if (header & kChangedRemoved) {
      if (at == number) return Record::Removed;
    } else if (header & kChangedBody) {
      in = ReadBody(in, token, at == number);
      if (at == number) {
        token.NomerCompon = number;
        return Record::Body;
      }
    } else {
      std::uint32_t ignored[4] = {};
      in = reader.Add(in, header, at == number ? counts : ignored);
      if (at == number) return Record::Counts;
    }
  }
  return Record::None;
}

std::optional<TokenFields> TaktSnapshot::FindToken(int number) const {
  // Back from this snapshot to the last whole one, adding up the changes of the counts, until a
  // snapshot says what the token was.
  std::uint32_t counts[4] = {};
  for (const TaktSnapshot* s = this; s != nullptr; s = s->base_.get()) {
    std::optional<TokenFields> token;
    if (s->Whole()) {
      token = s->FindInWhole(number);
    } else {
      token.emplace();
      const Record record = s->FindRecord(number, *token, counts);
      if (record == Record::Removed) return std::nullopt;
      if (record != Record::Body) continue;
    }
    if (token) ApplyCounts(*token, counts);
    return token;
  }
  return std::nullopt;
}

int TaktSnapshot::CountAt(std::string_view elementName) const {
  int count = 0;
  if (Whole()) {
    Reader reader(*this, 0, 0);
    TokenFields token;
    while (!reader.AtEnd()) {
      reader.Next(token, false);
      count += token.NamePosicii == elementName;
    }
  } else {
    for (const TokenFields& token : AllTokens(false)) count += token.NamePosicii == elementName;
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
  counts_[number] = TokenCounts{t.Zadergka, t.Znashenie, t.SumZader, t.TaktProc};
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

// Room for a record's number and what changed of its counts.
constexpr std::size_t kMostRecordBytes = 10 + 1 + 4 * 5;

void RunHistory::PutRecordNumber(TaktSnapshot& snapshot, int number, std::size_t& records) {
  if (records++ % TaktSnapshot::kAnchorEvery == 0) {
    snapshot.anchors_.push_back(TaktSnapshot::Anchor{number, lastNumber_, scratchSize_});
    countsBefore_ = 0;
  }
  Reserve(kMostRecordBytes);
  scratchSize_ = static_cast<std::size_t>(
      PutNumber(scratch_.data() + scratchSize_, static_cast<std::uint64_t>(number - lastNumber_)) - scratch_.data());
  lastNumber_ = number;
}

void RunHistory::TakeWhole(TaktSnapshot& snapshot, const TokenLayer& tokens) {
  // A token unchanged since the last whole snapshot has the same fields there: its bytes after
  // its number are copied from that snapshot's stream without reading the token.
  const TaktSnapshot* earlier = lastWhole_.get();
  if (earlier != nullptr && (earlier->tokenSize_ != snapshot.tokenSize_ || tokens.TokenCount() < lastTokenCount_))
    earlier = nullptr;
  // One whose counts alone changed gets the new counts in front of the rest of its bytes there.
  std::size_t records = 0;
  auto add = [&](int number, bool wasVisible) {
    const bool kept = wasVisible && earlier != nullptr && tokens.LastOtherChange(number) <= wholeSerial_;
    const bool unchanged = kept && tokens.LastChange(number) <= wholeSerial_;
    const TFishkaImage* t = nullptr;
    if (!kept) {
      t = tokens.Token(number);
      if (t == nullptr || !t->Visible) return;
    }
    PutRecordNumber(snapshot, number, records);
    Body& body = bodyOf_[static_cast<std::size_t>(number)];
    const std::size_t start = scratchSize_;
    const Byte* const was = kept ? earlier->stream_.get() + body.offset : nullptr;
    if (unchanged) {
      Reserve(body.length);
      std::memcpy(scratch_.data() + scratchSize_, was, body.length);
      scratchSize_ += body.length;
    } else if (kept) {
      // The body's header byte, its four counts, then the rest.
      const Byte* rest = was + 1;
      for (int i = 0; i < 4; ++i) GetNumber(rest);
      const auto restLength = static_cast<std::size_t>(was + body.length - rest);
      Reserve(1 + 4 * 5 + restLength);
      const TokenCounts& now = tokens.CountsOf(number);
      Byte* out = scratch_.data() + scratchSize_;
      *out++ = *was;
      out = PutSigned(out, now.Zadergka);
      out = PutSigned(out, now.Znashenie);
      out = PutSigned(out, now.SumZader);
      out = PutSigned(out, now.TaktProc);
      std::memcpy(out, rest, restLength);
      scratchSize_ = static_cast<std::size_t>(out + restLength - scratch_.data());
      counts_[static_cast<std::size_t>(number)] = now;
    } else {
      Encode(*t, snapshot.tokenSize_);
    }
    body.offset = start;
    body.length = static_cast<std::uint32_t>(scratchSize_ - start);
    nextVisible_.push_back(number);
  };
  for (const int number : lastVisible_) add(number, number <= tokens.TokenCount());
  for (int number = lastTokenCount_ + 1; number <= tokens.TokenCount(); ++number) add(number, false);
}

void RunHistory::TakeChanges(TaktSnapshot& snapshot, const TokenLayer& tokens) {
  std::size_t records = 0;
  auto putBody = [&](int number, const TFishkaImage& t) {
    PutRecordNumber(snapshot, number, records);
    scratch_[scratchSize_++] = kChangedBody;
    Encode(t, snapshot.tokenSize_);
  };
  // Most tokens changed their counts alone; they are recorded from the counts the layer keeps
  // side by side, into room reserved for all of them, without reading the tokens. What the loop
  // writes and reads most is held in locals (the stream's bytes may alias any member).
  const TokenLayer::Brief* const briefs = tokens.Briefs();
  TokenCounts* const recorded = counts_.data();
  const std::uint64_t serial = recordedSerial_;
  const std::size_t room = lastVisible_.size() * kMostRecordBytes;
  Reserve(room);
  nextVisible_.resize(lastVisible_.size());
  int* const visible = nextVisible_.data();
  std::size_t kept = 0;
  Byte* out = scratch_.data() + scratchSize_;
  int last = lastNumber_;
  unsigned before = countsBefore_;
  std::uint32_t beforeDifferences[4] = {differencesBefore_[0], differencesBefore_[1], differencesBefore_[2],
                                        differencesBefore_[3]};
  for (const int number : lastVisible_) {
    // An unchanged token has the counts recorded: it is passed over below like any other.
    const auto k = static_cast<std::size_t>(number - 1);
    if (briefs[k].lastOtherChange > serial) {
      scratchSize_ = static_cast<std::size_t>(out - scratch_.data());
      lastNumber_ = last;
      countsBefore_ = before;
      const TFishkaImage& t = *tokens.Token(number);
      if (t.Visible) {
        putBody(number, t);
        visible[kept++] = number;
      } else {
        PutRecordNumber(snapshot, number, records);
        scratch_[scratchSize_++] = kChangedRemoved;
      }
      Reserve(room);
      out = scratch_.data() + scratchSize_;
      last = lastNumber_;
      before = countsBefore_;
      continue;
    }
    const TokenCounts& t = briefs[k].counts;
    TokenCounts& was = recorded[k + 1];
    visible[kept++] = number;
    const unsigned header = (t.Zadergka != was.Zadergka ? kChangedZadergka : 0) |
                            (t.Znashenie != was.Znashenie ? kChangedZnashenie : 0) |
                            (t.SumZader != was.SumZader ? kChangedSumZader : 0) |
                            (t.TaktProc != was.TaktProc ? kChangedTaktProc : 0);
    if (header == 0) continue;  // written back to what it was
    if (records++ % TaktSnapshot::kAnchorEvery == 0) {
      snapshot.anchors_.push_back(TaktSnapshot::Anchor{number, last, static_cast<std::size_t>(out - scratch_.data())});
      before = 0;
    }
    out = PutNumber(out, static_cast<std::uint64_t>(number - last));
    last = number;
    // In a takt where every waiting token counts one more turn, the records repeat each other.
    const std::uint32_t differences[4] = {Difference(t.Zadergka, was.Zadergka), Difference(t.Znashenie, was.Znashenie),
                                          Difference(t.SumZader, was.SumZader), Difference(t.TaktProc, was.TaktProc)};
    if (header == before && differences[0] == beforeDifferences[0] && differences[1] == beforeDifferences[1] &&
        differences[2] == beforeDifferences[2] && differences[3] == beforeDifferences[3]) {
      *out++ = static_cast<Byte>(header | kChangedAsBefore);
    } else {
      *out++ = static_cast<Byte>(header);
      for (unsigned i = 0; i < 4; ++i) {
        if (header & (1U << i)) out = PutSigned(out, static_cast<int>(differences[i]));
        beforeDifferences[i] = differences[i];
      }
      before = header;
    }
    was = t;
  }
  scratchSize_ = static_cast<std::size_t>(out - scratch_.data());
  lastNumber_ = last;
  countsBefore_ = before;
  for (int i = 0; i < 4; ++i) differencesBefore_[i] = beforeDifferences[i];
  nextVisible_.resize(kept);
  for (int number = lastTokenCount_ + 1; number <= tokens.TokenCount(); ++number) {
    const TFishkaImage& t = *tokens.Token(number);
    if (t.Visible) {
      putBody(number, t);
      nextVisible_.push_back(number);
    }
  }
}

std::shared_ptr<TaktSnapshot> RunHistory::Take(int takt, const TokenLayer& tokens, bool complete, bool whole) {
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
    counts_.resize(count);
  }
  // Changes are recorded against the snapshot before; a whole one is due every so often, and
  // after the tokens were released or their size changed.
  whole = whole || previous_ == nullptr || sinceWhole_ + 1 >= kWholeEvery ||
          changesSinceWhole_ > kChangesPerWhole * lastWhole_->streamSize_ ||
          previous_->tokenSize_ != snapshot->tokenSize_ || tokens.TokenCount() < lastTokenCount_;

  // Tokens are only ever hidden, never shown again, and new ones take numbers above every
  // earlier one: the visible tokens now are those visible at the last snapshot still visible,
  // then the new ones. Walking these is far cheaper than walking every token the run has made.
  scratchSize_ = 0;
  lastNumber_ = 0;
  nextVisible_.clear();
  if (whole) {
    TakeWhole(*snapshot, tokens);
  } else {
    TakeChanges(*snapshot, tokens);
    snapshot->base_ = previous_;
  }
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
  if (whole) {
    lastWhole_ = snapshot;
    wholeSerial_ = recordedSerial_;
    sinceWhole_ = 0;
    changesSinceWhole_ = 0;
  } else {
    ++sinceWhole_;
    changesSinceWhole_ += scratchSize_;
  }
  return snapshot;
}

void RunHistory::DropFront(std::size_t count, std::vector<std::shared_ptr<const TaktSnapshot>>& released) {
  for (std::size_t i = 0; i < count; ++i) {
    bytes_ -= ring_.front()->Bytes();
    released.push_back(std::move(ring_.front()));
    ring_.pop_front();
  }
  hidden_ = hidden_ > count ? hidden_ - count : 0;
}

void RunHistory::DropUnneeded(std::vector<std::shared_ptr<const TaktSnapshot>>& released) {
  // The first takt shown needs the last whole snapshot at or before it and the changes since.
  std::size_t base = hidden_;
  while (base > 0 && !ring_[base]->Whole()) --base;
  DropFront(base, released);
}

void RunHistory::Record(int takt, const TokenLayer& tokens, bool complete) {
  // A takt recorded again replaces the earlier record, so the new one must not be made of
  // changes against it.
  const bool again = lastTakt_ >= takt;
  std::shared_ptr<const TaktSnapshot> snapshot = Take(takt, tokens, complete, again || overCap_);
  lastTakt_ = takt;
  // Snapshots let go are released outside the lock: a reader never waits for that.
  std::vector<std::shared_ptr<const TaktSnapshot>> released;
  {
    std::lock_guard lock(mutex_);
    while (!ring_.empty() && ring_.back()->Takt() >= takt) {
      bytes_ -= ring_.back()->Bytes();
      released.push_back(std::move(ring_.back()));
      ring_.pop_back();
    }
    hidden_ = std::min(hidden_, ring_.size());
    ring_.push_back(snapshot);
    bytes_ += snapshot->Bytes();
    const std::size_t mostShown = static_cast<std::size_t>(limits_.takts) + 1;
    if (ring_.size() - hidden_ > mostShown) hidden_ = ring_.size() - mostShown;
    DropUnneeded(released);
    // Over the memory: the oldest snapshots go a whole one and its changes at a time. When the
    // latest and the snapshots it is made of are left and still too large, only the latest is
    // shown, and the next snapshot is a whole one so that the others can go.
    while (bytes_ > limits_.bytes) {
      std::size_t next = 1;
      while (next < ring_.size() && !ring_[next]->Whole()) ++next;
      if (next >= ring_.size()) break;
      DropFront(next, released);
    }
    overCap_ = bytes_ > limits_.bytes && ring_.size() > 1;
    if (overCap_) hidden_ = ring_.size() - 1;
  }
}

std::shared_ptr<const TaktSnapshot> RunHistory::Latest() const {
  std::lock_guard lock(mutex_);
  return ring_.empty() ? nullptr : ring_.back();
}

std::shared_ptr<const TaktSnapshot> RunHistory::At(int takt) const {
  std::lock_guard lock(mutex_);
  const auto first = ring_.begin() + static_cast<std::ptrdiff_t>(hidden_);
  const auto it = std::lower_bound(first, ring_.end(), takt, [](const auto& s, int t) { return s->Takt() < t; });
  if (it == ring_.end() || (*it)->Takt() != takt) return nullptr;
  return *it;
}

int RunHistory::OldestTakt() const {
  std::lock_guard lock(mutex_);
  return ring_.empty() ? -1 : ring_[hidden_]->Takt();
}

std::size_t RunHistory::Count() const {
  std::lock_guard lock(mutex_);
  return ring_.size() - hidden_;
}

std::size_t RunHistory::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace kaldo
