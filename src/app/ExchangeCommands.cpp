/*
 * Carries out the commands for picture export, printing and PNML import and export that are added
 * to a menu. A command first checks that there is something to work on, then asks for a file
 * through a dialog built once in the constructor, and hands the path to a method that does the
 * work and shows a failure in a box. The working area and the script editor are fetched from the
 * open model for each operation and not kept, since an import puts a new model in place of the old
 * one.
 */
#include "app/ExchangeCommands.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "app/MainWindow.h"
#include "app/ModelDocument.h"
#include "app/OpenModel.h"
#include "app/ScriptEditor.h"
#include "editor/NetExport.h"
#include "editor/WorkArea.h"
#include "exchange/Pnml.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

namespace kaldo {

namespace {

// The kinds of picture in the export dialog, with the format of each.
struct PictureKind {
  // This text is also the key by which FormatOfFilter finds the format again from the dialog's
  // selected filter, so each entry's text must differ.
  QString filter;
  PictureFormat format;
};
const PictureKind kPictureKinds[] = {{QStringLiteral("Рисунок SVG (*.svg)"), PictureFormat::Svg},
                                     {QStringLiteral("Рисунок PNG (*.png)"), PictureFormat::Png},
                                     {QStringLiteral("Документ PDF (*.pdf)"), PictureFormat::Pdf}};
const QString kPnmlFilter = QStringLiteral("PNML (*.pnml *.xml)");
const QString kPnmlSuffix = QStringLiteral("pnml");
const QString kNothingToDraw = QStringLiteral("В модели нет ни одного элемента: рисовать нечего.");
const QSize kReportTextSize(680, 300);
const QSize kPreviewSize(1000, 720);

// A filter that matches no entry falls back to SVG.
PictureFormat FormatOfFilter(const QString& filter) {
  for (const PictureKind& kind : kPictureKinds)
    if (kind.filter == filter) return kind.format;
  return PictureFormat::Svg;
}
// The suffix a name typed without one gets: the chosen kind's.
QString SuffixOf(PictureFormat format) { return QString::fromLatin1(PictureExtension(format)).mid(1); }

// Encodes the path the way the file system expects it, which need not be UTF-8; the export and
// import functions take these bytes.
std::string ToFileSystem(const QString& path) { return QFile::encodeName(path).toStdString(); }
// Report lines and PNML error texts arrive as Windows-1251 and must pass through here before they
// are shown.
QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }
// Only the last extension is cut: "net.v2.svg" gives "net.v2".
QString Title(const QString& path) { return QFileInfo(path).completeBaseName(); }

void SetUpFileDialog(QFileDialog* dialog, const char* name, const QString& caption, QFileDialog::AcceptMode mode) {
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setWindowTitle(caption);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  // Opening requires a file that exists; saving accepts a name that does not exist yet.
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
}

QFileDialog* MakeFileDialog(QWidget* parent, const char* name, const QString& caption, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent);
  SetUpFileDialog(dialog, name, caption, mode);
  return dialog;
}

// A name typed without a suffix gets the chosen kind's, before the dialog asks whether a file
// of that name is to be replaced.
class PictureFileDialog : public QFileDialog {
 public:
  explicit PictureFileDialog(QWidget* parent) : QFileDialog(parent) {}
  void accept() override {
    // Set at each accept because the filter may have been changed while the dialog was open. The
    // suffix goes in without its dot: ".png" becomes "png".
    setDefaultSuffix(SuffixOf(FormatOfFilter(selectedNameFilter())));
    QFileDialog::accept();
  }
};


// Counts the visible elements when elements is true, otherwise the visible arcs. Objects that are
// in the list but hidden are left out. The pointers are dereferenced unchecked, so the list must
// hold no null entries.
int VisibleCount(const Net& net, bool elements) {
  int count = 0;
  for (const NetObject& object : net.NetList()) {
    if (elements) {
      if (const auto* e = std::get_if<TimageS*>(&object); e && (*e)->Visible) ++count;
    } else if (const auto* a = std::get_if<TLinia*>(&object); a && (*a)->Visible) {
      ++count;
    }
  }
  return count;
}

