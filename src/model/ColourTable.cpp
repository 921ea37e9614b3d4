/*
 * Translates between colour values and their identifiers by scanning one fixed table in both
 * directions. The lookups report a miss as empty, and the two fallback functions wrap them so that
 * reading or writing a file still gets a result. The table is a compile-time constant, so spans
 * and names taken from it stay valid for the whole run.
 */
#include "model/ColourTable.h"

#include <array>

#include "model/TextHelpers.h"

namespace kaldo {

namespace {

// The index sits in the low bits below the base's top bit: System(15) is 0x8000000F, the value of
// "clBtnFace".
constexpr Colour System(int index) { return kSystemColourBase + static_cast<Colour>(index); }

// Plain colours first (the chooser offers them in this order), then "clNone" and the system
// colours in index order.
constexpr std::array<ColourIdent, 16 + 1 + kSystemColourCount> kIdents{{
    {RgbColour(0, 0, 0), "clBlack"},
    {RgbColour(128, 0, 0), "clMaroon"},
    {RgbColour(0, 128, 0), "clGreen"},
    {RgbColour(128, 128, 0), "clOlive"},
    {RgbColour(0, 0, 128), "clNavy"},
    {RgbColour(128, 0, 128), "clPurple"},
    {RgbColour(0, 128, 128), "clTeal"},
    {RgbColour(128, 128, 128), "clGray"},
    {RgbColour(192, 192, 192), "clSilver"},
    {RgbColour(255, 0, 0), "clRed"},
    {RgbColour(0, 255, 0), "clLime"},
    {RgbColour(255, 255, 0), "clYellow"},
    {RgbColour(0, 0, 255), "clBlue"},
    {RgbColour(255, 0, 255), "clFuchsia"},
    {RgbColour(0, 255, 255), "clAqua"},
    {RgbColour(255, 255, 255), "clWhite"},
    {kColourNone, "clNone"},
    {System(0), "clScrollBar"},
    {System(1), "clBackground"},
    {System(2), "clActiveCaption"},
    {System(3), "clInactiveCaption"},
    {System(4), "clMenu"},
    {System(5), "clWindow"},
    {System(6), "clWindowFrame"},
    {System(7), "clMenuText"},
    {System(8), "clWindowText"},
    {System(9), "clCaptionText"},
    {System(10), "clActiveBorder"},
    {System(11), "clInactiveBorder"},
    {System(12), "clAppWorkSpace"},
    {System(13), "clHighlight"},
    {System(14), "clHighlightText"},
    {System(15), "clBtnFace"},
    {System(16), "clBtnShadow"},
    {System(17), "clGrayText"},
    {System(18), "clBtnText"},
    {System(19), "clInactiveCaptionText"},
    {System(20), "clBtnHighlight"},
    {System(21), "cl3DDkShadow"},
    {System(22), "cl3DLight"},
    {System(23), "clInfoText"},
    {System(24), "clInfoBk"},
}};

// Has to equal the number of entries before "clNone" in kIdents, since PlainColours hands out just
// that leading part.
constexpr std::size_t kPlainCount = 16;

}  // namespace

std::span<const ColourIdent> PlainColours() { return {kIdents.data(), kPlainCount}; }

std::span<const ColourIdent> AllColourIdents() { return {kIdents.data(), kIdents.size()}; }

std::optional<Colour> ColourOfIdent(std::string_view ident) {
  for (const auto& entry : kIdents) {
    if (SameNameAnyCase(entry.name, ident)) return entry.value;
  }
  return std::nullopt;
}

// Compares the stored number, so a system colour is not matched with a plain colour it may look
// like, and a shade such as 0x000001 has no identifier.
std::optional<std::string_view> IdentOfColour(Colour colour) {
  for (const auto& entry : kIdents) {
    if (entry.value == colour) return entry.name;
  }
  return std::nullopt;
}

Colour ColourOrFallback(std::string_view ident, Colour fallback) {
  return ColourOfIdent(ident).value_or(fallback);
}

// The result may be a view of fallbackIdent itself, so the caller's text must outlive it.
std::string_view IdentOrFallback(Colour colour, std::string_view fallbackIdent) {
  return IdentOfColour(colour).value_or(fallbackIdent);
}

}  // namespace kaldo
