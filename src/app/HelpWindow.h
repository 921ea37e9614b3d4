#pragma once
// The help window: the user guide and the reference of the procedure language, HTML pages
// compiled into the program from the Markdown under docs/guide and docs/reference, with an index
// and a search field. The guide's chapters are the pages the resources hold (a chapter is one
// more page there); the reference's word pages follow the core's list of the language's words.
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <map>
#include <string>

#include "script/LanguageWords.h"

class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace kaldo {

// Where the pages are.
QList<QUrl> GuideChapters();    // in the order of their file names
QList<QUrl> ReferenceTopics();  // the reference's pages other than the words'
QUrl ReferencePageOf(const LanguageWord& word);
// The title of a page (its first heading), "" when the resources hold no such page.
QString PageTitle(const QUrl& page);

class THelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // Shows the window with the guide's first chapter, or the guide's page last read.
  void ShowGuide();
  // Shows the window with the reference's first page.
  void ShowReference();
  // The reference page of the word, or the guide when there is none.
  void ShowHelpFor(const LanguageWord* word);
  void ShowPage(const QUrl& page);
  QUrl CurrentPage() const;

  QLineEdit* SearchField = nullptr;
  QTreeWidget* Index = nullptr;
  QTextBrowser* Browser = nullptr;

 private:
  void BuildIndex();
  QTreeWidgetItem* AddPage(QTreeWidgetItem* parent, const QUrl& page, const QString& label);
  void PageShown(const QUrl& page);
  // Hides the index entries whose pages do not hold every word of the search text.
  void Filter(const QString& text);
  const QString& PlainTextOf(const QUrl& page);
  void Bring();

  std::map<QString, QTreeWidgetItem*> items_;  // by page address without an anchor
  std::map<QString, QString> plainTexts_;
  QUrl lastGuidePage_;
  bool placed_ = false;
};

}  // namespace kaldo
