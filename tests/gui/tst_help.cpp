// The help: F1 on every word of the language (the core's own list) opens that word's page, F1
// elsewhere opens the guide, the "Помощь" menu, the guide's chapters and the reference's pages
// are those of docs/ (nothing missing, nothing left over), every link and picture of every page
// resolves, the search field filters the index. With KALDO_SCREENSHOTS set to a folder, the
// picture of the reference window is written there.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/HelpWindow.h"
#include "app/Inspector.h"
#include "app/MainWindow.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/TextEncoding.h"
#include "model/TextHelpers.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

QString Name(const LanguageWord& word) {
  return QString::fromLatin1(word.name.data(), static_cast<qsizetype>(word.name.size()));
}

QUrl FirstChapter() { return GuideChapters().value(0); }

// Puts one line in the editor with the caret at `column` and presses F1 there.
void F1InEditorAt(const std::string& line, int column) {
  TRedactor* editor = App().Editor();
  editor->SetLines({line});
  QTextCursor cursor(editor->RichEdit1->document()->firstBlock());
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
  editor->RichEdit1->setTextCursor(cursor);
  QTest::keyClick(editor->RichEdit1, Qt::Key_F1);
}

// The titles of the Markdown pages in a folder of docs/, in the order of their file names.
QStringList SourceTitles(const QString& folder) {
  QStringList titles;
  const QDir dir(QStringLiteral(KALDO_DOCS "/") + folder);
  for (const QString& file : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
    QFile page(dir.filePath(file));
    if (!page.open(QIODevice::ReadOnly)) return {};
    QString title;
    for (const QString& line : QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1Char('#'))) {
        title = line.mid(line.indexOf(QLatin1Char(' ')) + 1).trimmed();
        title.remove(QRegularExpression(QStringLiteral("\\s*\\{#[^}]*\\}$"))).remove(QLatin1Char('`'));
        title.remove(QStringLiteral("**"));
        break;
      }
    }
    titles << title;
  }
  return titles;
}

QStringList Titles(const QList<QUrl>& pages) {
  QStringList titles;
  for (const QUrl& page : pages) titles << PageTitle(page);
  return titles;
}

