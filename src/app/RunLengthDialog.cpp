#include "app/RunLengthDialog.h"

namespace kaldo {

TOKBottomDlg::TOKBottomDlg(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("Dialog")); }

}  // namespace kaldo
