#include "app/RunInfoPanel.h"

#include <algorithm>

namespace kaldo {

namespace {

constexpr int kGap = 6;  // between the panel and what it tells of

}  // namespace

RunInfoPanel::RunInfoPanel(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setTextFormat(Qt::RichText);
  setFrameShape(QFrame::Box);
  setMargin(4);
  setAutoFillBackground(true);
  // The colours of a tool tip: apart from the net and from the view's own colours.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
  colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
  setPalette(colours);
  hide();
}

void RunInfoPanel::ShowLines(const QStringList& lines, int plainFrom, const QString& alert) {
  lines_ = lines;
  alert_ = alert;
  QStringList html;
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].toHtmlEscaped();
    if (i == 0) {
      html << QStringLiteral("<b>%1</b>").arg(line);
    } else if (i >= plainFrom) {
      html << QStringLiteral("<span style=\"color:#505050\">%1</span>").arg(line);
    } else {
      html << line;
    }
  }
  if (!alert.isEmpty()) html << QStringLiteral("<span style=\"color:#c00000\">%1</span>").arg(alert.toHtmlEscaped());
  setText(html.join(QStringLiteral("<br>")));
  adjustSize();
  show();
  raise();
}

void RunInfoPanel::PlaceBeside(const QRect& target, const QRect& area) {
  const QSize size = sizeHint();
  int x = target.right() + 1 + kGap;
  if (x + size.width() > area.right() && target.left() - kGap - size.width() >= area.left())
    x = target.left() - kGap - size.width();
  x = std::clamp(x, area.left(), std::max(area.left(), area.right() - size.width()));
  const int y = std::clamp(target.top(), area.top(), std::max(area.top(), area.bottom() - size.height()));
  move(x, y);
}

}  // namespace kaldo
