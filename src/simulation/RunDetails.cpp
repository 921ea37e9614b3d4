/*
 * Turns a click on the animation into a pick and a pick into bounds and text, all from one
 * snapshot of the run and the element list beside it. PickAt finds the object, and its result is
 * then passed to BoundsOf for placement and to DetailsOf for the title and rows. A pick holds just
 * a token number or an element index, so both look the object up again in the snapshot they are
 * given. Nothing is kept between calls: the caller hands the previous pick back to PickAt to step
 * through a stack.
 */
#include "simulation/RunDetails.h"

#include <algorithm>

#include "model/ModelQueries.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// The right and bottom edges are outside: left 10 with width 5 holds x from 10 to 14. A width or
// height of zero holds no point.
bool Holds(int left, int top, int width, int height, TPoint at) {
  return at.x >= left && at.x < left + width && at.y >= top && at.y < top + height;
}

std::string KindWords(const std::string& elementName) {
  switch (KindLetter(elementName)) {
    case kKindCircle: return Cp("Простая позиция");
    case kKindKvad: return Cp("Разрешающая позиция");
    case kKindOval: return Cp("Очередь");
    case kKindPerexod: return Cp("Переход");
    case kKindMark: return Cp("Маркировка");
    default: return Cp("Элемент");
  }
}

// Values "5" and "0" give "[0] 5  [1] 0"; an empty list gives an empty text.
std::string Attributes(const std::vector<std::string_view>& values) {
  std::string text;
  for (std::size_t j = 0; j < values.size(); ++j) {
    if (j > 0) text += "  ";
    text += "[" + std::to_string(j) + "] ";
    text += values[j];
  }
  return text;
}

}  // namespace

Pick PickAt(const TaktSnapshot& snapshot, const std::vector<RunElement>& elements, TPoint at, int tokenSize,
            const Pick& current) {
  // A size of zero or less would make Holds refuse every point, so a token keeps at least one
  // pixel to click.
  const int side = std::max(tokenSize, 1);
  // The tokens under the point, the topmost (highest number) first.
  std::vector<int> hits;
  const std::vector<TaktSnapshot::Place> places = snapshot.Places();
  // Walking backwards puts the highest number first only if Places() lists tokens by ascending
  // number.
  for (auto place = places.rbegin(); place != places.rend(); ++place)
    if (Holds(place->left, place->top, side, side, at)) hits.push_back(place->number);
  if (!hits.empty()) {
    // With hits 7, 4, 2 and current token 4, next becomes 2 and token 2 is picked; from token 2 it
    // wraps to 0, token 7. A current token that is not under the point leaves next at 0, the top
    // one.
    std::size_t next = 0;
    if (current.kind == Pick::Kind::Token) {
      for (std::size_t i = 0; i < hits.size(); ++i)
        if (hits[i] == current.token) next = (i + 1) % hits.size();
    }
    return Pick{Pick::Kind::Token, hits[next], 0};
  }
  // Elements drawn later cover earlier ones only where they overlap; the last one listed wins.
  for (std::size_t i = elements.size(); i-- > 0;) {
    const RunElement& e = elements[i];
    if (e.onPicture && Holds(e.Left, e.Top, e.Width, e.Height, at)) return Pick{Pick::Kind::Element, 0, i};
  }
  return Pick{};
}

PickBounds BoundsOf(const Pick& pick, const TaktSnapshot& snapshot, const std::vector<RunElement>& elements,
                    int tokenSize) {
  switch (pick.kind) {
    case Pick::Kind::Token:
      if (const auto token = snapshot.FindToken(pick.token)) return {token->Left, token->Top, tokenSize, tokenSize};
      break;
    case Pick::Kind::Element:
      // The index may come from a longer list, so it is checked before use; a failed check ends in
      // the empty bounds below.
      if (pick.element < elements.size()) {
        const RunElement& e = elements[pick.element];
        return {e.Left, e.Top, e.Width, e.Height};
      }
      break;
    case Pick::Kind::Nothing: break;
  }
  return {};
}

Details DetailsOf(const Pick& pick, const TaktSnapshot& snapshot, const std::vector<RunElement>& elements) {
  Details details;
  const std::string takt = std::to_string(snapshot.Takt());
  if (pick.kind == Pick::Kind::Token) {
    const auto token = snapshot.FindToken(pick.token);
    details.title = Cp("Фишка ") + std::to_string(pick.token);
    if (!token) {
      details.title += Cp(": нет в сети на такте ") + takt;
      return details;
    }
    details.title += Cp(", такт ") + takt;
    details.rows = {
        {Cp("Номер (NomerCompon)"), std::to_string(token->NomerCompon)},
        {Cp("Стоит на (NamePosicii)"), std::string(token->NamePosicii)},
        {Cp("Задержка (Zadergka)"), std::to_string(token->Zadergka)},
        {Cp("Всего ждала (SumZader)"), std::to_string(token->SumZader)},
        {Cp("Выбор выхода (Znashenie)"), std::to_string(token->Znashenie)},
        {Cp("Такт перемещения (TaktProc)"), std::to_string(token->TaktProc)},
        {Cp("Размер (SizeFishka)"), std::string(token->SizeFishka)},
        {Cp("Откуда (AdressExit)"), std::string(token->AdressExit)},
        {Cp("Атрибуты (Atrib)"), Attributes(token->Atrib)},
    };
    return details;
  }
  // The name comes from the element list and the counters from the snapshot, both at the same
  // index, so the two must be in the same order and both long enough. Otherwise, as for a pick of
  // nothing, the details stay without title or rows.
  if (pick.kind == Pick::Kind::Element && pick.element < elements.size() &&
      pick.element < snapshot.Elements().size()) {
    const RunElement& e = elements[pick.element];
    const ElementRunFields& f = snapshot.Elements()[pick.element];
    details.title = KindWords(e.Name) + " " + e.Name + Cp(", такт ") + takt;
    details.rows = {
        {Cp("Фишек (KolFishek)"), std::to_string(f.KolFishek)},
        {Cp("Счётчик очереди (Tag)"), std::to_string(f.Tag)},
        {Cp("Такт перемещения (TaktProc)"), std::to_string(f.TaktProc)},
        {Cp("Параметр (Parametr)"), std::to_string(f.Parametr)},
        {Cp("Главный вход (IndexMain)"), std::to_string(f.IndexMain)},
        {KindLetter(e.Name) == kKindOval ? Cp("Длина очереди") : Cp("Фишек на элементе"),
         std::to_string(snapshot.CountAt(e.Name))},
    };
  }
  return details;
}

}  // namespace kaldo
