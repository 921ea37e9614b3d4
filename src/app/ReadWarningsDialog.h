#pragma once
// What the reading of a model file skipped, listed after Open: one row per loss (the object and
// the reason), so that the user knows what a save over the file would lose.
#include <QDialog>
#include <cstddef>
#include <vector>

#include "model/ModelFile.h"

class QTableWidget;

namespace kaldo {

class ReadWarningsDialog : public QDialog {
  Q_OBJECT
 public:
  // `file` as shown to the user; the warnings in Windows-1251, `leftOut` more only counted.
  ReadWarningsDialog(const QString& file, const std::vector<ReadWarning>& warnings, std::size_t leftOut,
                     QWidget* parent = nullptr);

  QTableWidget* List = nullptr;
};

}  // namespace kaldo