QString ReportText(const PnmlReport& report) {
  QStringList lines;
  // An empty list adds neither heading nor blank line, so blank lines appear only between parts
  // that have content.
  auto section = [&lines](const QString& heading, const std::vector<std::string>& items) {
    if (items.empty()) return;
    if (!lines.isEmpty()) lines << QString();
    lines << heading;
    for (const std::string& item : items) lines << QStringLiteral("  ") + FromCp1251(item);
  };
  section(QStringLiteral("Отброшено:"), report.warnings);
  section(QStringLiteral("Заметки:"), report.notes);
  // The name mapping comes last and without a heading of its own; its lines are shown as the
  // report gives them.
  const std::vector<std::string> mapping = report.MappingLines();
  if (!mapping.empty()) {
    if (!lines.isEmpty()) lines << QString();
    for (const std::string& line : mapping) lines << FromCp1251(line);
  }
  return lines.join(QLatin1Char('\n'));
}

// What the import did: how much of the net came over, then what it dropped, its notes and the
// names the nodes got.
void ShowImportReport(QWidget* parent, const QString& source, const Net& net, const PnmlReport& report) {
  // The dialog lives on the stack and is the parent of the widgets made below, so they are deleted
  // with it when the function returns.
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("PnmlReportDialog"));
  dialog.setWindowTitle(QStringLiteral("Импорт PNML"));
  auto* layout = new QVBoxLayout(&dialog);
  QString summary = QStringLiteral("Из файла «%1» сделана новая модель: элементов %2, дуг %3. Она ещё не "
                                   "сохранена.")
                        .arg(QFileInfo(source).fileName())
                        .arg(VisibleCount(net, true))
                        .arg(VisibleCount(net, false));
  if (report.DroppedAnything())
    summary += QStringLiteral("\nЧасть сети не перенесена: она перечислена под «Отброшено».");
  auto* label = new QLabel(summary, &dialog);
  label->setObjectName(QStringLiteral("ReportSummary"));
  label->setWordWrap(true);
  layout->addWidget(label);
  auto* text = new QPlainTextEdit(ReportText(report), &dialog);
  text->setObjectName(QStringLiteral("ReportText"));
  text->setReadOnly(true);
  text->setMinimumSize(kReportTextSize);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace

// The main window is the Qt parent of this object and of the dialogs, so it deletes them. As the
// dialogs are reused for each command, whatever must be fresh is set just before they are shown.
TExchangeCommands::TExchangeCommands(OpenModel& model, TGlavNa1& main) : QObject(&main), model_(model), main_(main) {
  PictureDialog = new PictureFileDialog(&main);
  SetUpFileDialog(PictureDialog, "PictureDialog", QStringLiteral("Экспорт рисунка"), QFileDialog::AcceptSave);
  QStringList filters;
  for (const PictureKind& kind : kPictureKinds) filters << kind.filter;
  PictureDialog->setNameFilters(filters);
  PnmlExportDialog = MakeFileDialog(&main, "PnmlExportDialog", QStringLiteral("Экспорт PNML"), QFileDialog::AcceptSave);
  PnmlExportDialog->setNameFilter(kPnmlFilter);
  PnmlExportDialog->setDefaultSuffix(kPnmlSuffix);
  PnmlImportDialog = MakeFileDialog(&main, "PnmlImportDialog", QStringLiteral("Импорт PNML"), QFileDialog::AcceptOpen);
  PnmlImportDialog->setNameFilter(kPnmlFilter);
  ScaleDialog = new QInputDialog(&main);
  ScaleDialog->setObjectName(QStringLiteral("ScaleDialog"));
  ScaleDialog->setWindowTitle(QStringLiteral("Рисунок PNG"));
  ScaleDialog->setInputMode(QInputDialog::DoubleInput);
  // The range bounds what the user can enter, so an accepted scale lies between these limits.
  ScaleDialog->setDoubleRange(kMinPictureScale, kMaxPictureScale);
  ScaleDialog->setDoubleDecimals(2);
  ScaleDialog->setDoubleStep(0.5);
}

