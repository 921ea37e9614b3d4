// The main window's file commands: New, Open (and opening a model named on the command line) and
// Save As, on the open model's working area and script editor.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include "app/AppInfo.h"
#include "app/MainWindow.h"
#include "app/OpenModel.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/FileNames.h"
#include "model/TextEncoding.h"
#include "script/ModelOpening.h"
#include "script/UnitText.h"

namespace kaldo {

namespace {

std::string ToFileSystem(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromFileSystem(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString UnitTextCaption(const QString& name) {
  return name + QString::fromLatin1(kUnitTextExtension.data(), qsizetype(kUnitTextExtension.size()));
}

const QString kNewWorkAreaCaption = QStringLiteral("Графический редактор");

void ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent);
  box.exec();
}

// Writes the unit text (a failed write leaves the old file whole). Returns the message to show,
// or "".
QString WriteUnitTextReporting(const std::string& path, const UnitText& lines) {
  std::string error;
  if (WriteUnitText(path, lines, &error)) return {};
  return QString::fromStdString(Cp1251ToUtf8(error));
}

}  // namespace

void TGlavNa1::NewModel() {
  // Closing the editor disables Run and discards the working area; then the editor goes too.
  model_.Renew();
  TRedactor* editor = model_.Editor();
  TRabForm* area = model_.WorkArea();
  editor->setWindowTitle(kScriptEditorCaption);
  editor->show();
  area->setWindowTitle(kNewWorkAreaCaption);
  area->show();
  SetRunEnabled(true);
}

QString TGlavNa1::ChooseFile(QFileDialog* dialog) {
  dialog->setDirectory(modelDir_);
  dialog->selectFile(QString());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}

void TGlavNa1::ShowBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void TGlavNa1::ShowNormalPointer() { QGuiApplication::restoreOverrideCursor(); }

void TGlavNa1::OpenCommand() {
  const QString path = ChooseFile(OpenDialog1);
  if (path.isEmpty()) return;
  ShowBusy();
  OpenFileName(path, true);
  ShowNormalPointer();
}

bool TGlavNa1::OpenFileName(const QString& givenPath, bool withNew) {
  if (withNew || !model_.WorkArea() || !model_.Editor()) NewModel();
  const std::string fsPath = ToFileSystem(QFileInfo(givenPath).absoluteFilePath());

  auto net = std::make_unique<Net>();
  OpenedModel opened = OpenModelFiles(fsPath, *net, *progress_);
  if (!opened.modelRead) {
    progress_->SetPosition(0);
    ShowError(this, QString::fromStdString(opened.modelError));
    return false;
  }
  TRabForm* area = model_.WorkArea();
  area->AdoptModel(std::move(net), opened.scroll);
  const QString baseName = FromFileSystem(BaseName(fsPath));
  area->setWindowTitle(baseName);
  modelDir_ = FromFileSystem(FolderPart(fsPath));

  // Without its unit text the model keeps the text the editor has (after New, the template).
  if (opened.unitTextFound == UnitTextFound::Read) {
    model_.Editor()->SetLines(opened.unit);
    model_.Editor()->setWindowTitle(UnitTextCaption(baseName));
  } else {
    ShowError(this, QString::fromStdString(opened.unitTextMessage));
  }
  progress_->SetPosition(0);
  return true;
}

void TGlavNa1::SaveAsCommand() {
  const QString chosen = ChooseFile(SaveDialog1);
  if (chosen.isEmpty()) return;
  SaveAs(chosen);
}

bool TGlavNa1::SaveAs(const QString& chosen) {
  TRabForm* area = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  if (!area || !editor) return false;  // no model open: nothing to save
  const SaveAsNames names = NamesForSaveAs(ToFileSystem(chosen));
  ShowBusy();

  const std::string modelError = SaveModelFile(area->Model(), names.modelPath, area->ScrollPos(), *progress_);
  if (!modelError.empty()) {
    ShowNormalPointer();
    progress_->SetPosition(0);
    ShowError(this, QString::fromStdString(Cp1251ToUtf8(modelError)));
    return false;
  }

  const QString unitName = FromFileSystem(names.unitName);
  // The unit line holds Windows-1251 text; a name it cannot hold leaves the line as it is.
  if (std::optional<std::string> cp1251Name = TryUtf8ToCp1251(unitName.toStdString()))
    editor->SetHeaderLine("Unit", *cp1251Name, 0);
  editor->setWindowTitle(UnitTextCaption(unitName));
  area->setWindowTitle(unitName);

  const QString unitError = WriteUnitTextReporting(names.unitTextPath, editor->CurrentLines());
  ShowNormalPointer();
  progress_->SetPosition(0);
  if (!unitError.isEmpty()) {
    ShowError(this, unitError);
    return false;
  }
  return true;
}

}  // namespace kaldo
