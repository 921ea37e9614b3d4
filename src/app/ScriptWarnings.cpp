/*
 * Runs the procedure check over the unit text and the net, and shows what it finds as list rows.
 * Typing pauses, window activation and a new net source lead through one restartable timer to a
 * check, while a direct call checks at once. Both sources are asked afresh at each check, so
 * nothing about the net or text is cached here except the last warnings. Those decide whether the
 * rows are rebuilt and listeners told. A chosen row sends its stored line number out as a signal.
 */
#include "app/ScriptWarnings.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr int kCheckDelayMs = 500;
constexpr int kLineRole = Qt::UserRole;
constexpr int kNoLine = -1;
constexpr int kVisibleRows = 8;  // text lines the list shows at first

QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

// "Строка 12, PEREXOD1OnChange: …"; "Модель, …" for what is about the net.
QString RowText(const ProcedureWarning& warning) {
  QString text = warning.line ? QStringLiteral("Строка %1").arg(*warning.line + 1) : QStringLiteral("Модель");
  if (!warning.procedure.empty()) text += QStringLiteral(", ") + FromCp1251(warning.procedure);
  return text + QStringLiteral(": ") + FromCp1251(warning.text);
}

}  // namespace

ScriptWarnings::ScriptWarnings(LinesSource lines, QWidget* window, QWidget* parent)
    : QListWidget(parent), lines_(std::move(lines)), window_(window) {
  setObjectName(QStringLiteral("ScriptWarnings"));
  setAccessibleName(QStringLiteral("Предупреждения о процедурах"));
  setWordWrap(true);
  setResizeMode(QListView::Adjust);
  setTextElideMode(Qt::ElideNone);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  const int iconSide = style()->pixelMetric(QStyle::PM_SmallIconSize);
  setIconSize(QSize(iconSide, iconSide));
  setMinimumHeight(fontMetrics().height() * 2 + 2 * frameWidth());
  hide();

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kCheckDelayMs);
  connect(timer_, &QTimer::timeout, this, &ScriptWarnings::CheckNow);
  // A double click always chooses, whatever the style says about activating rows; Enter (and a
  // single click where the style activates on one) comes as an activation.
  auto choose = [this](QListWidgetItem* item) {
    const int line = item->data(kLineRole).toInt();
    // Rows about the net carry kNoLine (-1), so choosing one emits nothing.
    if (line != kNoLine) emit lineChosen(line);
  };
  connect(this, &QListWidget::itemDoubleClicked, this, choose);
  connect(this, &QListWidget::itemActivated, this, choose);
  if (window_) window_->installEventFilter(this);
}

QSize ScriptWarnings::sizeHint() const {
  return {QListWidget::sizeHint().width(), fontMetrics().lineSpacing() * kVisibleRows + 2 * frameWidth()};
}

void ScriptWarnings::SetNetSource(NetSource net) {
  net_ = std::move(net);
  if (net_) {
    Schedule();
  } else {
    CheckNow();  // nothing to check against: the list empties
  }
}

// Starting a running timer begins its wait again: calls at 0 and 300 ms give one check, at 800 ms.
void ScriptWarnings::Schedule() { timer_->start(); }

void ScriptWarnings::CheckNow() {
  // Drops a pending check, which this one makes needless.
  timer_->stop();
  const Net* net = net_ ? net_() : nullptr;
  Show(net ? CheckProcedures(*net, lines_()) : std::vector<ProcedureWarning>{});
}

void ScriptWarnings::Show(std::vector<ProcedureWarning> warnings) {
  // An unchanged result leaves the rows, the scroll position and the current row alone, and emits
  // no signal.
  if (warnings == warnings_) return;
  warnings_ = std::move(warnings);
  // The row the user was at stays in view while the list is filled again.
  const int row = currentRow();
  const int scroll = verticalScrollBar()->value();
  clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (const ProcedureWarning& warning : warnings_) {
    auto* item = new QListWidgetItem(icon, RowText(warning), this);
    item->setData(kLineRole, warning.line ? static_cast<int>(*warning.line) : kNoLine);
    item->setToolTip(warning.line ? QStringLiteral("Двойной щелчок — перейти к строке %1").arg(*warning.line + 1)
                                  : QStringLiteral("Предупреждение о назначении процедуры элементу модели"));
  }
  // The row is restored by number, so it may now hold another warning. NoUpdate makes it current
  // without selecting it; -1 (no current row) or a row past the new end is skipped.
  if (row >= 0 && row < count()) setCurrentRow(row, QItemSelectionModel::NoUpdate);
  verticalScrollBar()->setValue(scroll);
  setVisible(!warnings_.empty());
  emit warningsChanged();
}

bool ScriptWarnings::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::WindowActivate) Schedule();
  return QListWidget::eventFilter(watched, event);
}

}  // namespace kaldo
