/*
 * Lists the help pages held in the resources, builds an index tree from them and shows the chosen
 * page in a text browser. Each index entry stores its page address, and items_ leads back from an
 * address to its entry, so the tree and the browser can follow each other. Clicks, links and the
 * Show methods all end in PageShown, which moves the selection and remembers the last guide page.
 * Typing in the search field runs Filter, which hides entries using page texts cached by
 * PlainTextOf. The constructor fills the index before it connects the signals.
 */
#include "app/HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppResources.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

const QString kCaption = QStringLiteral("Справка KALDO");
const QString kGuideFolder = QStringLiteral(":/help/guide");
const QString kReferenceFolder = QStringLiteral(":/help/reference");
const QString kWordsFolder = QStringLiteral(":/help/reference/words");
// The page of the four arithmetic operators.
const QString kOperatorsPage = QStringLiteral("operators");
// Also sets the first split of the panes: 280 pixels for the index and 980 - 280 = 700 for the
// page.
const QSize kBuiltInSize(980, 680);

// The folder constants already begin with a colon, so ":/help/guide" and "a.html" give
// "qrc:/help/guide/a.html", the form the browser loads.
QUrl PageUrl(const QString& folder, const QString& file) {
  return QUrl(QStringLiteral("qrc") + folder + QLatin1Char('/') + file);
}

