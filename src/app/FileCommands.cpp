// The main window's file commands: New, Open (and opening a model named on the command line or
// in the recent list), Save and Save As on the open model's working area and script editor, the
// question before a modified model is given up, and restoring an autosave.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/AppInfo.h"
#include "app/MainWindow.h"
#include "app/ModelDocument.h"
#include "app/OpenModel.h"
#include "app/ReadWarningsDialog.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/Autosave.h"
#include "model/ExtensionSettings.h"
#include "model/FileNames.h"
#include "model/ModelPair.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/ModelOpening.h"
#include "script/ScriptEditorRules.h"
#include "script/UnitText.h"

namespace kaldo {

namespace {

std::string ToFileSystem(const QString& path) { return QFile::encodeName(path).toStdString(); }
// A file name as shown: bytes that are no UTF-8 become the replacement character.
QString FromFileSystem(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
// Decodes error texts of SaveModelPair and InstallNewerPair, which arrive in Windows-1251.
// Messages from OpenModelFiles are UTF-8 and go through QString::fromStdString instead; mixing the
// two garbles Russian text.
QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }
// The extension is passed with its length, so it need not end in a zero byte.
QString UnitTextCaption(const QString& name) {
  return name + QString::fromLatin1(kUnitTextExtension.data(), qsizetype(kUnitTextExtension.size()));
}
QString Moment(long long secondsSinceEpoch) {
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

const QString kNewWorkAreaCaption = QStringLiteral("Графический редактор");
const QString kSaveChanges = QStringLiteral("Сохранить изменения в модели «%1»?");
const QString kReplaceOne = QStringLiteral("Файл «%1» уже существует.\nЗаменить его?");
const QString kReplaceBoth = QStringLiteral("Файлы «%1» и «%2» уже существуют.\nЗаменить их?");
const QString kSaveOverLossy = QStringLiteral(
    "Модель прочитана из файла «%1» не полностью: при чтении пропущено %2 (список был показан при "
    "открытии). Сохранение поверх этого файла потеряет пропущенное.\nВсё равно сохранить?");
const QString kNewerPair = QStringLiteral(
    "Сохранение модели «%1» было прервано, но новые файлы модели успели записаться полностью "
    "(%2).\nОткрыть их? «Нет» открывает модель такой, какой она была до того сохранения.");
const QString kRecentMissing = QStringLiteral("Файл «%1» не найден; он убран из списка последних моделей.");
const QString kRecentNone = QStringLiteral("(нет)");
const QString kAutosaveUnreadable = QStringLiteral("Автосохранение не открылось: %1");

// Russian captions on the standard buttons, whether or not Qt's translations are installed.
void NameButtons(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, QString> names[] = {
      {QMessageBox::Save, QStringLiteral("Сохранить")}, {QMessageBox::Discard, QStringLiteral("Не сохранять")},
      {QMessageBox::Cancel, QStringLiteral("Отмена")},  {QMessageBox::Yes, QStringLiteral("Да")},
      {QMessageBox::No, QStringLiteral("Нет")},
  };
  // box.button gives null for a button the box was not built with, so one table serves both the
  // Save/Discard/Cancel and the Yes/No questions.
  for (const auto& [which, text] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(text);
}

// The parent of a question: the window the user works in, when it is one of the program's.
QWidget* AskingWindow(QWidget* fallback) {
  QWidget* active = QApplication::activeWindow();
  // With another program in front there is no active window, and a modal one is passed over; both
  // cases fall back to the caller's window.
  return active != nullptr && !active->isModal() ? active : fallback;
}

// Blocks until answered. Closing the box with Escape counts as Cancel where that button exists and
// otherwise as No, so a dismissed question never saves, replaces or discards anything.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  QMessageBox box(QMessageBox::Question, kApplicationTitle, text, buttons, parent);
  NameButtons(box);
  box.setDefaultButton(defaultButton);
  box.exec();
  return box.standardButton(box.clickedButton());
}

void ShowError(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent);
  box.exec();
}

// Something stands under the name (a link to nothing too).
bool Exists(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, where stat would fail on a dangling one. Any failure counts as
  // absent, a folder that may not be searched included.
  return ::lstat(path.c_str(), &info) == 0;
}

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// file. An empty path equals nothing, not even another empty one: a document without a lossy
// source therefore matches no save target.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat first {};
  struct stat second {};
  // When either file cannot be examined, for instance because it does not exist yet, only the text
  // of the paths is left to compare.
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return a == b;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  // On an error absolute() returns an empty path and the given one is kept. Normalising works on
  // the text alone, without resolving links: "/m/a/../b" becomes "/m/b".
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

// The file system's bytes of a path typed or picked in a file dialog. Qt takes file names as
// UTF-8; a file named in Windows-1251 bytes (as on old shares) is reached by typing its name,
// whose Windows-1251 bytes are taken when a file stands under them and none under the UTF-8 ones.
std::string TypedPath(const QString& path, const std::function<bool(const std::string&)>& present) {
  const std::string utf8 = ToFileSystem(path);
  if (present(utf8)) return utf8;
  const QFileInfo info(path);
  const std::optional<std::string> cp1251 = TryUtf8ToCp1251(info.fileName().toStdString());
  // Stops when the name has no Windows-1251 form, or when both encodings give the same bytes, as
  // for a plain ASCII name: there is no second spelling to try.
  if (!cp1251 || *cp1251 == info.fileName().toStdString()) return utf8;
  // Only the last component is re-encoded; the folder keeps its UTF-8 bytes. A file named "Ж" is
  // first looked for as D0 96, then as C6.
  const std::string other = ToFileSystem(info.path()) + "/" + *cp1251;
  // When neither spelling exists the UTF-8 one wins, so newly created files get UTF-8 names.
  return present(other) ? other : utf8;
}

// The presence test for Save As: one file of the pair is enough, so a unit text standing alone
// under Windows-1251 bytes still decides the spelling for both.
bool ModelFilesPresent(const std::string& chosen) {
  const SaveAsNames names = NamesForSaveAs(chosen);
  return Exists(names.modelPath) || Exists(names.unitTextPath);
}

}  // namespace

// ---------------------------------------------------------------- asking first

bool TGlavNa1::AskToSaveChanges() {
  // True means the caller may give the model up. Nothing is asked when there are no changes or
  // when a window of the model is missing.
  if (!model_.Document().Modified() || !model_.WorkArea() || !model_.Editor()) return true;
  switch (Ask(AskingWindow(this), kSaveChanges.arg(model_.Document().DisplayName()),
              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    // A failed save, or a Save As dialog that was cancelled, returns false and so also stops the
    // New or Open that asked.
    case QMessageBox::Save: return SaveCommand();
    case QMessageBox::Discard: return true;
    default: return false;
  }
}

void TGlavNa1::NewCommand() {
  if (AskToSaveChanges()) NewModel();
}

void TGlavNa1::OpenCommand() {
  if (!AskToSaveChanges()) return;
  const QString chosen = ChooseFile(OpenDialog1);
  if (chosen.isEmpty()) return;
  OpenFile(TypedPath(chosen, Exists), true);
}

void TGlavNa1::OpenRecent(const std::string& path) {
  // Checked before the question about unsaved changes, so a dead entry costs the user no needless
  // decision.
  if (!Exists(path)) {
    std::vector<std::string>& recent = Settings.RecentFiles;
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    ShowError(this, kRecentMissing.arg(FromFileSystem(path)));
    return;
  }
  if (AskToSaveChanges()) OpenFile(path, true);
}

// ---------------------------------------------------------------- New and Open

void TGlavNa1::NewModel() {
  // Closing the editor disables Run and discards the working area; then the editor goes too.
  model_.Renew();
  // Fetched only after Renew, which discards the previous windows; pointers taken before it would
  // dangle.
  TRedactor* editor = model_.Editor();
  TRabForm* area = model_.WorkArea();
  ModelDocument& document = model_.Document();
  document.SetCaptions(kNewWorkAreaCaption, kScriptEditorCaption);
  document.SetNoFiles();
  // An empty source matches no file in SameFile, so the first save of a new model raises no
  // question about lost content.
  document.SetLossySource({}, 0);
  editor->show();
  area->show();
  SetRunEnabled(true);
}

QString TGlavNa1::ChooseFile(QFileDialog* dialog) {
  dialog->setDirectory(modelDir_);
  // Clears the name left from the dialog's previous use.
  dialog->selectFile(QString());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}

// Override cursors form a stack: each call needs exactly one ShowNormalPointer, made before any
// message box so that the box does not appear under a wait cursor.
void TGlavNa1::ShowBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void TGlavNa1::ShowNormalPointer() { QGuiApplication::restoreOverrideCursor(); }

// Converts the name and nothing more: unsaved changes are not asked about, and no Windows-1251
// spelling is tried.
bool TGlavNa1::OpenFileName(const QString& givenPath, bool withNew) {
  return OpenFile(ToFileSystem(givenPath), withNew);
}

// Returns true only when the newer files were put in place. OpenFile ignores the result, because
// after a refusal or a failed installation it still tries to open what stands under the path.
bool TGlavNa1::OfferNewerPair(const std::string& path) {
  const std::optional<NewerPair> pair = FindNewerPair(path);
  if (!pair) return false;
  const QString question = kNewerPair.arg(FromFileSystem(BaseName(path)), Moment(pair->savedAt));
  if (Ask(AskingWindow(this), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
    return false;  // the next save of the model removes what was left
  if (const std::string error = InstallNewerPair(*pair, path); !error.empty()) {
    ShowError(this, FromCp1251(error));
    return false;
  }
  return true;
}

bool TGlavNa1::OpenFile(const std::string& givenPath, bool withNew) {
  // The path goes into the document and the recent list, where a relative one would depend on the
  // current folder.
  const std::string path = Absolute(givenPath);
  OfferNewerPair(path);

  // The files are read before anything of the open model is given up.
  auto net = std::make_unique<Net>();
  ShowBusy();
  OpenedModel opened = OpenModelFiles(path, *net, *progress_);
  ShowNormalPointer();
  progress_->Reset();
  // Up to here the reading filled only the separate net, so a failure leaves the open model, its
  // captions and its files as they were.
  if (!opened.modelRead) {
    ShowError(this, QString::fromStdString(opened.modelError));
    return false;
  }

  // NewModel replaces the windows, so the area and editor are fetched after it. With withNew
  // false, existing windows are reused and their content replaced.
  if (withNew || !model_.WorkArea() || !model_.Editor()) NewModel();
  TRabForm* area = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  ModelDocument& document = model_.Document();
  area->AdoptModel(std::move(net), opened.scroll);
  const QString baseName = FromFileSystem(BaseName(path));
  modelDir_ = FromFileSystem(FolderPart(path));
  // Without its unit text the model keeps the text the editor has (after New, the template).
  const bool unitRead = opened.unitTextFound == UnitTextFound::Read;
  if (unitRead) editor->SetLines(opened.unit);
  document.SetCaptions(baseName, unitRead ? UnitTextCaption(baseName) : document.EditorCaption());
  document.SetFiles(path, opened.unitTextPath);
  // Counts the warnings left out of the list too: 100 listed and 20 left out are recorded as 120
  // losses.
  document.SetLossySource(path, opened.warnings.size() + opened.warningsLeftOut);
  RememberRecent(path);

  // A missing unit text is reported but is no failure: the net is already adopted and the result
  // stays true.
  if (!unitRead) ShowError(this, QString::fromStdString(opened.unitTextMessage));
  if (opened.Lossy()) {
    ReadWarningsDialog list(FromFileSystem(path), opened.warnings, opened.warningsLeftOut, this);
    list.exec();
  }
  return true;
}

bool TGlavNa1::RestoreAutosave(const Autosave& left) {
  auto net = std::make_unique<Net>();
  OpenedModel opened = OpenModelFiles(left.modelFile, *net, *progress_);
  progress_->Reset();
  // Stricter than OpenFile: both the net and the unit text must be read, otherwise nothing of the
  // open model is touched.
  if (!opened.modelRead || opened.unitTextFound != UnitTextFound::Read) {
    ShowError(this, kAutosaveUnreadable.arg(QString::fromStdString(
                        opened.modelRead ? opened.unitTextMessage : opened.modelError)));
    return false;
  }
  if (!model_.WorkArea() || !model_.Editor()) NewModel();
  model_.WorkArea()->AdoptModel(std::move(net), opened.scroll);
  model_.Editor()->SetLines(opened.unit);
  ModelDocument& document = model_.Document();
  if (left.modelPath.empty()) {
    document.SetNoFiles();
  } else {
    const QString baseName = FromFileSystem(BaseName(left.modelPath));
    document.SetCaptions(baseName, UnitTextCaption(baseName));
    // The content came from left.modelFile, but the document is pointed at the model's own path,
    // so Save writes there and not into the autosave.
    document.SetFiles(left.modelPath, UnitTextPathForOpen(left.modelPath));
  }
  document.SetLossySource({}, 0);
  document.SetModified();  // no file of its own holds these changes yet
  return true;
}

// ---------------------------------------------------------------- Save and Save As

bool TGlavNa1::SaveCommand() {
  if (!model_.WorkArea() || !model_.Editor()) return false;  // no model open: nothing to save
  const ModelDocument& document = model_.Document();
  // A model that has never had a file gets its name through Save As.
  if (document.ModelPath().empty()) return SaveAsCommand();
  return SaveTo({document.ModelPath(), document.UnitTextPath(), BaseName(document.ModelPath())});
}

bool TGlavNa1::SaveAsCommand() {
  if (!model_.WorkArea() || !model_.Editor()) return false;
  const QString chosen = ChooseFile(SaveDialog1);
  if (chosen.isEmpty()) return false;
  const SaveAsNames names = NamesForSaveAs(TypedPath(chosen, ModelFilesPresent));
  if (!MayReplaceFilesOf(names)) return false;
  return SaveTo(names);
}

// Takes the name as given, without asking about replacing existing files; SaveTo still asks before
// writing over a lossy source.
bool TGlavNa1::SaveAs(const QString& chosen) { return SaveTo(NamesForSaveAs(ToFileSystem(chosen))); }

bool TGlavNa1::MayReplaceFilesOf(const SaveAsNames& names) {
  QStringList present;
  for (const std::string* path : {&names.modelPath, &names.unitTextPath})
    if (Exists(*path)) present << FromFileSystem(FileNamePart(*path));
  if (present.isEmpty()) return true;
  // Both names go in with a single arg call, so a "%2" inside the first name is not taken for the
  // second placeholder.
  const QString question = present.size() == 1 ? kReplaceOne.arg(present[0]) : kReplaceBoth.arg(present[0], present[1]);
  return Ask(AskingWindow(this), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool TGlavNa1::MaySaveOverLossySource(const SaveAsNames& names) {
  const ModelDocument& document = model_.Document();
  // Compared by file identity, so reaching the source through a link or another spelling still
  // brings up the question.
  if (!SameFile(document.LossySource(), names.modelPath)) return true;
  const QString question = kSaveOverLossy.arg(FromFileSystem(document.LossySource())).arg(document.Losses());
  return Ask(AskingWindow(this), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool TGlavNa1::SaveTo(const SaveAsNames& names) {
  TRabForm* area = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  if (!area || !editor) return false;  // no model open: nothing to save
  if (!MaySaveOverLossySource(names)) return false;

  // The unit line names the unit after the files; the editor shows it once they are written.
  const std::optional<std::string> unitName = UnitNameText(names.unitName);
  // The header is changed in a copy of the text. If writing fails, the editor still shows the old
  // unit name; it gets the new one only after success.
  UnitText lines = editor->CurrentLines();
  if (unitName) SetHeaderLine(lines, "Unit", *unitName, 0);
  ShowBusy();
  const std::string error = SaveModelPair(area->Model(), area->ScrollPos(), JoinUnitLines(lines), names.modelPath,
                                          names.unitTextPath, *progress_);
  ShowNormalPointer();
  progress_->Reset();
  if (!error.empty()) {
    ShowError(this, FromCp1251(error));
    return false;
  }
  if (unitName) editor->SetHeaderLine("Unit", *unitName, 0);
  ModelDocument& document = model_.Document();
  const QString caption = FromFileSystem(names.unitName);
  document.SetCaptions(caption, UnitTextCaption(caption));
  // Once the source is overwritten there is nothing left in it to lose. After saving elsewhere the
  // record stays, so a later save onto the original file asks again.
  if (SameFile(document.LossySource(), names.modelPath)) document.SetLossySource({}, 0);
  document.SetFiles(names.modelPath, names.unitTextPath);
  RememberRecent(names.modelPath);
  return true;
}

// ---------------------------------------------------------------- recent models

void TGlavNa1::RememberRecent(const std::string& path) {
  Settings.RecentFiles = WithRecentFile(Settings.RecentFiles, path);
}

void TGlavNa1::UpdateRecentMenu() {
  RecentMenu->clear();
  int number = 0;
  for (const std::string& path : Settings.RecentFiles) {
    ++number;
    // The number is filled in before the file name, so percent signs in a name are not taken for
    // placeholders. The ampersand makes the digit the item's access key.
    QAction* item = RecentMenu->addAction(QStringLiteral("&%1  %2").arg(number).arg(FromFileSystem(path)));
    // The path is captured by copy: OpenRecent erases the entry from the list and still needs the
    // path afterwards for its message.
    connect(item, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  if (number == 0) RecentMenu->addAction(kRecentNone)->setEnabled(false);
}

}  // namespace kaldo
