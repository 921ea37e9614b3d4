/*
 * Builds the main window's menus, tool bars, palette and file dialogs, and turns clicks into calls
 * on the open model's working area or into signals for other windows. Menus are made before bars,
 * because the bars reuse the menus and the undo and redo items. State is kept in the widgets: the
 * checked palette button is the current tool, and the Run button's enabled flag decides whether a
 * run or an experiment may be asked for. Bars are looked up by object name, so those names tie
 * together creation, the show items and the layout. On first show the window emits firstShowing,
 * then firstShown; on closing it asks about unsaved changes, then emits closing and programEnds.
 */
#include "app/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include "app/AppInfo.h"
#include "app/ExchangeCommands.h"
#include "app/OpenModel.h"
#include "editor/Pointers.h"
#include "editor/WorkArea.h"
#include "model/DataFolder.h"
#include "model/Net.h"
#include "model/NetTexts.h"
#include "model/TextEncoding.h"
#include "model/WorkAreaRules.h"

namespace kaldo {

namespace {

// Palette buttons in their order on the bar, with their hints.
// The palette's tools in their order; each element tool's hint is its kind as the working area
// names it.
constexpr std::string_view kPaletteTools[] = {kToolSelect, kCircle, kKvad, kMark, kOval, kPerexod, kToolArc};
QString PaletteHint(std::string_view tool) {
  if (tool == kToolSelect) return QStringLiteral("Управление");  // not shown, see HintNotShown
  // The caption comes in code page 1251 and fromStdString expects UTF-8, so without the conversion
  // the Cyrillic hints would be garbled.
  return QString::fromStdString(Cp1251ToUtf8(KindCaption(tool)));
}
QString Word(std::string_view word) { return QString::fromLatin1(word.data(), qsizetype(word.size())); }
const QString kSelectionTool = Word(kToolSelect);

const QString kFileFilter = QStringLiteral("*.ALF (*.alf *.ALF)");
const QSize kMenuButtonSize(50, 21);

// Model paths are kept as raw file system bytes; decodeName applies the platform's file name
// encoding, which a plain UTF-8 conversion need not match.
QString FromFileSystem(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Keeps a button's hint from showing. An action without a hint of its own would show its caption
// instead, so the hint stays set and its display is refused.
class HintNotShown : public QObject {
 public:
  // The filter is a child of the button it watches, so Qt deletes it with the button and nobody
  // has to keep the pointer.
  explicit HintNotShown(QObject* button) : QObject(button) { button->installEventFilter(this); }
  // True means the event is dealt with and stops here, so the hint never opens; events of other
  // types go on to the button as usual.
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

}  // namespace

// A negative maximum is raised to 0. With the minimum at 0 too, Qt draws the busy animation until
// a real range is set.
void ProgressIndicator::SetMaximum(int maximum) { bar_->setMaximum(std::max(maximum, 0)); }
void ProgressIndicator::SetPosition(int position) { bar_->setValue(position); }
// Stops at the maximum: with a maximum of 100, 99 goes to 100 and a further step leaves 100, so
// too many steps do no harm.
void ProgressIndicator::Step() { bar_->setValue(std::min(bar_->value() + 1, bar_->maximum())); }
void ProgressIndicator::Reset() {
  bar_->setRange(0, 100);
  bar_->setValue(0);
}

// The order of the calls matters. CreateBars puts the menus on buttons and the undo and redo items
// on a bar, so CreateMenus must have run. The Start menu's handlers read the Run button, which is
// made later, but they run only when that menu is used.
TGlavNa1::TGlavNa1(OpenModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
  setObjectName(QStringLiteral("GlavNa1"));
  setWindowTitle(kMainWindowCaption);
  // The folder is kept with its closing slash, so a file name can be put straight after it.
  modelDir_ = FromFileSystem(FirstModelFolder()) + QLatin1Char('/');
  // Only the docking area: no central area of its own.
  auto* nothing = new QWidget(this);
  nothing->setMaximumHeight(0);
  setCentralWidget(nothing);
  CreateMenus();
  CreateBars();
  CreateFileDialogs();
  // Comes last because the height is taken from the size hint, which depends on the bars being in
  // their rows. Without a primary screen the window keeps Qt's default size.
  if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->geometry().width(), sizeHint().height());
}

TGlavNa1::~TGlavNa1() = default;

// ---------------------------------------------------------------- menus and bars

namespace {

// A menu item that shows the key its command has in every window. The key itself is taken by
// the program's shared keys; here it works only while the menu is open.
QAction* AddCommandItem(QMenu* menu, const QString& caption, QKeySequence key) {
  QAction* item = menu->addAction(caption);
  item->setShortcut(key);
  item->setShortcutContext(Qt::WidgetShortcut);
  return item;
}

}  // namespace

void TGlavNa1::CreateMenus() {
  FileMenu = new QMenu(QStringLiteral("Файл"), this);
  QMenu* create = FileMenu->addMenu(QStringLiteral("Создать"));
  NewItem = AddCommandItem(create, QStringLiteral("Новую модель"), kNewKey);
  connect(NewItem, &QAction::triggered, this, &TGlavNa1::NewCommand);
  SaveItem = AddCommandItem(FileMenu, QStringLiteral("Сохранить"), kSaveKey);
  connect(SaveItem, &QAction::triggered, this, &TGlavNa1::SaveCommand);
  SaveAsItem = AddCommandItem(FileMenu, QStringLiteral("Сохранить как"), kSaveAsKey);
  connect(SaveAsItem, &QAction::triggered, this, &TGlavNa1::SaveAsCommand);
  OpenItem = AddCommandItem(FileMenu, QStringLiteral("Открыть"), kOpenKey);
  connect(OpenItem, &QAction::triggered, this, &TGlavNa1::OpenCommand);
  RecentMenu = FileMenu->addMenu(QStringLiteral("Последние модели"));
  RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  connect(RecentMenu, &QMenu::aboutToShow, this, &TGlavNa1::UpdateRecentMenu);
  StatLogItem = FileMenu->addAction(QStringLiteral("Открыть журнал статистики"), this, &TGlavNa1::statisticsLogRequested);
  Exchange = new TExchangeCommands(model_, *this);
  Exchange->AddItems(FileMenu);
  FileMenu->addSeparator();
  ExitItem = AddCommandItem(FileMenu, QStringLiteral("Выход"), kExitKey);
  // Exit goes through close, so it meets the same question about unsaved changes in closeEvent as
  // the window's own close button.
  connect(ExitItem, &QAction::triggered, this, &QWidget::close);

  ViewMenu = new QMenu(QStringLiteral("Вид"), this);
  // Each item's object name is the name of its bar with "1" added: "PallBar1" leads to "PallBar".
  // UpdateViewMenu and ShowBarNamedBy rely on this, so a bar's own name must not contain that
  // digit.
  const std::pair<const char*, QString> showItems[] = {{"PallBar1", QStringLiteral("Показать палитру")},
                                                       {"ViewBar1", QStringLiteral("Показать View")},
                                                       {"StandBar1", QStringLiteral("Показать Стандартную")},
                                                       {"ProgressBar1", QStringLiteral("Показать Прогресс")}};
  for (const auto& [name, caption] : showItems) {
    QAction* item = ViewMenu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, [this, item] { ShowBarNamedBy(item->objectName(), QLatin1Char('1')); });
  }
  ViewFormItem = ViewMenu->addAction(QStringLiteral("View Form"), this, &TGlavNa1::ViewFormClick);
  ViewMenu->addSeparator();
  AddNetCommand(ViewMenu, QStringLiteral("Увеличить"), NetCommand::ZoomIn);
  AddNetCommand(ViewMenu, QStringLiteral("Уменьшить"), NetCommand::ZoomOut);
  AddNetCommand(ViewMenu, QStringLiteral("Масштаб 100 %"), NetCommand::ZoomNormal);
  connect(ViewMenu, &QMenu::aboutToShow, this, &TGlavNa1::UpdateViewMenu);

