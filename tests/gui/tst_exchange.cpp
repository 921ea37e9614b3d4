// The "Файл" menu's commands for pictures, printing and PNML on the real windows: the picture
// export through its file dialog and the scale of a PNG, the print preview and the page it
// prints, the PNML export, and the import that opens a new model and shows its report; a model
// with nothing to draw and a file that is not PNML. With KALDO_SCREENSHOTS set, the pictures of
// docs/screenshots are made as well.
#include <QAction>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "FileTargets.h"
#include "ShellTestSupport.h"
#include "app/ExchangeCommands.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "editor/NetExport.h"
#include "editor/WorkArea.h"
#include "exchange/Pnml.h"
#include "model/ModelFile.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "script/UnitText.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

TGlavNa1* Main() { return App().MainWindow(); }
TExchangeCommands* Exchange() { return Main()->Exchange; }

QString Example(const char* name) { return QStringLiteral(KALDO_EXAMPLES "/%1.ALF").arg(QLatin1String(name)); }

QAction* FileItem(const QString& caption) {
  for (QAction* item : Main()->FileMenu->actions())
    if (item->text() == caption) return item;
  qWarning("no item %s", qPrintable(caption));
  return nullptr;
}

// Answers a file dialog with the name typed and, when given, the kind of file chosen. The
// dialog is accepted once the catcher's turn is over, so that the catcher answers the boxes the
// dialog may show then.
void AnswerFileDialog(QWidget* modal, const QString& name, const QString& filter = QString()) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  if (dialog == nullptr) return;
  if (!filter.isEmpty()) dialog->selectNameFilter(filter);
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
  QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
}

std::string ModelBytes(TRabForm* area) {
  NoProgress progress;
  return ModelFileBytes(area->Model(), area->ScrollPos(), progress);
}

QSize PngFileSize(const QString& path) { return QImage(path).size(); }

}  // namespace

