#include "app/RunInfoPanel.h"

#include <algorithm>

namespace kaldo {

namespace {

// Between the panel and what it tells of: room for a queue counter under the element's corner.
constexpr int kGap = 14;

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
  Fit();
  show();
  raise();
}

void RunInfoPanel::SetWidest(int width) {
  if (width == widest_) return;
  widest_ = width;
  Fit();
}

void RunInfoPanel::Fit() {
  // As wide as the longest line, up to the widest allowed; longer lines wrap.
  setWordWrap(false);
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const int width = std::min(sizeHint().width(), std::max(widest_, 1));
  setWordWrap(true);
  setFixedSize(width, heightForWidth(width));
}

void RunInfoPanel::PlaceBeside(const QRect& target, const QRect& area) {
  const QSize size = this->size();
  int y = target.bottom() + 1 + kGap;
  if (y + size.height() > area.bottom() && target.top() - kGap - size.height() >= area.top())
    y = target.top() - kGap - size.height();
  y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - size.height()));
  const int x = std::clamp(target.left(), area.left(), std::max(area.left(), area.right() - size.width()));
  move(x, y);
}

}  // namespace kaldo
