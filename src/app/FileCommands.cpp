// The main window's file commands: New, Open (and opening a model named on the command line) and
// Save As.
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <filesystem>

#include "app/AppInfo.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/FileNames.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

namespace kaldo {

namespace {

std::string ToFileSystem(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromFileSystem(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

const QString kNewWorkAreaCaption = QStringLiteral("Графический редактор");
const QString kEditorCaption = QStringLiteral("Текстовый редактор");
const QString kMissingUnitText = QStringLiteral("Не найден файл: %1\n\rзаменяется стандартным решением");
const QString kFileUnreadable = QStringLiteral("Не удалось прочитать файл: %1");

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

// The readers report failures as results; a failure they raise instead (a folder where a file
// should be, an input error) becomes an empty result, so that a bad file never ends the program.
std::optional<LoadResult> LoadModelGuarded(const std::string& path, Net& net, Progress& progress) {
  try {
    return LoadModelFile(path, net, progress);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<UnitText> ReadUnitTextGuarded(const std::string& path, std::string& error) {
  try {
    return ReadUnitText(path, &error);
  } catch (const std::exception&) {
    error.clear();
    return std::nullopt;
  }
}

}  // namespace

void TGlavNa1::NewModel() {
  // Closing the editor disables Run and discards the working area; then the editor goes too.
  if (TRedactor* editor = Windows().Redactor) {
    editor->hide();
    Windows().Redactor = nullptr;
    editor->deleteLater();
  }
  ScriptEditorClosed();

  auto* area = new TRabForm();
  Windows().RabForm = area;
  auto* editor = new TRedactor();
  Windows().Redactor = editor;

  editor->setWindowTitle(kEditorCaption);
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
  if (withNew || !Windows().RabForm || !Windows().Redactor) NewModel();
  const QString path = QFileInfo(givenPath).absoluteFilePath();
  const std::string fsPath = ToFileSystem(path);

  auto net = std::make_unique<Net>();
  const std::optional<LoadResult> loaded = LoadModelGuarded(fsPath, *net, *progress_);
  if (!loaded || !loaded->Ok()) {
    progress_->SetPosition(0);
    ShowError(this, loaded ? QString::fromStdString(Cp1251ToUtf8(loaded->error)) : kFileUnreadable.arg(path));
    return false;
  }
  Windows().RabForm->AdoptModel(std::move(net), loaded->scroll);

  const QString baseName = FromFileSystem(BaseName(fsPath));
  Windows().RabForm->setWindowTitle(baseName);
  modelDir_ = FromFileSystem(FolderPart(fsPath));

  const std::string unitPath = UnitTextPathForOpen(fsPath);
  std::error_code ignored;
  if (std::filesystem::exists(unitPath, ignored)) {
    std::string error;
    if (std::optional<UnitText> lines = ReadUnitTextGuarded(unitPath, error)) {
      Windows().Redactor->SetLines(*lines);
      Windows().Redactor->setWindowTitle(baseName + QStringLiteral(".ald"));
    } else {
      ShowError(this, error.empty() ? kFileUnreadable.arg(FromFileSystem(unitPath))
                                    : QString::fromStdString(Cp1251ToUtf8(error)));
    }
  } else {
    ShowError(this, kMissingUnitText.arg(FromFileSystem(unitPath)));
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
  TRabForm* area = Windows().RabForm;
  TRedactor* editor = Windows().Redactor;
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
  editor->setWindowTitle(unitName + QStringLiteral(".ald"));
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
