/*
 * Builds a dialog that lists what was skipped while a model file was read. The constructor does
 * all the work: a heading with the total, a two-column table and an OK button that closes the
 * dialog. The widgets are children of the dialog and are deleted with it.
 */
#include "app/ReadWarningsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

const QString kHeading = QStringLiteral(
    "При чтении файла «%1» пропущено то, что модель не хранит (%2). Если сохранить модель поверх "
    "этого файла, пропущенное будет потеряно; перед таким сохранением программа спросит.");
const QString kLeftOut = QStringLiteral("… и ещё %1");

// Object names and reasons arrive in Windows-1251 and must pass through here before Qt shows them.
QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

}  // namespace

ReadWarningsDialog::ReadWarningsDialog(const QString& file, const std::vector<ReadWarning>& warnings,
                                       std::size_t leftOut, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ReadWarningsDialog"));
  setWindowTitle(kApplicationTitle);
  // Counts the unlisted warnings too: 200 listed and 50 left out give 250 in the heading and 201
  // table rows.
  const std::size_t total = warnings.size() + leftOut;
  auto* heading = new QLabel(kHeading.arg(file).arg(total), this);
  heading->setWordWrap(true);

  // One extra row is reserved for the "and more" line when some warnings were left out.
  List = new QTableWidget(static_cast<int>(warnings.size() + (leftOut > 0 ? 1 : 0)), 2, this);
  List->setObjectName(QStringLiteral("List"));
  List->setHorizontalHeaderLabels({QStringLiteral("Объект"), QStringLiteral("Причина")});
  List->verticalHeader()->hide();
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->horizontalHeader()->setStretchLastSection(true);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    const int row = static_cast<int>(i);
    List->setItem(row, 0, new QTableWidgetItem(FromCp1251(warnings[i].object)));
    auto* reason = new QTableWidgetItem(FromCp1251(warnings[i].reason));
    // The tooltip gives the whole reason where the column is too narrow for it.
    reason->setToolTip(reason->text());
    List->setItem(row, 1, reason);
  }
  // Fills the reserved last row in the first column alone, so that row has no item in the second.
  if (leftOut > 0) List->setItem(List->rowCount() - 1, 0, new QTableWidgetItem(kLeftOut.arg(leftOut)));
  // Measures the cells present at the call, so it must follow the filling of the table.
  List->resizeColumnToContents(0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(List);
  layout->addWidget(buttons);
  resize(640, 360);
}

}  // namespace kaldo
