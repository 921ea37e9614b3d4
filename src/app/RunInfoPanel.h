#pragma once
// A small panel over the animation view: the run's state line, or the details of the object
// clicked. It shows lines of text, lets clicks through to the view beneath, and keeps its
// lines for tests.
#include <QLabel>
#include <QStringList>

namespace kaldo {

class RunInfoPanel : public QLabel {
  Q_OBJECT
 public:
  explicit RunInfoPanel(QWidget* parent);

  // The first line bold; lines after `plainFrom` in a quieter colour; `alert` (if any) in red
  // at the end.
  void ShowLines(const QStringList& lines, int plainFrom, const QString& alert = {});
  const QStringList& Lines() const { return lines_; }
  const QString& Alert() const { return alert_; }
  // Beside `target` (viewport coordinates): to its right, else to its left, inside `area`.
  void PlaceBeside(const QRect& target, const QRect& area);

 private:
  QStringList lines_;
  QString alert_;
};

}  // namespace kaldo
