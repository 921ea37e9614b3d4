// The script editor's commands with real keys: the language's colours on a sample text (the
// format at positions) and against backgrounds, completion, find and replace, go to a line and
// to a procedure, commenting lines, the bracket pair, the margin's marks. With KALDO_SCREENSHOTS
// set to a folder, the picture of the editor with the completion list open is written there.
#include <QToolTip>
#include <QTextDocument>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "ShellTestSupport.h"
#include "app/ScriptEditor.h"
#include "app/ScriptEditorBars.h"
#include "app/UnitTextEdit.h"
#include "editor/QtSurface.h"
#include "editor/WorkArea.h"
#include "model/ColourTable.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"

using namespace kaldo;
using namespace kaldo::test;

namespace {

// Not checked for null, as init() creates the windows before each test.
TRedactor* Editor() { return App().Editor(); }
UnitTextEdit* Text() { return Editor()->TextControl(); }

// The literals are UTF-8 like this source, while the editor's lines are Windows-1251 bytes, so
// each one is converted.
UnitText Lines(std::initializer_list<const char*> utf8) {
  UnitText lines;
  for (const char* line : utf8) lines.push_back(Utf8ToCp1251(line));
  return lines;
}

// A unit of the bank model (whose elements are CIRCLE1, OVAL1, MARK1, PEREXOD1, PEREXOD2) with
// a callable procedure.
const UnitText& SampleUnit() {
  static const UnitText unit = Lines({
      "Unit bank;",                                                        // 0
      "interface",                                                         // 1
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",         // 2
      "Procedure Count(v:integer);",                                       // 3
      "Procedure CIRCLE1OnChange(NameComponent:TComponent);",              // 4
      "implementation",                                                    // 5
      "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",         // 6
      "{",                                                                 // 7
      "CreateFishka_One := CIRCLE1, 5;",                                   // 8
      "};",                                                                // 9
      "Procedure Count(v:integer);",                                       // 10
      "{",                                                                 // 11
      "Install_Znak := v;",                                                // 12
      "};",                                                                // 13
      "Procedure CIRCLE1OnChange(NameComponent:TComponent);",              // 14
      "{",                                                                 // 15
      "if Return_ZnazhFishka[0] = 5 then // атрибут",                      // 16
      "ShowMessage := 'Заявка';",                                          // 17
      "else",                                                              // 18
      "Install_Parametr := rnd(3)+Sin(2); Diff := circle1 + 12abc;",       // 19
      "};",                                                                // 20
      "end.",                                                              // 21
  });
  return unit;
}

// Line and column count from zero. The caret walks right from the start of the line, so a column
// past its end would carry on into the next line. Setting the cursor also drops an earlier
// selection.
void PutCaret(int line, int column) {
  QTextCursor cursor(Text()->document()->findBlockByNumber(line));
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
  Text()->setTextCursor(cursor);
}

int CaretLine() { return Text()->textCursor().blockNumber(); }
QString LineText(int line) { return Text()->document()->findBlockByNumber(line).text(); }

// Where the keyboard goes: an open popup (the completion list) takes it, as on a real display.
QWidget* KeyboardTarget() {
  // The popup is asked first: while the completion list is open, keys sent straight to the text
  // would bypass it.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return Text();
}
void Type(const QString& text) {
  // The target is looked up anew for each character, since the completion list can open in the
  // middle of a word. toLatin1() turns characters outside Latin-1 into zero, so this serves Latin
  // text only; Cyrillic has to be set in another way.
  for (QChar c : text) QTest::keyClick(KeyboardTarget(), c.toLatin1());
}
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(KeyboardTarget(), key, modifiers);
}

QAbstractItemView* CompletionList() { return Text()->Completer()->popup(); }
// The words in the order the list shows them, read from the popup's own model. A hidden list
// counts as empty, because its model may still hold the rows of an earlier word.
QStringList Offered() {
  QStringList words;
  if (!CompletionList()->isVisible()) return words;
  for (int i = 0; i < CompletionList()->model()->rowCount(); ++i)
    words << CompletionList()->model()->index(i, 0).data().toString();
  return words;
}