class TestExchange : public QObject {
  Q_OBJECT
  QTemporaryDir home_;
  QTemporaryDir out_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid() && out_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");
  }
  void init() {
    CreateProgramWindows(QString());
    Settings = DefaultSettings();
  }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  // "Экспорт рисунка…": the file dialog's kind of file decides the format of a name typed
  // without one; a PNG asks for its scale; cancelling either writes nothing.
  void pictureExportThroughItsDialogs_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("asksScale");
    QTest::newRow("an SVG by its extension") << QStringLiteral("net.svg") << QString() << QStringLiteral("net.svg") << false;
    QTest::newRow("a PDF by the kind chosen") << QStringLiteral("net") << QStringLiteral("Документ PDF (*.pdf)")
                                              << QStringLiteral("net.pdf") << false;
    QTest::newRow("a PNG at the scale asked") << QStringLiteral("net") << QStringLiteral("Рисунок PNG (*.png)")
                                              << QStringLiteral("net.png") << true;
    QTest::newRow("the extension wins over the kind") << QStringLiteral("net.PNG") << QStringLiteral("Рисунок SVG (*.svg)")
                                                      << QStringLiteral("net.PNG") << true;
    QTest::newRow("another extension keeps the kind's added") << QStringLiteral("net.v2")
                                                              << QStringLiteral("Документ PDF (*.pdf)")
                                                              << QStringLiteral("net.v2.pdf") << false;
  }
  void pictureExportThroughItsDialogs() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, asksScale);
    QVERIFY(Main()->OpenFileName(Example("router"), true));
    QTemporaryDir dir;
    QString askedText;
    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) {
      if (auto* scale = qobject_cast<QInputDialog*>(modal)) {
        askedText = scale->labelText();
        scale->setDoubleValue(2);
        scale->accept();
        return;
      }
      AnswerFileDialog(modal, dir.filePath(typed), filter);
    };
    FileItem(QStringLiteral("Экспорт рисунка…"))->trigger();
    const QString path = dir.filePath(written);
    QVERIFY2(QFile::exists(path), qPrintable(QDir(dir.path()).entryList().join(QLatin1Char(' '))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(catcher.texts.isEmpty());
    const QRect shown = PictureArea(App().WorkArea()->Model(), true);
    if (asksScale) {
      QCOMPARE(catcher.dialogs.size(), 2);
      // The size at 1 is said: 723 x 301 for router.
      QVERIFY2(askedText.contains(QStringLiteral("%1 × %2").arg(shown.width()).arg(shown.height())), qPrintable(askedText));
      QCOMPARE(PngFileSize(path), PngSize(shown, 2));
    } else {
      QCOMPARE(catcher.dialogs.size(), 1);
      QVERIFY(ReadBytes(QFile::encodeName(path).toStdString()).size() > 100);
    }
  }

  // The suffix the kind adds is there before the dialog asks whether to replace a file: a name
  // typed without it is asked about, and a "no" writes nothing.
  void anExistingPictureIsAskedAboutFirst() {
    QVERIFY(Main()->OpenFileName(Example("bank"), true));
    QTemporaryDir dir;
    QFile old(dir.filePath(QStringLiteral("net.pdf")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    int shown = 0;
    ModalCatcher catcher;  // it answers the question with its accept(), which is not "yes"
    catcher.handler = [&](QWidget* modal) {
      if (++shown == 1)
        AnswerFileDialog(modal, dir.filePath(QStringLiteral("net")), QStringLiteral("Документ PDF (*.pdf)"));
      else
        static_cast<QDialog*>(modal)->reject();  // the dialog stayed open: given up
    };
    FileItem(QStringLiteral("Экспорт рисунка…"))->trigger();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().contains(QStringLiteral("net.pdf")), qPrintable(catcher.texts.first()));
    QCOMPARE(shown, 2);
    QCOMPARE(ReadBytes(QFile::encodeName(dir.filePath(QStringLiteral("net.pdf"))).toStdString()), std::string("old"));
  }

  void cancelledExportsWriteNothing() {
    QVERIFY(Main()->OpenFileName(Example("bank"), true));
    QTemporaryDir dir;
    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) {
      if (auto* scale = qobject_cast<QInputDialog*>(modal)) {
        scale->reject();  // the scale is not given
        return;
      }
      AnswerFileDialog(modal, dir.filePath(QStringLiteral("net.png")));
    };
    FileItem(QStringLiteral("Экспорт рисунка…"))->trigger();
    catcher.handler = [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); };
    FileItem(QStringLiteral("Экспорт рисунка…"))->trigger();
    FileItem(QStringLiteral("Экспорт PNML…"))->trigger();
    QCOMPARE(catcher.dialogs.size(), 4);
    QVERIFY(QDir(dir.path()).isEmpty());
  }

  // A model without elements has nothing to draw or print: it is said before any dialog.
  void anEmptyModelHasNothingToDrawOrPrint() {
    ModalCatcher catcher;
    FileItem(QStringLiteral("Экспорт рисунка…"))->trigger();
    FileItem(QStringLiteral("Печать…"))->trigger();
    QCOMPARE(catcher.texts, (QStringList(2, QStringLiteral("В модели нет ни одного элемента: рисовать нечего."))));
    QVERIFY(catcher.dialogs.isEmpty());
  }

  // "Печать…" shows the print preview of one page, landscape for a wide net, from which the
  // standard print dialog prints; what it prints is the net fitted to the page.
  void printingShowsThePreviewOfOnePage() {
    QVERIFY(Main()->OpenFileName(Example("router"), true));
    int pages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) {
      auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
      if (preview == nullptr) return;
      auto* widget = preview->findChild<QPrintPreviewWidget*>();
      widget->updatePreview();
      pages = widget->pageCount();
      orientation = preview->printer()->pageLayout().orientation();
      preview->reject();
    };
    FileItem(QStringLiteral("Печать…"))->trigger();
    QCOMPARE(catcher.dialogs, QStringList{QStringLiteral("QPrintPreviewDialog")});
    QCOMPARE(pages, 1);
    QCOMPARE(orientation, QPageLayout::Landscape);

    // Printed into a PDF file, as the print dialog's "print to file" does.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = out_.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    Exchange()->PrintNet(&printer);
    QVERIFY(ReadBytes(QFile::encodeName(path).toStdString()).starts_with("%PDF-"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty()) QSKIP("pdfinfo (poppler-utils) is not installed: the printed file's pages are not counted");
    QProcess info;
    info.start(pdfinfo, {path});
    QVERIFY(info.waitForFinished(60000));
    QVERIFY2(QString::fromUtf8(info.readAll()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n"))),
             "one page");
  }

  // "Экспорт PNML…" writes the model as the core writes it, with the extension added; "Импорт
  // PNML…" of that file opens a new model with the very same net and unit text, and nothing to
  // report.
  void pnmlExportAndImportGiveTheModelBack() {
    QVERIFY(Main()->OpenFileName(Example("assembly"), true));
    TRabForm* opened = App().WorkArea();
    const std::string original = ModelBytes(opened);
    const UnitText unit = App().Editor()->CurrentLines();
    const std::string expected =
        PnmlBytes(opened->Model(), opened->ScrollPos(), JoinUnitLines(unit), "assembly");
    const QString path = out_.filePath(QStringLiteral("assembly.pnml"));
    {
      ModalCatcher catcher;
      catcher.handler = [&](QWidget* modal) { AnswerFileDialog(modal, out_.filePath(QStringLiteral("assembly"))); };
      FileItem(QStringLiteral("Экспорт PNML…"))->trigger();
      QVERIFY(catcher.texts.isEmpty());
    }
    QCOMPARE(ReadBytes(QFile::encodeName(path).toStdString()), expected);

    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) { AnswerFileDialog(modal, path); };
    FileItem(QStringLiteral("Импорт PNML…"))->trigger();
    QCOMPARE(catcher.dialogs, QStringList{QStringLiteral("QFileDialog")});  // no report
    QVERIFY(catcher.texts.isEmpty());
    QVERIFY(App().WorkArea() != nullptr);
    QVERIFY(App().WorkArea() != opened);  // a new model, in new windows
    // Nothing of the imported model is saved yet: it counts as modified.
    QCOMPARE(App().WorkArea()->windowTitle(), QStringLiteral("*Графический редактор"));
    QCOMPARE(App().Editor()->windowTitle(), QStringLiteral("*Текстовый редактор"));
    QVERIFY(App().WorkArea()->isVisible() && App().Editor()->isVisible());
    QCOMPARE(ModelBytes(App().WorkArea()), original);
    QCOMPARE(App().Editor()->CurrentLines(), unit);

    // So another import asks to save it first; Cancel keeps it, before any file dialog.
    TRabForm* imported = App().WorkArea();
    catcher.answers = {QMessageBox::Cancel};
    catcher.dialogs.clear();
    FileItem(QStringLiteral("Импорт PNML…"))->trigger();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.dialogs.isEmpty());
    QCOMPARE(App().WorkArea(), imported);
    QVERIFY(Main()->RunEnabled());
  }

  // A net of another tool: the report says what was dropped, what the model has no place for
  // and which names the nodes got.
  void importOfAnotherToolsNetShowsItsReport() {
    QString summary;
    QString report;
    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) {
      if (modal->objectName() == QLatin1String("PnmlReportDialog")) {
        summary = modal->findChild<QLabel*>(QStringLiteral("ReportSummary"))->text();
        report = modal->findChild<QPlainTextEdit*>(QStringLiteral("ReportText"))->toPlainText();
        static_cast<QDialog*>(modal)->accept();
        return;
      }
      AnswerFileDialog(modal, QStringLiteral(KALDO_TEST_DATA "/pnml/other-tool-graphics.pnml"));
    };
    FileItem(QStringLiteral("Импорт PNML…"))->trigger();
    QCOMPARE(catcher.dialogs, (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QDialog")}));
    QVERIFY2(summary.contains(QStringLiteral("«other-tool-graphics.pnml» сделана новая модель: элементов 6, дуг 5")),
             qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("Часть сети не перенесена")), qPrintable(summary));
    const PnmlImportResult expected = ImportPnmlFile(KALDO_TEST_DATA "/pnml/other-tool-graphics.pnml");
    for (const std::string& line : expected.report.Lines())
      QVERIFY2(report.contains(QString::fromStdString(Cp1251ToUtf8(line)).trimmed()), line.c_str());
    for (const char* heading : {"Отброшено:", "Заметки:", "Имена в модели:"})
      QVERIFY2(report.contains(QString::fromUtf8(heading)), heading);
    QVERIFY(report.indexOf(QStringLiteral("Отброшено:")) < report.indexOf(QStringLiteral("Заметки:")));
    QVERIFY(report.contains(QStringLiteral("«pReady» (Ready) -> CIRCLE1")));
    QCOMPARE(ModelBytes(App().WorkArea()), [&] {
      NoProgress progress;
      return ModelFileBytes(*expected.net, expected.scroll, progress);
    }());
  }

  // What cannot be read or written is said; the open model stays as it was.
  void failedExchangeKeepsTheOpenModel_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("a text file imported") << QStringLiteral("import") << QStringLiteral("notes.txt")
                                          << QStringLiteral("Не удалось импортировать PNML из файла");
    QTest::newRow("PNML into a folder") << QStringLiteral("pnml") << QStringLiteral("folder.pnml")
                                        << QStringLiteral("это папка");
    QTest::newRow("a picture into a folder") << QStringLiteral("picture") << QStringLiteral("folder.svg")
                                             << QStringLiteral("это папка");
  }
  void failedExchangeKeepsTheOpenModel() {
    QFETCH(QString, item);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QVERIFY(Main()->OpenFileName(Example("bank"), true));
    TRabForm* opened = App().WorkArea();
    const std::string before = ModelBytes(opened);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.pnml")) && QDir(dir.path()).mkpath(QStringLiteral("folder.svg")));
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("just some notes\n") > 0);
    text.close();
    ModalCatcher catcher;
    // A folder chosen in a file dialog opens it: the commands are given the names directly.
    const QString path = dir.filePath(file);
    if (item == QLatin1String("import"))
      QVERIFY(!Exchange()->ImportPnml(path));
    else if (item == QLatin1String("pnml"))
      QVERIFY(!Exchange()->ExportPnml(path));
    else
      QVERIFY(!Exchange()->ExportPicture(path, 1));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().contains(message), qPrintable(catcher.texts.first()));
    QCOMPARE(App().WorkArea(), opened);
    QCOMPARE(ModelBytes(opened), before);
  }

  // The pictures of docs/screenshots: the File menu, an exported SVG as another program renders
  // it, the print preview, the report of an import.
  void screenshots() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the pictures");
    QVERIFY(Main()->OpenFileName(Example("router"), true));
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));

    Main()->FileMenu->popup(Main()->mapToGlobal(QPoint(10, 30)));
    QVERIFY(QTest::qWaitForWindowExposed(Main()->FileMenu));
    QTest::qWait(200);
    QVERIFY(Main()->FileMenu->grab().save(folder + QStringLiteral("/file-menu-exchange.png")));
    Main()->FileMenu->hide();

    // The SVG rendered by librsvg when it is there (another program), by Qt otherwise.
    const QString svg = out_.filePath(QStringLiteral("router.svg"));
    QVERIFY(Exchange()->ExportPicture(svg, 1));
    const QString rendered = folder + QStringLiteral("/export-svg.png");
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (!rsvg.isEmpty()) {
      QCOMPARE(QProcess::execute(rsvg, {QStringLiteral("--zoom=1.5"), QStringLiteral("--background-color=white"),
                                        QStringLiteral("-o"), rendered, svg}),
               0);
    } else {
      QSvgRenderer renderer(svg);
      QImage image(renderer.viewBox().size() * 3 / 2, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      renderer.render(&painter);
      QVERIFY(image.save(rendered));
    }

    ModalCatcher catcher;
    catcher.handler = [&](QWidget* modal) {
      if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
        preview->resize(1000, 720);
        QTest::qWait(500);
        QVERIFY(preview->grab().save(folder + QStringLiteral("/print-preview.png")));
        preview->reject();
        return;
      }
      if (modal->objectName() == QLatin1String("PnmlReportDialog")) {
        QTest::qWait(300);
        QVERIFY(modal->grab().save(folder + QStringLiteral("/pnml-import-report.png")));
        static_cast<QDialog*>(modal)->accept();
        return;
      }
      AnswerFileDialog(modal, QStringLiteral(KALDO_TEST_DATA "/pnml/other-tool-graphics.pnml"));
    };
    FileItem(QStringLiteral("Печать…"))->trigger();
    FileItem(QStringLiteral("Импорт PNML…"))->trigger();
    QCOMPARE(catcher.dialogs.size(), 3);
  }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
