#pragma once
// The script editor's colours: the highlighter colours each line by the core's rules
// (script/Highlighting.h), in colours derived from the editor's background and text colours so
// that they read on whatever background the settings give the editor.
#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <map>

#include "script/Highlighting.h"

namespace kaldo {

// The colours of the editor derived from its background and text colour.
struct EditorPalette {
  std::map<TextCategory, QColor> categories;
  QColor currentLine;  // background of the caret's line
  QColor bracket;      // background of a bracket and its match
  QColor marginBackground;
  QColor marginText;
  QColor mark;  // a marked line's sign in the margin
};
EditorPalette DerivePalette(const QColor& background, const QColor& text);
// How well one colour reads on the other: from 1 (the same) to 21 (black and white).
double ContrastRatio(const QColor& a, const QColor& b);

class ScriptHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit ScriptHighlighter(QTextDocument* document);

  // The names of the open model's elements; the text is coloured again when they changed.
  void SetElementNames(ElementNames names);
  const ElementNames& ElementNamesShown() const { return elements_; }
  void SetPalette(const EditorPalette& palette);
  QTextCharFormat FormatOf(TextCategory category) const;

 protected:
  void highlightBlock(const QString& text) override;

 private:
  ElementNames elements_;
  std::map<TextCategory, QTextCharFormat> formats_;
};

}  // namespace kaldo
