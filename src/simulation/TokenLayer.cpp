#include "simulation/TokenLayer.h"

#include <algorithm>
#include <charconv>

#include "model/ModelQueries.h"

namespace kaldo {

TPoint QueueCounterPlace(const TimageS& element, int tokenSize) {
  return {element.Left + element.Width - tokenSize / 2 + 4,
          element.Top + element.Height - tokenSize / 2 + 4};
}

TPoint TokenPlaceOn(const TimageS& element, int tokenSize) {
  return {element.Left + element.Width / 2 - tokenSize / 2,
          element.Top + element.Height / 2 - tokenSize / 2};
}

TokenLayer::TokenLayer(TokenStyle style) : style_(style) {}

std::string TokenLayer::NameOf(int tokenNumber) {
  return std::string(kTokenNamePrefix) + std::to_string(tokenNumber);
}

const TFishkaImage* TokenLayer::Token(int k) const {
  if (k < 1 || k > TokenCount()) return nullptr;
  return &tokens_[static_cast<std::size_t>(k - 1)];
}

int TokenLayer::CreateToken(int x, int y, const std::string& elementName) {
  std::unique_lock lock(mutex_);
  TFishkaImage token;
  token.NomerCompon = TokenCount() + 1;
  token.Name = NameOf(token.NomerCompon);
  token.Tag = token.NomerCompon;
  token.NamePosicii = elementName;
  token.Zadergka = 0;
  token.Znashenie = 0;
  token.SumZader = 0;
  token.TaktProc = 0;
  token.ColorBrush = style_.brush;
  token.ColorLinia = style_.linia;
  token.Left = x - style_.size / 2;
  token.Top = y - style_.size / 2;
  token.Visible = true;
  tokens_.push_back(std::move(token));
  changedFlag_.push_back(0);
  Index(tokens_.back());
  MarkChanged(TokenCount());
  return TokenCount();
}

int TokenLayer::FindToken(std::string_view tokenName) const {
  // Names are "Fishka" + the decimal number, unique within a run, so the number decides.
  if (tokenName.substr(0, kTokenNamePrefix.size()) != kTokenNamePrefix) return 0;
  const std::string_view digits = tokenName.substr(kTokenNamePrefix.size());
  int number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  if (number < 1 || number > TokenCount()) return 0;
  return tokens_[static_cast<std::size_t>(number - 1)].Name == tokenName ? number : 0;
}

void TokenLayer::PlaceToken(const TimageS* element, int tokenNumber) {
  if (element == nullptr || !element->Visible) return;
  const TFishkaImage* token = Token(tokenNumber);
  if (token == nullptr || !token->Visible) return;
  std::unique_lock lock(mutex_);
  TFishkaImage& t = tokens_[static_cast<std::size_t>(tokenNumber - 1)];
  Unindex(t);
  const TPoint place = TokenPlaceOn(*element, style_.size);
  t.Left = place.x;
  t.Top = place.y;
  t.NamePosicii = element->Name;
  Index(t);
  MarkChanged(tokenNumber);
}

void TokenLayer::HideToken(int tokenNumber) {
  const TFishkaImage* token = Token(tokenNumber);
  if (token == nullptr || !token->Visible) return;
  std::unique_lock lock(mutex_);
  TFishkaImage& t = tokens_[static_cast<std::size_t>(tokenNumber - 1)];
  Unindex(t);
  t.Visible = false;
  MarkChanged(tokenNumber);
}

TokenLayer::Writer TokenLayer::Edit(int tokenNumber) {
  std::unique_lock lock(mutex_);
  MarkChanged(tokenNumber);
  return Writer(std::move(lock), &tokens_.at(static_cast<std::size_t>(tokenNumber - 1)));
}

int TokenLayer::LastTokenAt(std::string_view elementName) const {
  auto it = visibleAt_.find(elementName);
  if (it == visibleAt_.end() || it->second.empty()) return 0;
  return *it->second.rbegin();
}

int TokenLayer::ReadyTokenNumberAt(std::string_view elementName) const {
  auto it = visibleAt_.find(elementName);
  if (it == visibleAt_.end()) return 0;
  for (int number : it->second) {
    if (tokens_[static_cast<std::size_t>(number - 1)].Zadergka <= 0) return number;
  }
  return 0;
}

std::string TokenLayer::ReadyTokenAt(std::string_view elementName) const {
  const int number = ReadyTokenNumberAt(elementName);
  return number == 0 ? std::string("-1") : NameOf(number);
}

int TokenLayer::CountAt(std::string_view elementName) const {
  auto it = visibleAt_.find(elementName);
  return it == visibleAt_.end() ? 0 : static_cast<int>(it->second.size());
}

bool TokenLayer::IsOccupied(const TimageS& element, int takt) const {
  if (TokenCount() > 0 && element.TaktProc == takt) return true;
  return IsOccupiedByTokens(element);
}

bool TokenLayer::IsOccupiedByTokens(const TimageS& element) const {
  const char kind = KindLetter(element.Name);
  if (kind != kKindOval && CountAt(element.Name) > 0) return true;
  return kind == kKindPerexod && visibleCount_ > 0;
}

void TokenLayer::ReleaseAll() {
  std::unique_lock lock(mutex_);
  tokens_.clear();
  visibleAt_.clear();
  visibleNumbers_.clear();
  visibleCount_ = 0;
  changed_.clear();
  changedFlag_.clear();
  released_ = true;
  ++changeSerial_;
}

std::vector<int> TokenLayer::TakeChanges() {
  std::unique_lock lock(mutex_);
  std::vector<int> result;
  result.swap(changed_);
  for (int number : result) changedFlag_[static_cast<std::size_t>(number - 1)] = 0;
  std::sort(result.begin(), result.end());
  released_ = false;
  return result;
}

void TokenLayer::MarkChanged(int tokenNumber) {
  ++changeSerial_;
  auto& flag = changedFlag_[static_cast<std::size_t>(tokenNumber - 1)];
  if (flag != 0) return;
  flag = 1;
  changed_.push_back(tokenNumber);
}

int TokenLayer::NextVisibleToken(int after) const {
  const auto next = visibleNumbers_.upper_bound(after);
  return next == visibleNumbers_.end() ? 0 : *next;
}

void TokenLayer::Unindex(const TFishkaImage& token) {
  if (!token.Visible) return;
  visibleNumbers_.erase(token.NomerCompon);
  auto it = visibleAt_.find(token.NamePosicii);
  if (it != visibleAt_.end()) {
    it->second.erase(token.NomerCompon);
    if (it->second.empty()) visibleAt_.erase(it);
  }
  --visibleCount_;
}

void TokenLayer::Index(const TFishkaImage& token) {
  if (!token.Visible) return;
  visibleAt_[token.NamePosicii].insert(token.NomerCompon);
  visibleNumbers_.insert(token.NomerCompon);
  ++visibleCount_;
}

}  // namespace kaldo
