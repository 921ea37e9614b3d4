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
  // Lines longer than this are wrapped.
  void SetWidest(int width);
  const QString& Alert() const { return alert_; }
  // Under `target` (viewport coordinates), else over it, inside `area`: nets mostly run from
  // left to right, so the panel covers least of the path the object is on.
  void PlaceBeside(const QRect& target, const QRect& area);

 private:
  void Fit();

  int widest_ = 600;
  QStringList lines_;
  QString alert_;
};

}  // namespace kaldo