  EditMenu = new QMenu(QStringLiteral("Правка"), this);
  UndoItem = AddNetCommand(EditMenu, QStringLiteral("Отменить"), NetCommand::Undo);
  RedoItem = AddNetCommand(EditMenu, QStringLiteral("Повторить"), NetCommand::Redo);
  EditMenu->addSeparator();
  AddNetCommand(EditMenu, QStringLiteral("Вырезать"), NetCommand::Cut);
  AddNetCommand(EditMenu, QStringLiteral("Копировать"), NetCommand::Copy);
  AddNetCommand(EditMenu, QStringLiteral("Вставить"), NetCommand::Paste);
  AddNetCommand(EditMenu, QStringLiteral("Дублировать"), NetCommand::Duplicate);
  // With no stack yet, both items start disabled with plain captions as hints. Both must exist
  // before this call.
  FollowUndoStack(nullptr);
  EditMenu->addSeparator();
  EditMenu->addAction(QStringLiteral("Настройка"), this, &TGlavNa1::settingsDialogRequested);

  StartMenu = new QMenu(QStringLiteral("Старт"), this);
  StartItem = StartMenu->addAction(QStringLiteral("Запуск F9"), this, &TGlavNa1::RunCommand);
  ExperimentItem = StartMenu->addAction(QStringLiteral("Эксперимент…"), this, &TGlavNa1::ExperimentCommand);
  // The two items take their state from the Run button each time the menu opens, so SetRunEnabled
  // has only the button to change.
  connect(StartMenu, &QMenu::aboutToShow, this, [this] {
    StartItem->setEnabled(RunEnabled());
    ExperimentItem->setEnabled(RunEnabled());
  });
  ResultsItem = StartMenu->addAction(QStringLiteral("Результаты прогона"), this, &TGlavNa1::resultsRequested);
  ResultsItem->setEnabled(false);  // until a run has ended