void TExchangeCommands::AddItems(QMenu* menu) {
  menu->addSeparator();
  menu->addAction(QStringLiteral("Экспорт рисунка…"), this, &TExchangeCommands::ExportPictureCommand);
  menu->addAction(QStringLiteral("Печать…"), this, &TExchangeCommands::PrintCommand);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Экспорт PNML…"), this, &TExchangeCommands::ExportPnmlCommand);
  menu->addAction(QStringLiteral("Импорт PNML…"), this, &TExchangeCommands::ImportPnmlCommand);
}

void TExchangeCommands::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, &main_);
  box.exec();
}

// Returns an empty string when the user cancels, which callers take as the end of the command. The
// directory and the name are set anew each time, because the reused dialog would otherwise still
// hold those of its last use.
QString TExchangeCommands::ChooseFile(QFileDialog* dialog) {
  dialog->setDirectory(main_.ModelDir());
  dialog->selectFile(QString());
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().first();
}

// Guards the picture and print commands. With no model it refuses silently; with a model that has
// no visible element it says why. Arcs alone do not count.
bool TExchangeCommands::NetHasElements() {
  TRabForm* area = model_.WorkArea();
  if (area == nullptr) return false;  // no model open
  if (VisibleCount(area->Model(), true) > 0) return true;
  QMessageBox box(QMessageBox::Warning, kApplicationTitle, kNothingToDraw, QMessageBox::Ok, &main_);
  box.exec();
  return false;
}

// ---- pictures ----

void TExchangeCommands::ExportPictureCommand() {
  if (!NetHasElements()) return;
  QString path = ChooseFile(PictureDialog);
  if (path.isEmpty()) return;
  // The typed extension decides the format, ahead of the chosen filter: "net.pdf" entered under
  // the PNG filter is written as PDF.
  std::optional<PictureFormat> format = PictureFormatOf(ToFileSystem(path));
  if (!format) {  // a name with another extension: the chosen kind's is added
    format = FormatOfFilter(PictureDialog->selectedNameFilter());
    // With the PNG filter, "net.txt" becomes "net.txt.png". ExportPicture works out the format
    // from the path again, so the path must end in a known extension by now.
    path += QString::fromLatin1(PictureExtension(*format));
  }
  double scale = 1;
  // Only PNG asks for a scale; the other formats go on with 1. Cancelling the question cancels the
  // export.
  if (*format == PictureFormat::Png && !AskScale(&scale)) return;
  ExportPicture(path, scale);
}

bool TExchangeCommands::AskScale(double* scale) {
  TRabForm* area = model_.WorkArea();
  if (area == nullptr) return false;
  // Measured with the same names setting the export uses, so the size shown in the question is
  // that of the picture at scale 1.
  const QRect picture = PictureArea(area->Model(), Settings.Extensions.ShowNames);
  ScaleDialog->setLabelText(QStringLiteral("Масштаб рисунка (1 — сеть в натуральную величину, %1 × %2 точек):")
                                .arg(picture.width())
                                .arg(picture.height()));
  ScaleDialog->setDoubleValue(lastScale_);
  if (ScaleDialog->exec() != QDialog::Accepted) return false;
  // The scale is remembered only on acceptance: after accepting 2.5 the next question starts at
  // 2.5, while a cancelled one changes nothing.
  lastScale_ = ScaleDialog->doubleValue();
  *scale = lastScale_;
  return true;
}

// Returns true only when the picture was written. A missing model or an unknown extension gives
// false without a message; a failed export shows its error first.
bool TExchangeCommands::ExportPicture(const QString& path, double scale) {
  TRabForm* area = model_.WorkArea();
  if (area == nullptr) return false;
  const std::string fsPath = ToFileSystem(path);
  const std::optional<PictureFormat> format = PictureFormatOf(fsPath);
  if (!format) return false;
  PictureOptions options;
  options.scale = scale;
  options.names = Settings.Extensions.ShowNames;
  options.title = Title(path);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const QString error = ExportNetPicture(area->Model(), fsPath, *format, options);
  // Override cursors form a stack, so each one set needs one restore. It comes before the error
  // box, which would otherwise appear under the wait cursor.
  QGuiApplication::restoreOverrideCursor();
  if (error.isEmpty()) return true;
  ShowError(error);
  return false;
}

