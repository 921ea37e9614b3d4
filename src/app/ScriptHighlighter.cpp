#include "app/ScriptHighlighter.h"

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

bool IsDark(const QColor& colour) { return colour.lightnessF() < 0.5; }

// A colour between two others (0: first, 1: second).
QColor Mix(const QColor& a, const QColor& b, double part) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * part),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * part),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * part));
}

}  // namespace

EditorPalette DerivePalette(const QColor& background, const QColor& text) {
  EditorPalette palette;
  const bool dark = IsDark(background);
  for (const CategoryLook& look : kLooks) {
    // Dark strong colours on a light background, light ones on a dark background.
    const int lightness = look.saturation == 0 ? (dark ? 150 : 120) : (dark ? 175 : 90);
    palette.categories[look.category] = QColor::fromHsl(look.hue, look.saturation, lightness);
  }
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