  HelpMenu = new QMenu(QStringLiteral("Помощь"), this);
  // F1 is every window's key for the guide (the shared keys); the menu only shows it.
  HelpMenu->addAction(QStringLiteral("Руководство пользователя\tF1"), this, &TGlavNa1::guideRequested);
  HelpMenu->addAction(QStringLiteral("Справочник языка процедур"), this, &TGlavNa1::referenceRequested);
  HelpMenu->addSeparator();
  HelpMenu->addAction(QStringLiteral("О программе"), this, &TGlavNa1::aboutBoxRequested);
}

// The window must be the bar's parent and the name its object name, since Bar searches the
// window's direct children by that name. A bar can be dragged out to float, but docks only at the
// top.
QToolBar* TGlavNa1::AddBar(const QString& name, const QString& caption) {
  auto* bar = new QToolBar(caption, this);
  bar->setObjectName(name);
  bar->setMovable(true);
  bar->setFloatable(true);
  bar->setAllowedAreas(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, bar);
  return bar;
}

void TGlavNa1::CreateBars() {
  QToolBar* menuBar = AddBar(QStringLiteral("MenuBar"), QStringLiteral("Меню"));
  // The buttons' captions with their Alt letters, one letter each.
  const std::pair<QMenu*, QString> menus[] = {{FileMenu, QStringLiteral("&Файл")},   {ViewMenu, QStringLiteral("&Вид")},
                                              {EditMenu, QStringLiteral("&Правка")}, {StartMenu, QStringLiteral("&Старт")},
                                              {HelpMenu, QStringLiteral("По&мощь")}};
  for (const auto& [menu, caption] : menus) {
    auto* button = new QToolButton(menuBar);
    button->setText(caption);
    // The menu's title has no Alt mark, unlike the caption. OpenFirstMenu finds the File button by
    // this name, so the two must stay equal.
    button->setObjectName(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(kMenuButtonSize);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuBar->addWidget(button);
  }

  QToolBar* standBar = AddBar(QStringLiteral("StandBar"), QStringLiteral("Стандартная"));
  standBar->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Новая модель"), this,
                      &TGlavNa1::NewCommand);
  SaveButton = standBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить"),
                                   this, &TGlavNa1::SaveCommand);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  SaveButton->setToolTip(QStringLiteral("Сохранить (%1)").arg(QKeySequence(kSaveKey).toString(QKeySequence::NativeText)));
  standBar->addAction(style()->standardIcon(QStyle::SP_DriveFDIcon), QStringLiteral("Сохранить как"), this,
                      &TGlavNa1::SaveAsCommand);
  standBar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Открыть"), this,
                      &TGlavNa1::OpenCommand);
  standBar->addAction(style()->standardIcon(QStyle::SP_FileDialogInfoView), QString());  // no action
  standBar->addSeparator();
  // The bar shows the same action objects as the Edit menu, so the icon, the enabled state and the
  // hint are set once and hold in both places.
  UndoItem->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), style()->standardIcon(QStyle::SP_ArrowBack)));
  RedoItem->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), style()->standardIcon(QStyle::SP_ArrowForward)));
  standBar->addAction(UndoItem);
  standBar->addAction(RedoItem);

  QToolBar* viewBar = AddBar(QStringLiteral("ViewBar"), QStringLiteral("View"));
  ViewFormButton = viewBar->addAction(style()->standardIcon(QStyle::SP_DesktopIcon), QStringLiteral("View Form"),
                                      this, &TGlavNa1::ViewFormClick);
  ViewFormButton->setToolTip(QStringLiteral("View Form"));
  StartTB = viewBar->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("Run (F9)"), this,
                               &TGlavNa1::RunCommand);
  StartTB->setObjectName(QStringLiteral("StartTB"));
  StartTB->setToolTip(QStringLiteral("Run (F9)"));

  QToolBar* progressBar = AddBar(QStringLiteral("ProgressBar"), QStringLiteral("ProgressBar"));
  Progress1Bar1 = new QProgressBar(progressBar);
  Progress1Bar1->setObjectName(QStringLiteral("Progress1Bar1"));
  Progress1Bar1->setRange(0, 100);
  Progress1Bar1->setValue(0);
  Progress1Bar1->setTextVisible(false);
  Progress1Bar1->setFixedWidth(150);
  Progress1Bar1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Progress1Bar1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // createPopupMenu hands over a new menu on every call, so it is deleted here once exec
    // returns. It is empty when none of the bars it offers is hidden, and then nothing opens.
    std::unique_ptr<QMenu> menu(createPopupMenu());
    if (!menu->isEmpty()) menu->exec(Progress1Bar1->mapToGlobal(at));
  });
  progressBar->addWidget(Progress1Bar1);
  progress_ = std::make_unique<ProgressIndicator>(Progress1Bar1);

  QToolBar* pallBar = AddBar(QStringLiteral("PallBar"), QStringLiteral("Палитра"));
  CreatePalette(pallBar);

  // Rows at first start: MenuBar; StandBar, ViewBar, ProgressBar; PallBar.
  builtInPlaces_ = {{menuBar, 0, 0, true},
                    {standBar, 0, 1, true},
                    {viewBar, 1, 1, true},
                    {progressBar, 2, 1, true},
                    {pallBar, 0, 2, true}};
  ArrangeBars(builtInPlaces_);
}