// The listing does not go into subfolders, so the pages under reference/words stay out of the
// reference topics. EnsureAppResources comes first because these lists can be asked for before any
// help window exists.
QList<QUrl> PagesIn(const QString& folder) {
  EnsureAppResources();
  QList<QUrl> pages;
  for (const QString& file : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
    pages << PageUrl(folder, file);
  return pages;
}

// Turns a page address back into a name QFile can open: "qrc:/help/guide/a.html" becomes
// ":/help/guide/a.html". An anchor is not part of path(), so it drops out.
QString ResourcePath(const QUrl& page) { return QLatin1Char(':') + page.path(); }

// Links to different anchors of one page must share an index entry and a cached text, so the
// anchor is removed from the key. The page is taken by value, which leaves the caller's address
// whole.
QString PageKey(QUrl page) {
  page.setFragment(QString());
  return page.toString();
}

QString ReadPage(const QUrl& page) {
  QFile file(ResourcePath(page));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

struct WordGroup {
  WordKind kind;
  const char* caption;
};
// The order here is the order of the groups in the index. The captions are UTF-8 and are converted
// in BuildIndex.
const WordGroup kWordGroups[] = {
    {WordKind::Keyword, "Ключевые слова"},
    {WordKind::ValueName, "Значения фишки и элемента"},
    {WordKind::Routine, "Встроенные процедуры"},
    {WordKind::Function, "Функции"},
    {WordKind::Operator, "Операции"},
};

}  // namespace

QList<QUrl> GuideChapters() { return PagesIn(kGuideFolder); }
QList<QUrl> ReferenceTopics() { return PagesIn(kReferenceFolder); }

// Operators share one page whatever their name; for the other kinds the file is named after the
// word. The address is built without checking that the page exists.
QUrl ReferencePageOf(const LanguageWord& word) {
  const QString stem = word.kind == WordKind::Operator
                           ? kOperatorsPage
                           : QString::fromLatin1(word.name.data(), static_cast<qsizetype>(word.name.size()));
  return PageUrl(kWordsFolder, stem + QStringLiteral(".html"));
}

// The pattern's dot does not match a line break, so the title element has to stand on one line.
// The captured text passes through a QTextDocument so that "A &amp; B" comes back as "A & B".
QString PageTitle(const QUrl& page) {
  static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"));
  const QRegularExpressionMatch found = title.match(ReadPage(page));
  if (!found.hasMatch()) return {};
  QTextDocument text;
  text.setHtml(found.captured(1));  // the entities of the title
  return text.toPlainText();
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  EnsureAppResources();
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(kCaption);
  resize(kBuiltInSize);

  SearchField = new QLineEdit(this);
  SearchField->setObjectName(QStringLiteral("SearchField"));
  SearchField->setPlaceholderText(QStringLiteral("Поиск по справке"));
  SearchField->setClearButtonEnabled(true);
  Index = new QTreeWidget(this);
  Index->setObjectName(QStringLiteral("Index"));
  Index->setHeaderHidden(true);
  Index->header()->setStretchLastSection(true);
  Browser = new QTextBrowser(this);
  Browser->setObjectName(QStringLiteral("Browser"));
  Browser->setOpenExternalLinks(true);

  auto* back = new QToolButton(this);
  back->setText(QStringLiteral("◀ Назад"));
  back->setToolTip(QStringLiteral("Назад (Alt+Влево)"));
  auto* forward = new QToolButton(this);
  forward->setText(QStringLiteral("Вперёд ▶"));
  forward->setToolTip(QStringLiteral("Вперёд (Alt+Вправо)"));
  auto* guide = new QToolButton(this);
  guide->setText(QStringLiteral("Руководство"));
  auto* reference = new QToolButton(this);
  reference->setText(QStringLiteral("Справочник языка"));
  // Both start disabled because a fresh browser has no history; from then on its availability
  // signals switch them.
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(back, &QToolButton::clicked, Browser, &QTextBrowser::backward);
  connect(forward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
  connect(Browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
  connect(guide, &QToolButton::clicked, this, &THelpWindow::ShowGuide);
  connect(reference, &QToolButton::clicked, this, &THelpWindow::ShowReference);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(SearchField);
  leftLayout->addWidget(Index, 1);
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  for (QToolButton* b : {back, forward, guide, reference}) buttons->addWidget(b);
  buttons->addStretch(1);
  rightLayout->addLayout(buttons);
  rightLayout->addWidget(Browser, 1);
  auto* split = new QSplitter(this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({280, kBuiltInSize.width() - 280});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(split);

  BuildIndex();
  // Activation covers the keyboard and itemClicked the single click. Headings carry no address, so
  // their invalid QUrl makes both handlers do nothing.
  connect(Index, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const QUrl page = item->data(0, Qt::UserRole).toUrl();
    if (page.isValid()) ShowPage(page);
  });
  connect(Index, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const QUrl page = item->data(0, Qt::UserRole).toUrl();
    if (page.isValid()) ShowPage(page);
  });
  connect(Browser, &QTextBrowser::sourceChanged, this, &THelpWindow::PageShown);
  connect(SearchField, &QLineEdit::textChanged, this, &THelpWindow::Filter);
  // Enter opens the topmost entry that Filter left visible, in tree order; headings are passed
  // over because they have no page.
  connect(SearchField, &QLineEdit::returnPressed, this, [this] {
    // The first page found.
    for (QTreeWidgetItemIterator it(Index); *it; ++it) {
      const QUrl page = (*it)->data(0, Qt::UserRole).toUrl();
      if (!(*it)->isHidden() && page.isValid()) {
        ShowPage(page);
        return;
      }
    }
  });
}

// Registers the entry under its address without the anchor, which is how PageShown finds it. A
// second entry for the same page would take the first one's place in items_.
QTreeWidgetItem* THelpWindow::AddPage(QTreeWidgetItem* parent, const QUrl& page, const QString& label) {
  auto* item = new QTreeWidgetItem(parent, {label});
  item->setData(0, Qt::UserRole, page);
  item->setToolTip(0, label);
  items_[PageKey(page)] = item;
  return item;
}

void THelpWindow::BuildIndex() {
  auto* guide = new QTreeWidgetItem(Index, {QStringLiteral("Руководство пользователя")});
  for (const QUrl& chapter : GuideChapters()) AddPage(guide, chapter, PageTitle(chapter));
  auto* reference = new QTreeWidgetItem(Index, {QStringLiteral("Справочник языка процедур")});
  for (const QUrl& topic : ReferenceTopics()) AddPage(reference, topic, PageTitle(topic));
  for (const WordGroup& group : kWordGroups) {
    auto* groupItem = new QTreeWidgetItem(reference, {QString::fromUtf8(group.caption)});
    // All operators lead to the same page, so the group gets a single entry, labelled with the
    // page's title instead of a word. Multiply only serves to obtain that address.
    if (group.kind == WordKind::Operator) {
      const QUrl page = ReferencePageOf(WordOf(Word::Multiply));
      AddPage(groupItem, page, PageTitle(page));
      continue;
    }
    for (const LanguageWord& word : kLanguageWords)
      if (word.kind == group.kind)
        AddPage(groupItem, ReferencePageOf(word), QString::fromLatin1(word.name.data(), static_cast<qsizetype>(word.name.size())));
  }
  guide->setExpanded(true);
  reference->setExpanded(true);
}

void THelpWindow::Bring() {
  if (!placed_) {
    // The first time in the middle of the screen, no larger than it.
    placed_ = true;
    // Only the first call places the window, so a position the user chose later is kept. On a free
    // area of 1024 by 728 the limit is nine tenths, 922 by 655, and the 980 by 680 window shrinks
    // to that; on a larger screen it keeps its size.
    if (const QScreen* where = QGuiApplication::primaryScreen()) {
      const QRect room = where->availableGeometry();
      resize(size().boundedTo(room.size() * 9 / 10));
      move(room.center() - rect().center());
    }
  }
  show();
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

// The page is set before the window is brought up. With no page read yet and no chapters in the
// resources, the window still opens with the browser as it was.
void THelpWindow::ShowGuide() {
  const QList<QUrl> chapters = GuideChapters();
  if (lastGuidePage_.isValid())
    ShowPage(lastGuidePage_);
  else if (!chapters.isEmpty())
    ShowPage(chapters.first());
  Bring();
}

void THelpWindow::ShowReference() {
  const QList<QUrl> topics = ReferenceTopics();
  if (!topics.isEmpty()) ShowPage(topics.first());
  Bring();
}

void THelpWindow::ShowHelpFor(const LanguageWord* word) {
  if (word == nullptr) {
    ShowGuide();
    return;
  }
  ShowPage(ReferencePageOf(*word));
  Bring();
}

void THelpWindow::ShowPage(const QUrl& page) {
  // A page already in the browser is not loaded again. The direct call to PageShown then still
  // selects its entry, since no sourceChanged would arrive.
  if (Browser->source() != page) Browser->setSource(page);
  PageShown(page);
}

QUrl THelpWindow::CurrentPage() const { return Browser->source(); }

void THelpWindow::PageShown(const QUrl& page) {
  // Without its colon the folder constant matches the path of a qrc address. The address is stored
  // with its anchor, so ShowGuide returns to the same place.
  if (page.path().startsWith(kGuideFolder.mid(1))) lastGuidePage_ = page;
  const auto found = items_.find(PageKey(page));
  // A page that has no entry in the index leaves the selection where it was.
  if (found == items_.end()) return;
  // The selection only follows the browser here, so the tree's signals are held back while it
  // moves.
  const QSignalBlocker quiet(Index);
  Index->setCurrentItem(found->second);
  Index->scrollToItem(found->second);
  // Only the first word of the search is looked for in the page. Trimming makes a field of blanks
  // count as empty; otherwise first() would be called on an empty list.
  const QString text = SearchField->text().trimmed();
  if (!text.isEmpty()) Browser->find(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).first());
}

// Each page is parsed once and its text kept for later searches. The returned reference stays
// valid when other pages are added, because a std::map does not move its elements.
const QString& THelpWindow::PlainTextOf(const QUrl& page) {
  const QString key = PageKey(page);
  auto found = plainTexts_.find(key);
  if (found == plainTexts_.end()) {
    QTextDocument document;
    document.setHtml(ReadPage(page));
    found = plainTexts_.emplace(key, document.toPlainText()).first;
  }
  return found->second;
}

void THelpWindow::Filter(const QString& text) {
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Leaves first, then the groups: a group shows while one of its entries does.
  std::function<bool(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
    bool anyChild = false;
    // The recursive call stands before the || so that it runs for every child. The other way
    // round, the first match would end the visits and leave later children with their old hidden
    // state.
    for (int i = 0; i < item->childCount(); ++i) anyChild = visit(item->child(i)) || anyChild;
    const QUrl page = item->data(0, Qt::UserRole).toUrl();
    bool matches = false;
    if (page.isValid()) {
      // The label is searched along with the text, and each word may be found in either, in any
      // order and without regard to case.
      const QString haystack = item->text(0) + QLatin1Char('\n') + PlainTextOf(page);
      matches = std::all_of(words.begin(), words.end(),
                            [&](const QString& w) { return haystack.contains(w, Qt::CaseInsensitive); });
    }
    // An empty search shows everything again. Groups opened by an earlier search stay open,
    // because expansion is only ever switched on here.
    const bool shown = words.isEmpty() || matches || anyChild;
    item->setHidden(!shown);
    if (!words.isEmpty() && anyChild) item->setExpanded(true);
    return shown;
  };
  for (int i = 0; i < Index->topLevelItemCount(); ++i) visit(Index->topLevelItem(i));
}

}  // namespace kaldo
