#pragma once
// The "Файл" menu's commands that take the open model to paper and to other programs: "Экспорт
// рисунка…" (SVG, PNG at a chosen scale, PDF of the whole net, editor/NetExport.h), "Печать…"
// (the print preview, from which the standard print dialog prints the net fitted to the page),
// "Экспорт PNML…" and "Импорт PNML…" (exchange/Pnml.h). An imported net becomes a new model that
// has no files yet, opened as New opens one; what the import mapped, noted and dropped is shown.
#include <QObject>
#include <QString>

class QFileDialog;
class QInputDialog;
class QMenu;
class QPrinter;

namespace kaldo {

class OpenModel;
class TGlavNa1;

class TExchangeCommands : public QObject {
  Q_OBJECT
 public:
  TExchangeCommands(OpenModel& model, TGlavNa1& main);

  // Puts the four items, after a separator, at the end of the menu.
  void AddItems(QMenu* menu);

  // The commands with their dialogs.
  void ExportPictureCommand();
  void PrintCommand();
  void ExportPnmlCommand();
  void ImportPnmlCommand();

  // The same without the file dialogs; false (the message shown) when nothing was written or
  // opened. The picture's format follows the extension of `path`.
  bool ExportPicture(const QString& path, double scale);
  bool ExportPnml(const QString& path);
  bool ImportPnml(const QString& path);
  // Paints the open model's net on the printer's page (what the preview shows and what prints).
  void PrintNet(QPrinter* printer);

  QFileDialog* PictureDialog = nullptr;     // "Экспорт рисунка"
  QFileDialog* PnmlExportDialog = nullptr;  // "Экспорт PNML"
  QFileDialog* PnmlImportDialog = nullptr;  // "Импорт PNML"
  QInputDialog* ScaleDialog = nullptr;      // the scale of a PNG

 private:
  QString ChooseFile(QFileDialog* dialog);
  // The scale of a PNG picture, asked; none when cancelled.
  bool AskScale(double* scale);
  // Says that the open model has nothing to draw; true when it has something.
  bool NetHasElements();
  void ShowError(const QString& text);

  OpenModel& model_;
  TGlavNa1& main_;
  double lastScale_ = 1;
};

}  // namespace kaldo