void TGlavNa1::CreatePalette(QToolBar* bar) {
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Palette = new QActionGroup(this);
  Palette->setExclusive(true);
  for (const std::string_view tool : kPaletteTools) {
    const QString word = Word(tool);
    // The tool's word is the button's text, and CurrentTool and SetCurrentTool compare that text.
    // Translating or changing the caption would break the choice of tool.
    QAction* button = bar->addAction(word);
    button->setObjectName(word);
    button->setCheckable(true);
    button->setToolTip(PaletteHint(tool));
    // The element's own picture; the arc tool shows its pointer shape.
    for (const QString& picture : {QStringLiteral(":/elements/%1.xpm").arg(word), QStringLiteral(":/cursors/ARC.xpm")}) {
      // The pointer picture is tried only for the arc tool, after its element picture. If no
      // picture exists, the button stays with its text alone.
      if (word != Word(kToolArc) && picture.startsWith(QStringLiteral(":/cursors"))) continue;
      if (QFile::exists(picture)) {
        button->setIcon(QIcon(picture));
        break;
      }
    }
    Palette->addAction(button);
    // The tool bar makes the button widget when the action is added, so widgetForAction has
    // something to return only after that.
    if (word == kSelectionTool) new HintNotShown(bar->widgetForAction(button));
  }
  Palette->actions().first()->setChecked(true);
  connect(Palette, &QActionGroup::triggered, this, &TGlavNa1::PaletteClick);
}

