#include "editor/WorkArea.h"

namespace kaldo {

TRabForm::TRabForm(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Рабочая область")); }

void TRabForm::AdoptModel(std::unique_ptr<Net> net, ScrollPosition scroll) {
  net_ = std::move(net);
  scroll_ = scroll;
  update();
}

}  // namespace kaldo
