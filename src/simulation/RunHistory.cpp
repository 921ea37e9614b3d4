#include "simulation/RunHistory.h"

#include <algorithm>
#include <cstring>

#include "model/NetPictureRules.h"

namespace kaldo {

namespace {

void PutLength(std::string& out, std::size_t length) {
  const auto value = static_cast<std::uint32_t>(length);
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

void PutText(std::string& out, std::string_view text) {
  PutLength(out, text.size());
  out.append(text);
}

std::uint32_t GetLength(const std::string& in, std::size_t& at) {
  std::uint32_t value = 0;
  std::memcpy(&value, in.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

std::string_view GetText(const std::string& in, std::size_t& at) {
  const std::uint32_t length = GetLength(in, at);
  const std::string_view text(in.data() + at, length);
  at += length;
  return text;
}

// A token's texts take more bytes than a snapshot's offsets can reach only in a run whose
// tokens hold gigabytes of attribute text; the ring's memory cap ends such a history anyway.
void RequireOffset(std::size_t offset) {
  if (offset > UINT32_MAX) throw std::length_error("run history: a snapshot's texts exceed 4 GB");
}

}  // namespace

// ---- a snapshot ----

TaktSnapshot::Place TaktSnapshot::PlaceOf(std::size_t index) const {
  const Record& r = records_[index];
  return Place{r.number, r.Left, r.Top};
}

std::string_view TaktSnapshot::NameAt(const Record& record) const {
  std::size_t at = record.texts;
  return GetText(texts_, at);
}

TokenFields TaktSnapshot::Token(std::size_t index) const {
  const Record& r = records_[index];
  TokenFields token;
  token.NomerCompon = r.number;
  token.Zadergka = r.Zadergka;
  token.Znashenie = r.Znashenie;
  token.SumZader = r.SumZader;
  token.TaktProc = r.TaktProc;
  token.Left = r.Left;
  token.Top = r.Top;
  std::size_t at = r.texts;
  token.NamePosicii = GetText(texts_, at);
  token.AdressExit = GetText(texts_, at);
  token.SizeFishka = GetText(texts_, at);
  const std::uint32_t count = GetLength(texts_, at);
  token.Atrib.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) token.Atrib.push_back(GetText(texts_, at));
  return token;
}

std::optional<TokenFields> TaktSnapshot::FindToken(int number) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), number,
                                   [](const Record& r, int n) { return r.number < n; });
  if (it == records_.end() || it->number != number) return std::nullopt;
  return Token(static_cast<std::size_t>(it - records_.begin()));
}

int TaktSnapshot::CountAt(std::string_view elementName) const {
  int count = 0;
  for (const Record& r : records_) count += NameAt(r) == elementName;
  return count;
}

std::size_t TaktSnapshot::Bytes() const {
  return sizeof(TaktSnapshot) + records_.capacity() * sizeof(Record) + texts_.capacity() +
         elements_.capacity() * sizeof(ElementRunFields);
}

// ---- the ring ----

RunHistory::RunHistory(const Net& net, HistoryLimits limits) : limits_(limits) {
  limits_.takts = std::max(limits_.takts, 0);
  for (const NetObject& object : net.NetList()) {
    TimageS* const* entry = std::get_if<TimageS*>(&object);
    if (entry == nullptr || !(*entry)->Visible) continue;
    const TimageS& e = **entry;
    elementIndex_.emplace(e.Name, elements_.size());
    elements_.push_back(RunElement{e.Name, e.Left, e.Top, e.Width, e.Height, ElementOnNetPicture(e)});
    sources_.push_back(&e);
  }
}

std::optional<std::size_t> RunHistory::ElementIndex(std::string_view name) const {
  const auto it = elementIndex_.find(std::string(name));
  if (it == elementIndex_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<TaktSnapshot> RunHistory::Take(int takt, const TokenLayer& tokens, bool complete) const {
  auto snapshot = std::make_shared<TaktSnapshot>();
  snapshot->takt_ = takt;
  snapshot->complete_ = complete;
  snapshot->tokenCount_ = tokens.TokenCount();

  // Tokens are only ever hidden, never shown again, and new ones take numbers above every
  // earlier one: the visible tokens now are those of the last snapshot still visible, then the
  // new ones. Walking these is far cheaper than walking every token the run has made.
  const std::size_t lastCount = last_ ? last_->records_.size() : 0;
  const int lastTokenCount = last_ ? last_->tokenCount_ : 0;
  snapshot->records_.reserve(lastCount + static_cast<std::size_t>(tokens.TokenCount() - lastTokenCount));
  snapshot->texts_.reserve(last_ ? last_->texts_.size() + last_->texts_.size() / 8 : 0);
  auto add = [&](int number) {
    const TFishkaImage* t = tokens.Token(number);
    if (t == nullptr || !t->Visible) return;
    std::string& texts = snapshot->texts_;
    RequireOffset(texts.size());
    snapshot->records_.push_back(TaktSnapshot::Record{number, t->Zadergka, t->Znashenie, t->SumZader, t->TaktProc,
                                                      t->Left, t->Top, static_cast<std::uint32_t>(texts.size())});
    PutText(texts, t->NamePosicii);
    PutText(texts, t->AdressExit);
    PutText(texts, t->SizeFishka);
    PutLength(texts, t->Atrib.size());
    for (const std::string& value : t->Atrib) PutText(texts, value);
  };
  if (last_)
    for (const TaktSnapshot::Record& r : last_->records_) add(r.number);
  for (int number = lastTokenCount + 1; number <= tokens.TokenCount(); ++number) add(number);

  snapshot->elements_.reserve(sources_.size());
  for (const TimageS* e : sources_)
    snapshot->elements_.push_back(ElementRunFields{e->KolFishek, e->Tag, e->TaktProc, e->Parametr, e->IndexMain});
  return snapshot;
}

void RunHistory::Record(int takt, const TokenLayer& tokens, bool complete) {
  std::shared_ptr<const TaktSnapshot> snapshot = Take(takt, tokens, complete);
  last_ = snapshot;
  // Snapshots let go are released outside the lock: a reader never waits for that.
  std::vector<std::shared_ptr<const TaktSnapshot>> released;
  {
    std::lock_guard lock(mutex_);
    // A takt recorded again (the takt an error ended) replaces the earlier record.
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