// ---- printing ----

void TExchangeCommands::PrintCommand() {
  if (!NetHasElements()) return;
  TRabForm* area = model_.WorkArea();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(area->windowTitle());
  const QRect picture = PictureArea(area->Model(), Settings.Extensions.ShowNames);
  // A net wider than it is tall starts in landscape; a square one, such as 400 by 400, starts in
  // portrait. The user can still change this in the preview.
  printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPrintPreviewDialog preview(&printer, &main_);
  preview.setObjectName(QStringLiteral("PrintPreview"));
  preview.setWindowTitle(QStringLiteral("Печать сети"));
  preview.resize(kPreviewSize.boundedTo(main_.screen()->availableSize()));
  // The preview emits this signal whenever it needs the pages, for instance after the page setup
  // changed, so PrintNet may run several times for one command and has to draw the whole page each
  // time.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TExchangeCommands::PrintNet);
  preview.exec();
}

void TExchangeCommands::PrintNet(QPrinter* printer) {
  TRabForm* area = model_.WorkArea();
  if (area == nullptr) return;
  QPainter painter;
  if (!painter.begin(printer)) return;
  // The page size and resolution are read from the printer at each call, so they follow changes
  // made in the preview.
  PaintNetOnPage(painter, area->Model(), QRect(0, 0, printer->width(), printer->height()), printer->resolution(),
                 Settings.Extensions.ShowNames);
  painter.end();
}

// ---- PNML ----

void TExchangeCommands::ExportPnmlCommand() {
  // An open model is enough here: unlike the picture commands, this one also accepts a net without
  // elements.
  if (model_.WorkArea() == nullptr) return;
  const QString path = ChooseFile(PnmlExportDialog);
  if (!path.isEmpty()) ExportPnml(path);
}

bool TExchangeCommands::ExportPnml(const QString& path) {
  TRabForm* area = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  if (area == nullptr || editor == nullptr) return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The net and the unit text come from the open windows and not from the model's files, so
  // changes not yet saved are exported too.
  const std::string error = ExportPnmlFile(ToFileSystem(path), area->Model(), area->ScrollPos(),
                                           JoinUnitLines(editor->CurrentLines()), Title(path).toStdString());
  QGuiApplication::restoreOverrideCursor();
  if (error.empty()) return true;
  ShowError(FromCp1251(error));
  return false;
}

void TExchangeCommands::ImportPnmlCommand() {
  // Asked before the file is chosen: if the answer is to stop, no file dialog opens and the open
  // model stays.
  if (!main_.AskToSaveChanges()) return;  // the import takes the open model's place
  const QString path = ChooseFile(PnmlImportDialog);
  if (!path.isEmpty()) ImportPnml(path);
}

bool TExchangeCommands::ImportPnml(const QString& path) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The file is read completely into a separate result before the open model is touched; replacing
  // the model first would lose it when the file cannot be read.
  PnmlImportResult imported = ImportPnmlFile(ToFileSystem(path));
  QGuiApplication::restoreOverrideCursor();
  if (!imported.Ok()) {
    ShowError(FromCp1251(imported.error));  // the open model stays as it was
    return false;
  }
  // A new model, as New makes one, holding the imported net and unit text; it has no files yet.
  main_.NewModel();
  // Fetched only after NewModel, which replaces both windows; pointers taken earlier would refer
  // to the old ones.
  TRabForm* area = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  if (area == nullptr || editor == nullptr) return false;
  // The net is moved into the working area, so imported.net must not be used below; the report
  // therefore counts in area->Model().
  area->AdoptModel(std::move(imported.net), imported.scroll);
  editor->SetLines(SplitUnitLines(imported.unitBytes));
  // Comes after the net and the text are in place, so the finished import counts as unsaved
  // changes and closing it asks about saving.
  model_.Document().SetModified();  // nothing of it is saved yet
  // An import with nothing to report opens no dialog. Dropped parts are only reported: the result
  // is still true, since a new model was made.
  const std::vector<std::string> lines = imported.report.Lines();
  if (!lines.empty()) ShowImportReport(&main_, path, area->Model(), imported.report);
  return true;
}

}  // namespace kaldo