// Every page the resources hold.
QList<QUrl> AllPages() {
  QList<QUrl> pages;
  QDirIterator it(QStringLiteral(":/help"), {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) pages << QUrl(QStringLiteral("qrc") + it.next());
  return pages;
}

QString Read(const QUrl& page) {
  QFile file(QLatin1Char(':') + page.path());
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Typing text that no Latin key gives (Cyrillic), a key press per character.
void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

QList<QTreeWidgetItem*> VisiblePages(QTreeWidget* index) {
  QList<QTreeWidgetItem*> shown;
  for (QTreeWidgetItemIterator it(index); *it; ++it) {
    bool visible = !(*it)->isHidden();
    for (QTreeWidgetItem* p = (*it)->parent(); p && visible; p = p->parent()) visible = !p->isHidden();
    if (visible && (*it)->data(0, Qt::UserRole).toUrl().isValid()) shown << *it;
  }
  return shown;
}

}  // namespace

class TestHelp : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");
  }
  void init() { CreateProgramWindows(QString()); }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  // Every word the passes and the run recognise has its page, and F1 in the editor on the word
  // opens it: in the word, at its end, in any case of its Latin letters.
  void f1OpensThePageOfEveryWordOfTheLanguage() {
    for (const LanguageWord& word : kLanguageWords) {
      const QUrl page = ReferencePageOf(word);
      const QString title = PageTitle(page);
      QVERIFY2(!title.isEmpty(), qPrintable(QStringLiteral("no page for ") + Name(word)));
      if (word.kind == WordKind::Operator)
        QVERIFY2(title.contains(Name(word)), qPrintable(title));
      else
        QCOMPARE(title, Name(word));

      const std::string written = word.kind == WordKind::Operator ? "x := 2" + std::string(word.name) + "3;"
                                                                  : "x := " + LowerLatin(word.name) + ";";
      const int at = static_cast<int>(written.find(word.kind == WordKind::Operator ? std::string(word.name)
                                                                                    : LowerLatin(word.name)));
      for (int column : {at, at + static_cast<int>(word.name.size()) - 1, at + static_cast<int>(word.name.size())}) {
        if (word.kind == WordKind::Operator && column > at + 1) continue;
        App().Help()->ShowPage(FirstChapter());
        F1InEditorAt(written, column);
        QVERIFY2(App().Help()->isVisible(), qPrintable(Name(word)));
        QCOMPARE(App().Help()->CurrentPage(), page);
      }
    }
  }

  // The word pages are the list's: a page in docs/reference/words for no word is a page F1
  // never reaches.
  void everyWordPageIsAWordOfTheLanguage() {
    QSet<QString> reached;
    for (const LanguageWord& word : kLanguageWords) reached << ReferencePageOf(word).fileName();
    const QDir words(QStringLiteral(":/help/reference/words"));
    for (const QString& file : words.entryList({QStringLiteral("*.html")}, QDir::Files))
      QVERIFY2(reached.contains(file), qPrintable(file));
  }

  void f1ElsewhereOpensTheGuide_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("editor, an element's header") << "editor";
    QTest::newRow("editor, a blank") << "blank";
    QTest::newRow("main window") << "main";
    QTest::newRow("working area") << "area";
    QTest::newRow("inspector") << "inspector";
  }
  void f1ElsewhereOpensTheGuide() {
    QFETCH(QString, where);
    if (where == QStringLiteral("editor")) {
      F1InEditorAt("Procedure CIRCLE1OnChange(NameComponent:TComponent);", 14);
    } else if (where == QStringLiteral("blank")) {
      F1InEditorAt("x  := 1;", 2);
    } else if (where == QStringLiteral("main")) {
      QTest::keyClick(App().MainWindow(), Qt::Key_F1);
    } else if (where == QStringLiteral("area")) {
      QTest::keyClick(App().WorkArea(), Qt::Key_F1);
    } else {
      QTest::keyClick(App().Inspector(), Qt::Key_F1);
    }
    QVERIFY(App().Help()->isVisible());
    QCOMPARE(App().Help()->CurrentPage(), FirstChapter());
    // The guide comes back where the reader left it.
    const QUrl later = GuideChapters().value(3);
    App().Help()->ShowPage(later);
    App().Help()->ShowReference();
    QTest::keyClick(App().MainWindow(), Qt::Key_F1);
    QCOMPARE(App().Help()->CurrentPage(), later);
  }

  void editorMenuAsksForTheWordsPage() {
    App().Editor()->SetLines({"Delete_Fishka;"});
    App().Editor()->RichEdit1->moveCursor(QTextCursor::Start);
    // The text's context menu item (F1 itself goes through the keys every window shares).
    QAction* item = nullptr;
    for (QAction* action : App().Editor()->findChildren<QAction*>())
      if (action->text().startsWith(QStringLiteral("Справка по слову"))) item = action;
    QVERIFY(item != nullptr);
    item->trigger();
    QCOMPARE(App().Help()->CurrentPage(), ReferencePageOf(WordOf(Word::DeleteFishka)));
  }

  void helpMenuOpensTheGuideAndTheReference() {
    const QList<QAction*> items = App().MainWindow()->HelpMenu->actions();
    QCOMPARE(items.size(), 4);
    items[0]->trigger();
    QCOMPARE(App().Help()->CurrentPage(), FirstChapter());
    items[1]->trigger();
    QCOMPARE(App().Help()->CurrentPage(), ReferenceTopics().value(0));
    QVERIFY(App().Help()->isVisible());
  }

  // The shipped pages are the pages of docs/: the same chapters in the same order with the same
  // titles (a chapter added there is in the program, one removed is gone).
  void pagesAreThoseOfTheDocsFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("guide") << "guide";
    QTest::newRow("reference") << "reference";
    QTest::newRow("words") << "reference/words";
  }
  void pagesAreThoseOfTheDocsFolder() {
    QFETCH(QString, folder);
    const QStringList sources = SourceTitles(folder);
    QVERIFY(!sources.isEmpty());
    QList<QUrl> shipped;
    const QDir dir(QStringLiteral(":/help/") + folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
      shipped << QUrl(QStringLiteral("qrc:/help/") + folder + QLatin1Char('/') + file);
    QCOMPARE(Titles(shipped), sources);
    if (folder == QStringLiteral("guide")) QCOMPARE(shipped, GuideChapters());
  }

  void indexListsEveryPage() {
    QTreeWidget* index = App().Help()->Index;
    QSet<QUrl> listed;
    for (QTreeWidgetItemIterator it(index); *it; ++it)
      if (const QUrl page = (*it)->data(0, Qt::UserRole).toUrl(); page.isValid()) listed << page;
    for (const QUrl& page : AllPages()) QVERIFY2(listed.contains(page), qPrintable(page.toString()));
  }

  // Links between the pages, to their anchors and to the pictures all lead somewhere.
  void everyLinkAndPictureResolves() {
    static const QRegularExpression target(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    int links = 0;
    for (const QUrl& page : AllPages()) {
      const QString html = Read(page);
      for (auto match = target.globalMatch(html); match.hasNext();) {
        const QString link = match.next().captured(1);
        if (link.startsWith(QStringLiteral("http")) || link.startsWith(QStringLiteral("mailto:"))) continue;
        const QUrl resolved = page.resolved(QUrl(link));
        const QString where = page.toString() + QStringLiteral(" -> ") + link;
        QVERIFY2(QFile::exists(QLatin1Char(':') + resolved.path()), qPrintable(where));
        if (resolved.hasFragment())
          QVERIFY2(Read(resolved).contains(QStringLiteral("name=\"%1\"").arg(resolved.fragment())), qPrintable(where));
        ++links;
      }
    }
    QVERIFY(links > 0);
  }

  void searchKeepsThePagesHoldingEveryWord() {
    THelpWindow* help = App().Help();
    help->ShowGuide();
    TypeText(help->SearchField, QStringLiteral("Sum_Size склеиваются"));
    const QList<QTreeWidgetItem*> shown = VisiblePages(help->Index);
    QVERIFY(!shown.isEmpty());
    bool wordPage = false;
    for (QTreeWidgetItem* item : shown) {
      QTextDocument text;
      text.setHtml(Read(item->data(0, Qt::UserRole).toUrl()));
      const QString plain = text.toPlainText();
      QVERIFY2(plain.contains(QStringLiteral("Sum_Size"), Qt::CaseInsensitive), qPrintable(item->text(0)));
      QVERIFY2(plain.contains(QStringLiteral("склеиваются"), Qt::CaseInsensitive), qPrintable(item->text(0)));
      wordPage = wordPage || item->data(0, Qt::UserRole).toUrl() == ReferencePageOf(WordOf(Word::SumSize));
    }
    QVERIFY(wordPage);
    QVERIFY(VisiblePages(help->Index).size() < AllPages().size());
    QTest::keyClick(help->SearchField, Qt::Key_Return);  // the first page found
    QCOMPARE(help->CurrentPage(), shown.first()->data(0, Qt::UserRole).toUrl());
    help->SearchField->clear();
    QCOMPARE(VisiblePages(help->Index).size(), AllPages().size());
    TypeText(help->SearchField, QStringLiteral("нигденетакогослова"));
    QVERIFY(VisiblePages(help->Index).isEmpty());
  }

  void linksInAPageOpenTheirPages() {
    THelpWindow* help = App().Help();
    help->ShowPage(ReferencePageOf(WordOf(Word::Then)));
    QVERIFY(help->Browser->toHtml().contains(QStringLiteral("if.html")));
    help->Browser->setSource(help->CurrentPage().resolved(QUrl(QStringLiteral("if.html"))));
    QCOMPARE(help->CurrentPage(), ReferencePageOf(WordOf(Word::If)));
    QCOMPARE(help->Index->currentItem()->text(0), QStringLiteral("if"));
    help->Browser->backward();
    QCOMPARE(help->CurrentPage(), ReferencePageOf(WordOf(Word::Then)));
  }

  void screenshotOfTheReference() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the pictures");
    THelpWindow* help = App().Help();
    help->ShowHelpFor(&WordOf(Word::If));
    help->resize(1000, 640);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QApplication::processEvents();
    QVERIFY(help->grab().save(folder + QStringLiteral("/help-reference.png")));
  }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
