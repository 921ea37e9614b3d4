#pragma once
// What the working area tells about the objects of the net: the kinds in Russian, the tooltip
// of an element, the status line, and the element names drawn beside the elements. Texts are
// Windows-1251.
#include <string>
#include <string_view>

#include "model/DrawingSurface.h"
#include "model/Net.h"

namespace kaldo {

// The kind word of an element kind letter ('c' → "CIRCLE", …); "" for any other letter.
std::string_view KindWordOf(char kindLetter);

// The kind of a name in Russian, as the palette names it ("Простая позиция", …, "Стрелка,
// дуга" for an arc); "" for a name of no kind.
std::string KindCaption(std::string_view name);

// The tooltip of an element: its name first (the element's hint), then its kind, parameter,
// index and bound procedure, one per line.
std::string ElementTooltip(const TimageS& element);

// The status line's parts: the pointer's place in net coordinates, the zoom, and what is
// selected (several elements counted, otherwise the object the inspector shows, when it is a
// visible element or arc).
std::string PointerPlaceText(TPoint place);
std::string ZoomText(int zoom);
std::string SelectionText(const Net& net, std::string_view inspectedName);

// The colour of the names drawn beside the elements.
inline constexpr Colour kNameColour = 0x505050;
// Gap between an element and its name below it.
inline constexpr int kNameGap = 2;

// Draws the element's name centred under it.
void DrawElementName(const TimageS& element, DrawingSurface& surface);

}  // namespace kaldo