// The highlighter's format over the character at `column` of `line`, or an empty format.
QTextCharFormat FormatAt(int line, int column) {
  // A syntax highlighter puts its formats into the block's layout and leaves the document's own
  // character formats alone, so they have to be read here. A range starting at 10 with length 9
  // covers columns 10 to 18.
  const QTextBlock block = Text()->document()->findBlockByNumber(line);
  for (const QTextLayout::FormatRange& range : block.layout()->formats())
    if (range.start <= column && column < range.start + range.length) return range.format;
  return {};
}


}  // namespace

// Works on the editor with the bank model open and the sample unit as its text. The helpers above
// send keys to whatever holds the keyboard, so the tests depend on the active window and focus
// that init() sets up, and they read results back from the text control, the bars and the
// completion list. A fresh set of windows for each test, and for each data row, keeps edits and
// bar settings apart.
class TestScriptEditorCommands : public QObject {
  Q_OBJECT
  QTemporaryDir home_;

 private slots:
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("KALDO_HOME", home_.path().toUtf8());
    qputenv("KALDO_NO_REGISTER", "1");
  }
  void init() {
    // The model has to be open for element names such as CIRCLE1 to be coloured and offered.
    CreateProgramWindows(QStringLiteral(KALDO_EXAMPLES "/bank.ALF"));
    Editor()->SetLines(SampleUnit());
    Editor()->show();
    Editor()->activateWindow();
    // Keyboard focus is given to widgets of the active window. Without this wait the checks of
    // hasFocus() could fail and keys could miss their target.
    QVERIFY(QTest::qWaitForWindowActive(Editor()));
    Text()->setFocus();
    // Hands the names of the open model's elements to the editor, for the colours and the
    // completion.
    Editor()->RefreshElementNames();
  }
  void cleanup() {
    QApplication::processEvents();
    DestroyProgramWindows();
    QApplication::processEvents();
  }

  // ---------------------------------------------------------------- colours

  void eachCategoryIsColouredWhereTheRunReadsIt_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");  // -1: no colour
    const auto row = [](const char* name, int line, const char* text, int category) {
      // Converted from UTF-8 because some of the texts are Cyrillic.
      QTest::newRow(name) << line << QString::fromUtf8(text) << category;
    };
    row("keyword Procedure", 14, "Procedure", int(TextCategory::Keyword));
    row("keyword interface", 1, "interface", int(TextCategory::Keyword));
    row("keyword if", 16, "if", int(TextCategory::Keyword));
    row("keyword else", 18, "else", int(TextCategory::Keyword));
    row("keyword end", 21, "end", int(TextCategory::Keyword));
    row("built-in routine", 19, "Install_Parametr", int(TextCategory::Builtin));
    row("built-in value name", 16, "Return_ZnazhFishka", int(TextCategory::Builtin));
    row("built-in at run start", 8, "CreateFishka_One", int(TextCategory::Builtin));
    row("function", 19, "rnd", int(TextCategory::Function));
    row("element name", 8, "CIRCLE1", int(TextCategory::ElementName));
    row("number", 8, "5", int(TextCategory::Number));
    row("string", 17, "'Заявка'", int(TextCategory::String));
    row("comment", 16, "// атрибут", int(TextCategory::Comment));
    row("function in capitals is none", 19, "Sin", -1);
    row("element in other case is none", 19, "circle1", -1);
    // "Diff" contains "if", which must not be taken for the keyword.
    row("no keyword inside a word", 19, "Diff", -1);
    row("no number inside a name", 19, "12abc", -1);
    row("header's own name", 14, "CIRCLE1OnChange", -1);
  }
  void eachCategoryIsColouredWhereTheRunReadsIt() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(int, category);
    // The search respects case, which is what keeps "circle1" apart from "CIRCLE1".
    const int column = static_cast<int>(LineText(line).indexOf(text));
    QVERIFY2(column >= 0, qPrintable(text));
    // Every character of the word is checked, so a colour that starts late or stops early fails as
    // well.
    for (int i = column; i < column + text.size(); ++i) {
      const QTextCharFormat shown = FormatAt(line, i);
      if (category < 0) {
        // Asks whether a text colour is set at all, not which one: a format without the property
        // would still answer with a default brush.
        QVERIFY2(!shown.hasProperty(QTextFormat::ForegroundBrush), qPrintable(QStringLiteral("column %1").arg(i)));
      } else {
        const QTextCharFormat expected = Text()->Highlighter()->FormatOf(static_cast<TextCategory>(category));
        QCOMPARE(shown.foreground().color(), expected.foreground().color());
        // Categories may differ in weight as well as in colour, so both are compared.
        QCOMPARE(shown.fontWeight(), expected.fontWeight());
      }
    }
  }

  void elementNamesFollowTheModel() {
    const int column = static_cast<int>(LineText(8).indexOf(QStringLiteral("CIRCLE1")));
    QVERIFY(FormatAt(8, column).hasProperty(QTextFormat::ForegroundBrush));
    Net& net = App().WorkArea()->Model();
    // The element is hidden, not deleted, and its name must lose the colour all the same. The text
    // stays as it is, so the column found above remains valid.
    net.HideElement(*FindElement(net, "CIRCLE1"));
    // The test asks for the refresh itself after changing the model, and only then expects the
    // format to differ.
    Editor()->RefreshElementNames();
    QVERIFY(!FormatAt(8, column).hasProperty(QTextFormat::ForegroundBrush));
  }

  // Every colour reads on the background the settings give the editor.
  void coloursReadOnEveryBackground_data() {
    QTest::addColumn<Colour>("background");
    QTest::addColumn<Colour>("text");
    for (const char* name : {"clWhite", "clBlack", "clNavy", "clYellow", "clSilver", "clTeal", "clMaroon", "clAqua"}) {
      const std::optional<Colour> colour = ColourOfIdent(name);
      QVERIFY(colour.has_value());
      // HSL lightness is the mean of the strongest and the weakest channel. Blue at half strength
      // gives about 0.25 and so gets white text, while a light grey gets black.
      const bool dark = ToQColor(*colour).lightnessF() < 0.5;
      QTest::newRow(name) << *colour << (dark ? kColourWhite : kColourBlack);
    }
  }
  void coloursReadOnEveryBackground() {
    QFETCH(Colour, background);
    QFETCH(Colour, text);
    Editor()->SetBackgroundColour(background);
    Editor()->SetFontColour(text);
    const QColor base = ToQColor(background);
    QCOMPARE(Text()->palette().color(QPalette::Base), base);
    // Runs through the categories by number, so it relies on Keyword being the first enumerator
    // and Comment the last. A category added outside that range would not be tested.
    for (int c = int(TextCategory::Keyword); c <= int(TextCategory::Comment); ++c) {
      const QColor shown = Text()->Highlighter()->FormatOf(static_cast<TextCategory>(c)).foreground().color();
      // The colours are asked for after the background was set, so the highlighter must have
      // adapted them to it. The ratio compares luminances, which makes 3.0 a demand on readability
      // and not on hue.
      QVERIFY2(ContrastRatio(shown, base) >= 3.0,
               qPrintable(QStringLiteral("category %1 on %2").arg(c).arg(base.name())));
    }
    // The caret's line stands out from the background, but the text still reads on it.
    const QColor line = Text()->Colours().currentLine;
    QVERIFY(line != base);
    QVERIFY(ContrastRatio(ToQColor(text), line) >= 3.0);
  }

  // ---------------------------------------------------------------- completion

  void completionOffersAndInserts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ctrlSpace");
    QTest::addColumn<QStringList>("offered");  // the first entries of the list
    // How often Down is pressed before choosing. With 0 the first entry is taken, so the list must
    // open with that one selected.
    QTest::addColumn<int>("downs");
    // A Qt::Key as an int, or 0 to press nothing.
    QTest::addColumn<int>("chooseKey");
    QTest::addColumn<QString>("line");
    QTest::newRow("built-in after three letters") << "Install_Pa" << false << QStringList{"Install_Parametr"} << 0
                                                   << int(Qt::Key_Return) << "Install_Parametr";
    // Typed in small letters, the word is replaced by the entry as it is spelled. One Down moves
    // from Install_Parametr to Install_Position, and the second is inserted.
    QTest::newRow("any case, written case inserted")
        << "install_p" << false << QStringList{"Install_Parametr", "Install_Position"} << 1 << int(Qt::Key_Return)
        << "Install_Position";
    QTest::newRow("element of the model") << "CIR" << false << QStringList{"CIRCLE1"} << 0 << int(Qt::Key_Tab)
                                          << "CIRCLE1";
    QTest::newRow("procedure of the unit") << "Cou" << false << QStringList{"Count"} << 0 << int(Qt::Key_Return)
                                           << "Count";
    QTest::newRow("Ctrl+Space before three letters")
        << "Ru" << true << QStringList{"Run_ned"} << 0 << int(Qt::Key_Return) << "Run_ned";
    // The list is open when Esc is pressed, and Esc must close it without completing or removing
    // what was typed.
    QTest::newRow("Esc keeps the text") << "Delete_F" << false << QStringList{"Delete_Fishka"} << 0
                                        << int(Qt::Key_Escape) << "Delete_F";
    // An empty list of offers means that the popup must stay closed; no key follows.
    QTest::newRow("two letters open nothing") << "Ru" << false << QStringList{} << 0 << 0 << "Ru";
  }
  void completionOffersAndInserts() {
    QFETCH(QString, typed);
    QFETCH(bool, ctrlSpace);
    QFETCH(QStringList, offered);
    QFETCH(int, downs);
    QFETCH(int, chooseKey);
    QFETCH(QString, line);
    PutCaret(9, 0);
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    Type(typed);
    if (ctrlSpace) Key(Qt::Key_Space, Qt::ControlModifier);
    const QStringList shown = Offered();
    // Only the first entries are compared, so the list may offer more. For a row without offers
    // this compares two empty lists and proves nothing, hence the check that follows.
    QCOMPARE(shown.mid(0, offered.size()), offered);
    if (offered.isEmpty()) QVERIFY(!CompletionList()->isVisible());
    for (int i = 0; i < downs; ++i) Key(Qt::Key_Down);
    if (chooseKey != 0) Key(static_cast<Qt::Key>(chooseKey));
    QVERIFY(!CompletionList()->isVisible());
    QCOMPARE(LineText(9), line);
    // Return and Tab must be used up by the list. Had one reached the text as well, the line break
    // or tab would show up here or in the line above.
    QCOMPARE(LineText(10), QStringLiteral("};"));  // nothing else typed
  }

  void completionListFollowsTyping() {
    PutCaret(9, 0);
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    Type(QStringLiteral("Ins"));
    QVERIFY(Offered().size() > 2);
    Type(QStringLiteral("tall_Z"));
    // With "Install_Z" typed, one word is left. The letters went to the open popup and still had
    // to reach the text for the list to narrow.
    QCOMPARE(Offered(), QStringList{"Install_Znak"});
    Key(Qt::Key_Backspace);
    // Deleting the "Z" leaves "Install_", and the list must widen again instead of staying at its
    // single entry.
    QVERIFY(Offered().contains(QStringLiteral("Install_Size")));
    Type(QStringLiteral(" "));  // a blank ends the word
    QVERIFY(!CompletionList()->isVisible());
  }

  // ---------------------------------------------------------------- find and replace

  void findWithKeysGoesRoundTheText() {
    PutCaret(0, 0);
    Key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Editor()->FindBar->isVisible());
    QVERIFY(Editor()->FindBar->FindField->hasFocus());
    // Empties the field, so that the typed words are the whole search text whatever stood there
    // before.
    Editor()->FindBar->FindField->clear();
    Type(QStringLiteral("Procedure Count"));
    // Found while typing: the declaration.
    QCOMPARE(CaretLine(), 3);
    QCOMPARE(Text()->textCursor().selectedText(), QStringLiteral("Procedure Count"));
    Key(Qt::Key_Return);
    QCOMPARE(CaretLine(), 10);
    Key(Qt::Key_F3);  // round the end
    QCOMPARE(CaretLine(), 3);
    QCOMPARE(Editor()->FindBar->Status->text(), QStringLiteral("Поиск продолжен с начала"));
    Key(Qt::Key_F3, Qt::ShiftModifier);  // back round the start
    QCOMPARE(CaretLine(), 10);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(CaretLine(), 3);
    Key(Qt::Key_Escape);
    QVERIFY(!Editor()->FindBar->isVisible());
    QVERIFY(Text()->hasFocus());
    Key(Qt::Key_F3);  // F3 with the bar closed finds again
    QCOMPARE(CaretLine(), 10);
  }

  void findOptionsAndMisses_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("foundLine");  // -1: not found
    QTest::newRow("any case") << "install_znak" << false << false << 12;
    QTest::newRow("case matters") << "install_znak" << true << false << -1;
    QTest::newRow("part of a word") << "Fishka_On" << false << false << 8;
    QTest::newRow("whole words only") << "Fishka_On" << false << true << -1;
    QTest::newRow("nowhere") << "Install_Znack" << false << false << -1;
  }
  void findOptionsAndMisses() {
    QFETCH(QString, what);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(int, foundLine);
    PutCaret(0, 0);
    Key(Qt::Key_F, Qt::ControlModifier);
    FindReplaceBar* bar = Editor()->FindBar;
    // The options are set before the search text, so that they already apply when setting the text
    // starts a search.
    bar->MatchCase->setChecked(matchCase);
    bar->WholeWords->setChecked(wholeWords);
    bar->FindField->setText(what);
    // Every text that is found occurs just once in the sample. If setting it has already selected
    // the match, Return goes round the text and comes back to the same line.
    Key(Qt::Key_Return);
    if (foundLine < 0) {
      QCOMPARE(bar->Status->text(), QStringLiteral("Не найдено"));
      // A miss must not leave an earlier match selected, or a later replacement could hit it.
      QVERIFY(!Text()->textCursor().hasSelection());
    } else {
      QCOMPARE(CaretLine(), foundLine);
    }
  }

  void replaceOneAndAllWithKeys() {
    PutCaret(0, 0);
    Key(Qt::Key_H, Qt::ControlModifier);
    FindReplaceBar* bar = Editor()->FindBar;
    QVERIFY(bar->ReplaceField->isVisible());
    bar->FindField->clear();
    Type(QStringLiteral("Procedure"));
    Key(Qt::Key_Tab);  // to the replace field
    QVERIFY(bar->ReplaceField->hasFocus());
    Type(QStringLiteral("procedure"));
    Key(Qt::Key_Return);  // replaces the selected match (line 2), then finds the next
    QCOMPARE(LineText(2).left(9), QStringLiteral("procedure"));
    QCOMPARE(CaretLine(), 3);
    // Taken after the single replacement, so the undo below has to come back to this state and not
    // to the original sample.
    const UnitText before = Editor()->CurrentLines();
    // Every match in any case, the one replaced already among them.
    QCOMPARE(bar->ReplaceAll(), 6);
    QCOMPARE(bar->Status->text(), QStringLiteral("Заменено: 6"));
    for (int line : {2, 3, 4, 6, 10, 14}) QVERIFY(LineText(line).startsWith(QStringLiteral("procedure ")));
    // The key goes to the widget with the focus. From one of the bar's fields Ctrl+Z would reach
    // that field and not the text.
    Text()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);  // one step undoes them all
    QCOMPARE(Editor()->CurrentLines(), before);
  }

  void replacingWithUnencodableTextIsRefused() {
    Key(Qt::Key_H, Qt::ControlModifier);
    FindReplaceBar* bar = Editor()->FindBar;
    bar->FindField->setText(QStringLiteral("Unit"));
    // The Cyrillic letters could be encoded; the last character alone makes the replacement
    // unacceptable, and it is the one the message names.
    bar->ReplaceField->setText(QStringLiteral("Юнит☺"));
    const UnitText before = Editor()->CurrentLines();
    QCOMPARE(bar->ReplaceAll(), 0);
    QVERIFY(bar->Status->text().contains(QStringLiteral("«☺»")));
    QCOMPARE(Editor()->CurrentLines(), before);
  }

  // ---------------------------------------------------------------- going to lines and procedures

  void goToLineWithKeys_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line");
    // Lines are typed counting from 1, while the caret's line counts from 0, so "17" leads to 16.
    QTest::newRow("a line") << "17" << 16;
    // The sample has 22 lines, and a number beyond them goes to the last one, index 21.
    QTest::newRow("past the end") << "999" << 21;
    QTest::newRow("the first") << "1" << 0;
  }
  void goToLineWithKeys() {
    QFETCH(QString, typed);
    QFETCH(int, line);
    // Column 3 is chosen so that the check for column 0 after the jump means something.
    PutCaret(5, 3);
    Key(Qt::Key_L, Qt::ControlModifier);
    QVERIFY(Editor()->LineBar->isVisible());
    QCOMPARE(Editor()->LineBar->LineField->text(), QStringLiteral("6"));  // the caret's line
    // The field must open with its number selected: otherwise "17" would be added to the "6"
    // instead of replacing it.
    Type(typed);  // replaces the selected number
    Key(Qt::Key_Return);
    QCOMPARE(CaretLine(), line);
    QCOMPARE(Text()->textCursor().positionInBlock(), 0);
    QVERIFY(!Editor()->LineBar->isVisible());
    QVERIFY(Text()->hasFocus());
  }

  void goToProcedureWithKeys() {
    ProcedureChooser* chooser = Editor()->Procedures;
    PutCaret(12, 2);  // inside Count
    QCOMPARE(chooser->currentText(), QStringLiteral("Count"));
    // Main, Count and CIRCLE1OnChange. Each has a declaration and a body in the unit but is listed
    // once.
    QCOMPARE(chooser->count(), 3);
    Key(Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The popup may take a moment to appear. Until it is up, Down and Return would go to another
    // widget.
    QTRY_VERIFY(chooser->view()->isVisible());
    // The list opens on Count, the procedure around the caret, so one step down is
    // CIRCLE1OnChange.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QTRY_COMPARE(CaretLine(), 14);  // CIRCLE1OnChange's header
    QCOMPARE(chooser->currentText(), QStringLiteral("CIRCLE1OnChange"));
    QVERIFY(Text()->hasFocus());
    // A procedure added to the text is in the list when it opens next.
    PutCaret(21, 0);
    // Typed in front of "end.", which the Return then pushes to the next line, so the new
    // procedure is the last one in the unit.
    Type(QStringLiteral("Procedure Later;"));
    Key(Qt::Key_Return);
    chooser->showPopup();
    QCOMPARE(chooser->itemText(chooser->count() - 1), QStringLiteral("Later"));
    chooser->hidePopup();
  }

  // ---------------------------------------------------------------- comments, brackets, marks

  void commentsToggleWithKeys() {
    QTextCursor selection(Text()->document()->findBlockByNumber(11));
    selection.setPosition(Text()->document()->findBlockByNumber(13).position(), QTextCursor::KeepAnchor);
    Text()->setTextCursor(selection);  // lines 11 and 12; the selection ends at the start of 13
    Key(Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(LineText(11), QStringLiteral("//{"));
    QCOMPARE(LineText(12), QStringLiteral("//Install_Znak := v;"));
    QCOMPARE(LineText(13), QStringLiteral("};"));
    // The same key takes the marks off again when the lines carry them. The selection must have
    // survived the first press, or only part of the lines would be restored.
    Key(Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(Editor()->CurrentLines(), SampleUnit());
    // On the caret's line alone.
    PutCaret(12, 4);
    Key(Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(LineText(12), QStringLiteral("//Install_Znak := v;"));
    // Commenting has to be a single undo step, as one press must bring back the whole sample.
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Editor()->CurrentLines(), SampleUnit());
  }

  void bracketAtTheCaretAndItsMatch() {
    PutCaret(15, 1);  // after CIRCLE1OnChange's "{"
    QVERIFY(Text()->BracketPair().has_value());
    QCOMPARE(Text()->BracketPair()->second, (TextPosition{20, 0}));  // the if's "};" closes the body
    // The digit is part of the search to pick the bracket of rnd and not that of Sin(2) further
    // on.
    const int open = static_cast<int>(LineText(19).indexOf(QStringLiteral("(3)")));
    PutCaret(19, open);  // before "(" of rnd(3)
    QVERIFY(Text()->BracketPair().has_value());
    QCOMPARE(Text()->BracketPair()->first, (TextPosition{19, open}));
    // The bracket opens at `open`, the 3 stands at open + 1, and the closing bracket is at open +
    // 2.
    QCOMPARE(Text()->BracketPair()->second, (TextPosition{19, open + 2}));
    const int index = static_cast<int>(LineText(16).indexOf(QStringLiteral("[0]")));
    // Here the bracket is to the left of the caret, while in the case before it was to the right.
    // Both sides must be looked at.
    PutCaret(16, index + 1);  // after "["
    QVERIFY(Text()->BracketPair().has_value());
    QCOMPARE(Text()->BracketPair()->second, (TextPosition{16, index + 2}));
    // In the middle of a word there is no bracket on either side, so no pair may be reported.
    PutCaret(12, 3);
    QVERIFY(!Text()->BracketPair().has_value());
  }

  void marginShowsLineNumbersAndMarks() {
    QVERIFY(Text()->MarginWidth() > 0);
    QCOMPARE(Text()->Margin()->width(), Text()->MarginWidth());
    // Marks are keyed by zero-based lines, like the caret, and not by the numbers painted in the
    // margin.
    Editor()->SetLineMarks({{3, QStringLiteral("Процедура не вызывается")}, {12, QStringLiteral("Параметр v")}});
    // Gives the vertical middle of a line in the coordinates of the text's viewport. They are used
    // for the margin too, which works as long as both have the same top edge.
    auto lineY = [](int line) {
      const QTextBlock block = Text()->document()->findBlockByNumber(line);
      QTextCursor cursor(block);
      return Text()->cursorRect(cursor).center().y();
    };
    QCOMPARE(Text()->MarkTextAt(QPoint(2, lineY(3))), QStringLiteral("Процедура не вызывается"));
    QCOMPARE(Text()->MarkTextAt(QPoint(2, lineY(12))), QStringLiteral("Параметр v"));
    // A line between two marked ones gives an empty text and not that of a neighbour.
    QCOMPARE(Text()->MarkTextAt(QPoint(2, lineY(4))), QString());
    // Hovering a mark shows it as a tip that wraps (rich text), so a long warning stays
    // readable.
    QToolTip::hideText();
    const QPoint at(2, lineY(3));
    // The tip event is sent directly, with local and global position, so the test needs no mouse
    // movement and no waiting for the tip delay.
    QHelpEvent help(QEvent::ToolTip, at, Text()->Margin()->mapToGlobal(at));
    QApplication::sendEvent(Text()->Margin(), &help);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(Qt::mightBeRichText(QToolTip::text()));
    // Tested for containing the warning and not for being equal to it, since the tip may wrap the
    // text in markup.
    QVERIFY(QToolTip::text().contains(QStringLiteral("Процедура не вызывается")));
    QToolTip::hideText();
    // An empty set replaces the earlier marks instead of adding nothing to them.
    Editor()->SetLineMarks({});
    QCOMPARE(Text()->MarkTextAt(QPoint(2, lineY(3))), QString());
  }

  // ---------------------------------------------------------------- the picture for the docs

  void screenshotOfTheEditorWithCompletion() {
    const QString folder = qEnvironmentVariable("KALDO_SCREENSHOTS");
    // Ends the test here and reports it as skipped, so an ordinary run writes no file.
    if (folder.isEmpty()) QSKIP("set KALDO_SCREENSHOTS to make the pictures");
    Editor()->SetLines(Lines({
        "Unit router;",
        "interface  //Описываются все констатны и глобальные переменные",
        "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
        "Procedure PEREXOD1OnChange(NameComponent:TComponent);",
        "implementation\t//Реализация работы",
        "Procedure Main(N_Perexoda: integer; Name_Vishka: stroka);",
        "{",
        "CreateFishka_One := OVAL1, 5;",
        "};",
        "//---------------------------------------------------",
        "Procedure PEREXOD1OnChange(NameComponent:TComponent);",
        "{",
        "if Return_ZnazhFishka[0] > 3 then",
        "Install_Position := 2;",
        "else",
        "Install_Position := rnd(2)+1;",
        "};",
        "",
        "end.",
    }));
    Editor()->resize(760, 430);
    PutCaret(13, 0);
    Key(Qt::Key_End);
    Key(Qt::Key_Return);
    Type(QStringLiteral("Install_Pa"));
    QTRY_VERIFY(CompletionList()->isVisible());
    QApplication::processEvents();
    // grab() paints the editor with its child widgets. The completion list is a window of its own
    // and would be missing, so it is painted on top afterwards.
    QPixmap picture = Editor()->grab();
    QPainter painter(&picture);
    // Goes through global coordinates to find where the list lies over the editor, as the two
    // windows have no common parent to measure from.
    painter.drawPixmap(Editor()->mapFromGlobal(CompletionList()->mapToGlobal(QPoint(0, 0))),
                       CompletionList()->grab());
    // Painting has to be finished before the picture is saved.
    painter.end();
    // save() does not create folders, so the test fails if the one named in the variable does not
    // exist.
    QVERIFY(picture.save(folder + QStringLiteral("/script-editor.png")));
  }
};

QTEST_MAIN(TestScriptEditorCommands)
#include "tst_scripteditor_commands.moc"