void TGlavNa1::CreateFileDialogs() {
  for (QFileDialog** dialog : {&OpenDialog1, &SaveDialog1}) {
    *dialog = new QFileDialog(this);
    (*dialog)->setNameFilter(kFileFilter);
    (*dialog)->setOption(QFileDialog::DontUseNativeDialog);
    (*dialog)->setOption(QFileDialog::DontConfirmOverwrite);
    (*dialog)->setOption(QFileDialog::HideNameFilterDetails);  // the filter reads "*.ALF"
    (*dialog)->setFileMode(QFileDialog::AnyFile);  // a chosen file need not exist
  }
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setWindowTitle(QStringLiteral("Открыть"));
  SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setWindowTitle(QStringLiteral("Сохранить как"));
}

// Gives null for an unknown name. A floating bar is still a child of the window, so it is found as
// well.
QToolBar* TGlavNa1::Bar(const QString& name) const { return findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly); }

QList<QToolBar*> TGlavNa1::Bars() const {
  QList<QToolBar*> bars;
  for (const char* name : {"MenuBar", "StandBar", "ViewBar", "PallBar", "ProgressBar"})
    bars << Bar(QString::fromLatin1(name));
  return bars;
}

// Sorts the docked bars into rows, slips floating ones in as rows of their own, then empties the
// docking area and fills it again. The places should name every bar: one left out stays where it
// was, but drops out of rows_ and is no longer counted by WidthForEveryButton.
void TGlavNa1::ArrangeBars(const QList<BarPlace>& places) {
  // Docked bars in rows by their top, within a row by their left.
  QList<BarPlace> docked;
  QList<BarPlace> floating;
  for (const BarPlace& p : places) (p.docked ? docked : floating) << p;
  // The stable sort keeps bars with equal places in the order they were given, so the result does
  // not vary between runs.
  std::stable_sort(docked.begin(), docked.end(), [](const BarPlace& a, const BarPlace& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  QList<QList<QToolBar*>> rows;
  for (int i = 0; i < docked.size(); ++i) {
    // A row is a run of exactly equal tops: tops 0, 0, 26 give two rows, while 25 and 26 would
    // already be separate ones.
    if (i == 0 || docked[i].top != docked[i - 1].top) rows.append(QList<QToolBar*>());
    rows.last() << docked[i].bar;
  }
  // A bar that floated comes back docked in a row of its own where its built-in row stands, so
  // that none of its buttons is hidden behind the others.
  for (const BarPlace& p : floating) {
    // The end is the fallback for a bar without a built-in place. The row is capped at the number
    // of rows so far: a floated PallBar has built-in row 2, but with one docked row it goes in at
    // index 1. When two floated bars share a built-in row, the later one is inserted above the
    // earlier.
    qsizetype row = rows.size();
    for (const BarPlace& builtIn : builtInPlaces_)
      if (builtIn.bar == p.bar) row = std::min<qsizetype>(builtIn.top, rows.size());
    rows.insert(row, QList<QToolBar*>{p.bar});
  }
  for (const BarPlace& p : places) {
    // isHidden is asked and not isVisible, because isVisible is false for every bar while the
    // window itself is not shown. removeToolBar hides the bar, so its state is put back at once;
    // the loop below reads it again.
    const bool visible = !p.bar->isHidden();
    removeToolBar(p.bar);
    p.bar->setVisible(visible);
  }
  rows_ = rows;
  for (int row = 0; row < rows.size(); ++row) {
    // A break starts a new row, so it goes before each row except the first; one before the first
    // would have nothing to separate.
    if (row > 0) addToolBarBreak(Qt::TopToolBarArea);
    for (QToolBar* bar : rows[row]) {
      const bool visible = !bar->isHidden();
      addToolBar(Qt::TopToolBarArea, bar);
      bar->setVisible(visible);
    }
  }
}

int TGlavNa1::WidthForEveryButton() const {
  // A bar's own size hint holds its buttons and its handle; the docking area adds a little
  // around each.
  const int spacing = 2 * style()->pixelMetric(QStyle::PM_ToolBarFrameWidth) + 4;
  int widest = 0;
  for (const QList<QToolBar*>& row : rows_) {
    int width = 0;
    for (const QToolBar* bar : row)
      if (!bar->isHidden()) width += bar->sizeHint().width() + spacing;
    widest = std::max(widest, width);
  }
  return widest;
}

void TGlavNa1::UpdateViewMenu() {
  for (QAction* item : ViewMenu->actions()) {
    const QString name = item->objectName();
    // Only the items that show a bar have a name ending in "1"; View Form, the separators and the
    // zoom items are passed over. An item can be chosen only while its bar is hidden.
    if (name.endsWith(QLatin1Char('1'))) {
      QToolBar* bar = Bar(QString(name).remove(QLatin1Char('1')));
      item->setEnabled(bar && bar->isHidden());
    }
  }
}

// The caller owns the returned menu and must delete it, although the window is its parent. The
// names end in "2" here, which ShowBarNamedBy is told to take off. The menu bar itself is not
// among the items.
QMenu* TGlavNa1::createPopupMenu() {
  auto* menu = new QMenu(this);
  const std::pair<const char*, QString> items[] = {{"PallBar2", QStringLiteral("Показать палитру")},
                                                   {"ViewBar2", QStringLiteral("Показать View ")},
                                                   {"StandBar2", QStringLiteral("Показать стандартную")},
                                                   {"ProgressBar2", QStringLiteral("Показать прогресс")}};
  for (const auto& [name, caption] : items) {
    QToolBar* bar = Bar(QString::fromLatin1(name).remove(QLatin1Char('2')));
    if (!bar || !bar->isHidden()) continue;  // an item shows only while its bar is hidden
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, [this, item] { ShowBarNamedBy(item->objectName(), QLatin1Char('2')); });
  }
  return menu;
}

void TGlavNa1::ShowBarNamedBy(const QString& itemName, QChar removed) {
  if (QToolBar* bar = Bar(QString(itemName).remove(removed))) bar->show();
}

// ---------------------------------------------------------------- palette

QString TGlavNa1::CurrentTool() const {
  QAction* pressed = Palette->checkedAction();
  return pressed ? pressed->text() : QString();
}

void TGlavNa1::SetCurrentTool(const QString& tool) {
  for (QAction* button : Palette->actions()) {
    if (button->text() == tool) {
      button->setChecked(true);
      // Checking an action from code does not emit triggered, so the click handling that sets the
      // pointer has to be called by hand.
      PaletteClick(button);
      return;
    }
  }
}

// Checking the button here does not run PaletteClick, so the pointer also stays as it is; a caller
// that wants the normal one must set it.
void TGlavNa1::PressArrowStop() {
  for (QAction* button : Palette->actions())
    if (button->text() == kSelectionTool) button->setChecked(true);
}

void TGlavNa1::PaletteClick(QAction* button) {
  const QString tool = button->text();
  if (tool == kSelectionTool) {
    SetNormalPointer();
    // Choosing the selection tool drops an arc that was begun but not ended. Choosing another tool
    // changes only the pointer and leaves the pending arc alone.
    if (TRabForm* area = model_.WorkArea()) area->Model().PendingArc = {};
    return;
  }
  SetProgramPointer(ToolPointer(tool.toStdString()));
}

// ---------------------------------------------------------------- the net's edit commands

QAction* TGlavNa1::AddNetCommand(QMenu* menu, const QString& caption, NetCommand command) {
  QAction* item = menu->addAction(caption);
  item->setShortcuts(NetCommandKeys(command));
  item->setShortcutContext(Qt::WindowShortcut);  // in the main window; the working area has its own
  // Adding the item to the window as well lets its keys work while the menu is closed.
  addAction(item);
  connect(item, &QAction::triggered, this, [this, command] {
    // The working area is looked up when the command runs, not when the item is made, so the item
    // serves whichever model is open then and does nothing when there is none.
    if (TRabForm* area = model_.WorkArea()) area->Execute(command);
  });
  return item;
}

void TGlavNa1::FollowUndoStack(QUndoStack* stack) {
  // The links to the former stack are cut first; otherwise two stacks would switch the same items
  // on and off.
  for (const QMetaObject::Connection& connection : undoConnections_) disconnect(connection);
  undoConnections_.clear();
  auto follow = [](QAction* item, const QString& caption, const QString& step) {
    // The hint names the step when there is one, as caption, colon and step text; with an empty
    // step it is the caption alone.
    item->setToolTip(step.isEmpty() ? caption : caption + QStringLiteral(": ") + step);
  };
  const QString undoCaption = QStringLiteral("Отменить");
  const QString redoCaption = QStringLiteral("Повторить");
  // The stack's signals report only later changes, so the present state is read once here. Without
  // a stack both items are disabled and nothing is connected.
  UndoItem->setEnabled(stack && stack->canUndo());
  RedoItem->setEnabled(stack && stack->canRedo());
  follow(UndoItem, undoCaption, stack ? stack->undoText() : QString());
  follow(RedoItem, redoCaption, stack ? stack->redoText() : QString());
  if (!stack) return;
  // The connections are kept so that the next call can cut them. The lambdas copy the captions and
  // the helper, because they run long after this method has returned.
  undoConnections_ << connect(stack, &QUndoStack::canUndoChanged, UndoItem, &QAction::setEnabled)
                   << connect(stack, &QUndoStack::canRedoChanged, RedoItem, &QAction::setEnabled)
                   << connect(stack, &QUndoStack::undoTextChanged, UndoItem,
                              [=, this](const QString& step) { follow(UndoItem, undoCaption, step); })
                   << connect(stack, &QUndoStack::redoTextChanged, RedoItem,
                              [=, this](const QString& step) { follow(RedoItem, redoCaption, step); });
}

// ---------------------------------------------------------------- View Form, Run

void TGlavNa1::SetViewFormEnabled(bool enabled) {
  ViewFormButton->setEnabled(enabled);
  ViewFormItem->setEnabled(enabled);
}

void TGlavNa1::ViewFormClick() {
  if (TRabForm* area = model_.WorkArea()) {
    // showNormal brings the window back when it was minimised or hidden; raising and activating
    // then put it in front with the keyboard focus.
    area->showNormal();
    area->raise();
    area->activateWindow();
  }
}

// The button itself holds the state, so this may be asked only once CreateBars has made it.
bool TGlavNa1::RunEnabled() const { return StartTB->isEnabled(); }

void TGlavNa1::SetRunEnabled(bool enabled) { StartTB->setEnabled(enabled); }

void TGlavNa1::SetResultsAvailable(bool available) { ResultsItem->setEnabled(available); }

void TGlavNa1::RunCommand() {
  // Tested here as well as on the button, since the command can also be called directly, without
  // passing through a disabled control.
  if (RunEnabled()) emit runRequested();
}

void TGlavNa1::ExperimentCommand() {
  if (RunEnabled()) emit experimentRequested();
}

// ---------------------------------------------------------------- the settings file

QString TGlavNa1::SettingsPath() const { return FromFileSystem(DataFilePath(kSettingsFileName)); }

void TGlavNa1::setVisible(bool visible) {
  if (visible && !settingsRead_) {
    // The flag is set before the signal, so a slot that shows the window again does not start a
    // second reading. Calls that hide the window leave the flag alone.
    settingsRead_ = true;
    emit firstShowing();  // the saved places are given before the window is on the screen
  }
  QMainWindow::setVisible(visible);
}

// Show events come again whenever the window is hidden and shown, so the flag lets firstShown out
// only once. It follows firstShowing, because setVisible emits that before Qt delivers the show
// event.
void TGlavNa1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  emit firstShown();  // FormShow
}

void TGlavNa1::closeEvent(QCloseEvent* event) {
  // False covers both Cancel and a save that failed; the close is then refused and no signal goes
  // out, so the window and the model stay open.
  if (!AskToSaveChanges()) {
    event->ignore();
    return;
  }
  // Goes out before programEnds, so directly connected slots have finished writing the settings by
  // the time the program is told to end.
  emit closing();  // the settings file reports its own failure; the program ends all the same
  event->accept();
  emit programEnds();
}

void TGlavNa1::OpenFirstMenu() {
  QToolBar* bar = Bar(QStringLiteral("MenuBar"));
  auto* first = bar ? bar->findChild<QToolButton*>(FileMenu->title()) : nullptr;
  // The window is shown before the button is tested, because isVisible is false for every child of
  // a hidden window.
  showNormal();
  raise();
  activateWindow();
  if (first == nullptr || !first->isVisible()) {
    FileMenu->exec(mapToGlobal(QPoint(0, 0)));  // the menu bar is hidden: the menu comes all the same
    return;
  }
  // The focus is set first, because showMenu does not return until the menu has been closed.
  first->setFocus(Qt::ShortcutFocusReason);
  first->showMenu();
}

}  // namespace kaldo
