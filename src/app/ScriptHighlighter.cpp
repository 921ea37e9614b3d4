#include "app/ScriptHighlighter.h"

#include <algorithm>
#include <cmath>

#include "app/UnitTextEdit.h"

namespace kaldo {

namespace {

// The hue of each category (degrees); its lightness follows the background.
struct CategoryLook {
  TextCategory category;
  int hue;
  int saturation;
  bool bold;
  bool italic;
};
constexpr CategoryLook kLooks[] = {
    {TextCategory::Keyword, 220, 200, true, false},     // blue
    {TextCategory::Builtin, 290, 170, false, false},    // purple
    {TextCategory::Function, 185, 200, false, false},   // teal
    {TextCategory::ElementName, 25, 220, true, false},  // orange
    {TextCategory::Number, 0, 190, false, false},       // red
    {TextCategory::String, 110, 190, false, false},     // green
    {TextCategory::Comment, 60, 0, false, true},        // grey
};

// Relative luminance, as contrast is judged: 0 black, 1 white.
double Luminance(const QColor& colour) {
  auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Text reads against the background when this contrast is reached (where the hue allows it).
constexpr double kReadableContrast = 4.5;

// The hue at the lightness nearest its middle that reads on the background, lighter on a dark
// background and darker on a light one.
QColor Readable(int hue, int saturation, const QColor& background, bool darkBackground) {
  QColor colour = QColor::fromHsl(hue, saturation, darkBackground ? 160 : 100);
  for (int lightness = colour.lightness(); ContrastRatio(colour, background) < kReadableContrast;) {
    lightness += darkBackground ? 8 : -8;
    if (lightness < 0 || lightness > 255) break;
    colour = QColor::fromHsl(hue, saturation, lightness);
  }
  return colour;
}

// A colour between two others (0: first, 1: second).
QColor Mix(const QColor& a, const QColor& b, double part) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * part),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * part),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * part));
}

}  // namespace

EditorPalette DerivePalette(const QColor& background, const QColor& text) {
  EditorPalette palette;
  // Light colours where white would read better than black.
  const bool dark = ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
  for (const CategoryLook& look : kLooks)
    palette.categories[look.category] = Readable(look.hue, look.saturation, background, dark);
  palette.currentLine = Mix(background, dark ? QColor(Qt::white) : QColor(40, 90, 200), dark ? 0.10 : 0.08);
  palette.bracket = Mix(background, dark ? QColor(255, 220, 80) : QColor(255, 200, 0), dark ? 0.35 : 0.45);
  palette.marginBackground = Mix(background, text, 0.06);
  palette.marginText = Mix(background, text, 0.55);
  palette.mark = dark ? QColor(255, 170, 60) : QColor(220, 120, 0);
  return palette;
}

ScriptHighlighter::ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  SetPalette(DerivePalette(Qt::white, Qt::black));
}

void ScriptHighlighter::SetElementNames(ElementNames names) {
  if (names == elements_) return;
  elements_ = std::move(names);
  rehighlight();
}

void ScriptHighlighter::SetPalette(const EditorPalette& palette) {
  for (const CategoryLook& look : kLooks) {
    QTextCharFormat format;
    format.setForeground(palette.categories.at(look.category));
    if (look.bold) format.setFontWeight(QFont::Bold);
    format.setFontItalic(look.italic);
    formats_[look.category] = format;
  }
  rehighlight();
}

QTextCharFormat ScriptHighlighter::FormatOf(TextCategory category) const { return formats_.at(category); }

void ScriptHighlighter::highlightBlock(const QString& text) {
  // One Windows-1251 byte per character, so the spans' indexes are the text's.
  const std::string line = UnitLineBytes(text);
  for (const TextSpan& span : HighlightLine(line, elements_))
    setFormat(static_cast<int>(span.start), static_cast<int>(span.length), formats_.at(span.category));
}

}  // namespace kaldo
