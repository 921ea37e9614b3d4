/*
 * Shows the selected object as rows of labels and values and writes changed values back through
 * the rules in the model. A Show method fills the grids and then runs ApplyEdits; an edited cell
 * reaches the same method through CellChanged. ApplyEdits picks its target by the text of the name
 * cell, not by a kept pointer, and Carry then puts refused texts back and shows warnings. The
 * procedure chooser lies over the Events grid and writes its choice into the cell, which applies
 * it the same way. Cells hold Unicode while the model works in Windows-1251, so texts are
 * converted at that border.
 */
#include "app/Inspector.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/OpenModel.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/ColourTable.h"
#include "model/TextEncoding.h"
#include "platform/MessageTitles.h"

namespace kaldo {
namespace {

const QString kCaption = QStringLiteral("Инспектор объектов");
const QString kPropertiesCaption = QStringLiteral("Свойства");
const QString kEventsCaption = QStringLiteral("События");
constexpr int kMinWidth = 150;
constexpr int kMinHeight = 300;
constexpr int kStartRowHeight = 18;
// What the undo item says an edit in the inspector is.
const QString kEditText = QStringLiteral("изменение %1");

QString ToQ(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }
// A single character that Windows-1251 lacks turns the whole text into an empty string, not just
// that character.
std::string FromQ(const QString& text) {
  return TryUtf8ToCp1251(text.toStdString()).value_or(std::string());
}

// In-place editor of the two colour rows: a list of the colour identifiers that may also be
// typed into, so that the cell always receives an identifier the apply rule accepts.
class ColourCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The delegate serves the whole property grid; the label in column 0 of the same row decides
  // whether the cell gets the colour list or the ordinary editor.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const QString label = index.sibling(index.row(), 0).data().toString();
    if (!IsColourRow(FromQ(label))) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* chooser = new QComboBox(parent);
    chooser->setEditable(true);
    // Text typed by the user is taken as the value but not added to the list.
    chooser->setInsertPolicy(QComboBox::NoInsert);
    for (const ColourIdent& colour : PlainColours()) chooser->addItem(QString::fromLatin1(colour.name.data(), colour.name.size()));
    return chooser;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // The cast tells the colour list from the ordinary editor, so this and setModelData need not
    // look at the label again.
    if (auto* chooser = qobject_cast<QComboBox*>(editor)) {
      chooser->setCurrentText(index.data().toString());
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* chooser = qobject_cast<QComboBox*>(editor)) {
      // Writing to the model makes the grid emit itemChanged, and through it ApplyEdits runs.
      model->setData(index, chooser->currentText());
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }
};

// The Events grid's value cells: a procedure header too long for its cell loses the middle of
// its parameter list, never its name; the cell's tooltip holds the whole header.
class HeaderCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Only the painted text is shortened; the item keeps the full header, which is what EventValue
  // reads and ApplyElement receives.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != 1 || option->text.isEmpty()) return;
    const QFontMetrics metrics(option->font);
    // Room for the text is the cell less a margin on both sides. With a focus margin of 2 that is
    // 2 * (2 + 1) = 6 pixels, so a cell of 150 leaves 144; without a widget to ask, 8 pixels are
    // taken off.
    const int margin = 2 * (option->widget ? option->widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 : 4);
    const std::optional<std::string> header = TryUtf8ToCp1251(option->text.toStdString());
    // A text that cannot be converted keeps the ordinary elision set up by the base class.
    if (!header) return;
    option->text = ToQ(FittedProcedureHeader(*header, option->rect.width() - margin, [&](std::string_view text) {
      return metrics.horizontalAdvance(ToQ(std::string(text)));
    }));
    // The text has already been fitted, so the view must not cut it a second time.
    option->textElideMode = Qt::ElideNone;
  }
};

// The grids have no header, so their column widths are adjusted by dragging the line between
// two columns, anywhere in the grid.
class ColumnSizer : public QObject {
 public:
  // The filter sits on the viewport because that is where the grid's mouse events arrive. The grid
  // is the parent and deletes the sizer with itself.
  explicit ColumnSizer(QTableWidget* grid) : QObject(grid), grid_(grid) { grid->viewport()->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        // A press away from a column line is passed on, so cells are selected as usual. A press on
        // a line is consumed and starts a drag.
        column_ = ColumnEndingAt(mouse->position().toPoint().x());
        if (column_ < 0) return false;
        startX_ = mouse->position().toPoint().x();
        startWidth_ = grid_->columnWidth(column_);
        return true;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int x = mouse->position().toPoint().x();
        if (column_ >= 0) {
          // The width is reckoned from where the drag began, so rounding or clamping on the way
          // does not add up. A column of 100 grabbed at x = 101 becomes 59 at x = 60, and at x = 0
          // the result of -1 is raised to 5.
          grid_->setColumnWidth(column_, std::max(kMinColumnWidth, startWidth_ + x - startX_));
          return true;
        }
        // With no drag under way the move only changes the cursor and is passed on to the grid.
        if (ColumnEndingAt(x) >= 0)
          grid_->viewport()->setCursor(Qt::SplitHCursor);
        else
          grid_->viewport()->unsetCursor();
        return false;
      }
      case QEvent::MouseButtonRelease:
        if (column_ < 0) return false;
        column_ = -1;
        return true;
      default:
        return false;
    }
  }

 private:
  static constexpr int kGrip = 2;  // pixels either side of a column line
  // With a grip of 2, edges at least 5 pixels apart never compete: edges at 100 and 105 take 98 to
  // 102 and 103 to 107.
  static constexpr int kMinColumnWidth = 5;

  // The column whose right edge lies at x, or -1.
  int ColumnEndingAt(int x) const {
    for (int column = 0; column < grid_->columnCount(); ++column) {
      // The viewport position already allows for horizontal scrolling, so the edge can be compared
      // with a mouse position directly.
      const int edge = grid_->columnViewportPosition(column) + grid_->columnWidth(column);
      if (std::abs(x - edge) <= kGrip) return column;
    }
    return -1;
  }

  QTableWidget* grid_;
  int column_ = -1;
  int startX_ = 0;
  int startWidth_ = 0;
};

QTableWidget* NewGrid(QWidget* parent) {
  auto* grid = new QTableWidget(1, 2, parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->verticalHeader()->setDefaultSectionSize(kStartRowHeight);
  // Lets FitColumns set the row height it calculates; otherwise the header would hold rows to the
  // style's own minimum.
  grid->verticalHeader()->setMinimumSectionSize(1);
  QPalette palette = grid->palette();
  // Gives the grid the button face as its background. Fill reads the colour back from this palette
  // for the editable cells.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  grid->setPalette(palette);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over a column line.
  grid->viewport()->setMouseTracking(true);
  new ColumnSizer(grid);
  return grid;
}

}  // namespace

// Only a reference to the model is kept, so it has to outlive the inspector. The work area and the
// script editor are asked for anew at each use and may be null.
TInspector::TInspector(const OpenModel& model, QWidget* parent) : QWidget(parent, Qt::Tool), model_(model) {
  setWindowTitle(kCaption);
  setMinimumSize(kMinWidth, kMinHeight);
  resize(228, 518);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  EventsTab = new QTabWidget(this);
  EventsTab->setObjectName(QStringLiteral("EventsTab"));
  StatusBar1 = new QStatusBar(this);
  layout->addWidget(EventsTab);
  layout->addWidget(StatusBar1);

  PropertyTab = new QWidget;
  PropertyTab->setObjectName(QStringLiteral("PropertyTab"));
  auto* propertyLayout = new QVBoxLayout(PropertyTab);
  propertyLayout->setContentsMargins(0, 0, 0, 0);
  ObjInspec = NewGrid(PropertyTab);
  ObjInspec->setObjectName(QStringLiteral("ObjInspec"));
  ObjInspec->setItemDelegate(new ColourCellDelegate(ObjInspec));
  ObjInspec->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  ObjInspec->setSelectionMode(QAbstractItemView::SingleSelection);
  propertyLayout->addWidget(ObjInspec);
  ColorComboBox1 = new QComboBox(PropertyTab);
  ColorComboBox1->hide();
  EventsTab->addTab(PropertyTab, kPropertiesCaption);

  Events = new QWidget;
  Events->setObjectName(QStringLiteral("Events"));
  auto* eventsLayout = new QVBoxLayout(Events);
  eventsLayout->setContentsMargins(0, 0, 0, 0);
  Events1 = NewGrid(Events);
  Events1->setObjectName(QStringLiteral("Events1"));
  Events1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Events1->setSelectionBehavior(QAbstractItemView::SelectRows);
  Events1->setSelectionMode(QAbstractItemView::SingleSelection);
  Events1->setItemDelegate(new HeaderCellDelegate(Events1));
  eventsLayout->addWidget(Events1);
  // Not put in the layout: EventsCellSelected places it over the chosen cell by hand.
  ComboBox1 = new QComboBox(Events);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  EventsTab->addTab(Events, kEventsCaption);

  // The grids fill their pages; a page that was hidden gets its size only when it is shown.
  ObjInspec->viewport()->installEventFilter(this);
  Events1->viewport()->installEventFilter(this);

  connect(ObjInspec, &QTableWidget::itemChanged, this, [this] { CellChanged(); });
  connect(Events1, &QTableWidget::itemChanged, this, [this] { CellChanged(); });
  // Both signals are needed. Pressing the cell that is already current changes no current cell,
  // yet has to bring the chooser back; moving by keyboard presses nothing.
  connect(Events1, &QTableWidget::cellPressed, this, &TInspector::EventsCellSelected);
  connect(Events1, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { EventsCellSelected(row, column); });
  // activated comes only from the user's choice, so refilling the list in code does not write to
  // the cell.
  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &TInspector::ProcedureChosen);

  // Creation (the model named on the command line is opened right after it, at start-up).
  Events1->verticalHeader()->setDefaultSectionSize(ComboBox1->sizeHint().height());
  ComboBox1->hide();
  ShowWorkArea();
}

// ---- showing ----

void TInspector::Fill(QTableWidget* grid, const TArrayGrid& rows) {
  const FilledGrid filled = kaldo::FillGrid(rows);
  // While the cells are rebuilt they hold a mix of old and new values. The flag and the blocker
  // keep itemChanged from applying such a half-filled grid.
  filling_ = true;
  const QSignalBlocker block(grid);
  grid->clearContents();
  grid->setRowCount(static_cast<int>(filled.cells.size()));
  const QColor fixedColour = palette().color(QPalette::Button);
  for (int row = 0; row < grid->rowCount(); ++row) {
    const auto& [label, value] = filled.cells[static_cast<std::size_t>(row)];
    auto* labelItem = new QTableWidgetItem(ToQ(label));
    labelItem->setFlags(Qt::ItemIsEnabled);  // the label column cannot be selected or edited
    grid->setItem(row, 0, labelItem);
    auto* valueItem = new QTableWidgetItem(ToQ(value));
    if (grid == Events1) valueItem->setToolTip(valueItem->text());  // the whole procedure header
    // The leading fixedRows rows can be read but neither selected nor edited; the rows after them
    // are open to editing.
    if (row < filled.fixedRows) {
      valueItem->setFlags(Qt::ItemIsEnabled);
      valueItem->setBackground(fixedColour);
    } else {
      valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
      valueItem->setBackground(grid->palette().color(QPalette::Base));  // the grid's button face
    }
    grid->setItem(row, 1, valueItem);
  }
  filling_ = false;
}

void TInspector::ShowElement(TimageS* element) {
  // A null element leaves the grids as they were.
  if (element == nullptr) return;
  Fill(ObjInspec, ElementRows(*element));
  Fill(Events1, ElementEventRows(*element));
  ComboBox1->clear();
  // Clearing the chooser also clears its text, so the present binding is set afterwards.
  // EventsCellSelected later carries that text over to the new list.
  ComboBox1->setCurrentText(ToQ(element->ProcNameOnChange));
  ShowEventsGrid(true);
  FitColumns(Events1);
  // Fill blocks the change signals, so the fresh values have to be put through the apply rules
  // explicitly.
  ApplyEdits();
}

void TInspector::ShowArc(TLinia* arc) {
  if (arc == nullptr) return;
  Fill(ObjInspec, ArcRows(*arc));
  Fill(Events1, ArcEventRows());
  ShowEventsGrid(false);
  ApplyEdits();
}

void TInspector::ShowWorkArea() {
  WorkAreaBounds bounds;
  // Without a work area the rows are filled from default bounds, and ApplyEdits returns at once.
  if (TRabForm* area = model_.WorkArea()) bounds = {area->width(), area->height(), area->x(), area->y()};
  Fill(ObjInspec, WorkAreaRows(bounds));
  Fill(Events1, WorkAreaEventRows());
  ShowEventsGrid(false);
  ApplyEdits();
}

void TInspector::ShowEventsGrid(bool shown) {
  Events1->setVisible(shown);
  // The chooser is a sibling of the grid, not its child, so hiding the grid would leave it on the
  // page.
  if (!shown) ComboBox1->hide();
}

void TInspector::FitColumns(QTableWidget* grid) {
  const int textHeight = grid->fontMetrics().height();
  // The qualified name reaches the free function, which the method of the same name would
  // otherwise hide.
  const ColumnLayout layout = kaldo::FitColumns(grid->viewport()->width(), textHeight);
  // A negative width from the layout is raised to 0 before it reaches the grid.
  grid->setColumnWidth(0, std::max(0, layout.labelWidth));
  grid->setColumnWidth(1, std::max(0, layout.valueWidth));
  grid->verticalHeader()->setDefaultSectionSize(layout.rowHeight);
  for (int row = 0; row < grid->rowCount(); ++row) grid->setRowHeight(row, layout.rowHeight);
}

// ApplyEdits treats this text as the identity of the object shown, so an object's rows must keep
// its name at kRowName.
std::string TInspector::NameCell() const {
  const QTableWidgetItem* item = ObjInspec->item(kRowName, 1);
  return item != nullptr ? FromQ(item->text()) : std::string();
}

std::string TInspector::EventNameCell() const {
  const QTableWidgetItem* item = Events1->item(0, 0);
  return item != nullptr ? FromQ(item->text()) : std::string();
}

// ---- applying ----

std::vector<std::string> TInspector::PropertyValues() const {
  // One entry is made for every row, an empty string where a cell is missing, so that an index in
  // the list is the row number.
  std::vector<std::string> values;
  for (int row = 0; row < ObjInspec->rowCount(); ++row) {
    const QTableWidgetItem* item = ObjInspec->item(row, 1);
    values.push_back(item != nullptr ? FromQ(item->text()) : std::string());
  }
  return values;
}

std::optional<std::string> TInspector::EventValue() const {
  // No rows at all gives nullopt, while an empty or missing cell gives an empty string, so the two
  // cases remain distinct for the apply rules.
  if (Events1->rowCount() < 1) return std::nullopt;
  const QTableWidgetItem* item = Events1->item(0, 1);
  return item != nullptr ? FromQ(item->text()) : std::string();
}

void TInspector::CellChanged() {
  if (!filling_) ApplyEdits();
}

void TInspector::ApplyEdits() {
  // The work area is the only way to the model here; while none is open, edits stay in the cells.
  TRabForm* area = model_.WorkArea();
  if (area == nullptr) return;
  const std::vector<std::string> values = PropertyValues();
  const std::string name = NameCell();
  switch (ApplyTargetOf(name)) {
    case ApplyTarget::Element: {
      // Each change of a value, a colour or the event binding is one undoable step; the cells
      // put back and the warnings follow once the step is recorded.
      ApplyOutcome outcome;
      // The lambda fills outcome by reference, so EditObject has to run it before returning for
      // Carry to have anything to work on.
      area->EditObject(name, kEditText.arg(ToQ(name)),
                       [&] { outcome = ApplyElement(area->Model(), name, values, EventValue()); });
      Carry(outcome);
      break;
    }
    case ApplyTarget::Arc: {
      ApplyOutcome outcome;
      area->EditObject(name, kEditText.arg(ToQ(name)), [&] { outcome = ApplyArc(area->Model(), name, values); });
      Carry(outcome);
      area->viewport()->update();  // the arc shows a new size or colour at once
      break;
    }
    case ApplyTarget::WorkArea: {
      // Changes to the work area are not recorded as an undo step; the rules only return the sizes
      // to set.
      const ApplyOutcome outcome =
          ApplyWorkArea(name, values, {area->width(), area->height(), area->x(), area->y()});
      // A dimension the rules leave unset keeps its present value: a new width of 500 on an area
      // 300 high gives 500 by 300.
      if (outcome.width || outcome.height)
        area->resize(outcome.width.value_or(area->width()), outcome.height.value_or(area->height()));
      Carry(outcome);
      break;
    }
    case ApplyTarget::None: break;
  }
}

void TInspector::Carry(const ApplyOutcome& outcome) {
  {
    // Putting a text back would emit itemChanged and start ApplyEdits again. The block ends with
    // the inner braces, before the warnings open and the user can act.
    const QSignalBlocker block(ObjInspec);
    for (const auto& [row, text] : outcome.putBack) {
      if (QTableWidgetItem* item = ObjInspec->item(row, 1)) item->setText(ToQ(text));
    }
  }
  for (const std::string& warning : outcome.warnings)
    QMessageBox::warning(this, kWarningTitle, ToQ(warning), QMessageBox::Ok);
}

// ---- procedure chooser ----

void TInspector::EventsCellSelected(int row, int column) {
  // The row is -1 when the grid loses its current cell. Column 0 holds the label, and a hidden
  // grid has no cell to lay the chooser over.
  if (row < 0 || column != 1 || !Events1->isVisible()) return;
  const QRect cell = Events1->visualItemRect(Events1->item(row, column));
  // The cell's rectangle is in viewport coordinates, but the chooser is a child of the page, so
  // the corner is mapped to the page first.
  const QPoint topLeft = Events1->viewport()->mapTo(Events, cell.topLeft());
  ComboBox1->setGeometry(topLeft.x() + 1, topLeft.y() + 1, cell.width() + 1, cell.height() + 1);
  ComboBox1->show();
  ComboBox1->raise();
  ComboBox1->setFocus();

  const QTableWidgetItem* label = Events1->item(row, 0);
  const std::string text = ProcedureListingText(label != nullptr ? FromQ(label->text()) : std::string());
  // Clearing the list wipes the text too, so it is saved here and put back at the end.
  const QString current = ComboBox1->currentText();
  ComboBox1->clear();
  // With no script editor the list stays empty, and the chooser still shows the present text.
  if (TRedactor* editor = model_.Editor()) {
    for (const std::string& declaration : editor->DeclarationsFor(text)) ComboBox1->addItem(ToQ(declaration));
  }
  // Adding the first entry to an empty list selects it; the index is reset so that the chooser
  // does not offer it as the present binding.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setCurrentText(current);
}

void TInspector::ProcedureChosen(int index) {
  if (index < 0) return;
  // With no current cell the choice goes to the first row.
  const int row = std::max(0, Events1->currentRow());
  if (QTableWidgetItem* item = Events1->item(row, 1)) {
    // Fill sets the tooltip only when it builds the cells, so a newly chosen header has to bring
    // its own.
    item->setToolTip(ComboBox1->itemText(index));
    item->setText(ComboBox1->itemText(index));  // applies
  }
  ComboBox1->hide();
  Events1->setFocus();
}

// ---- window ----

void TInspector::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Every show returns the inspector to the work area, whatever object it held before.
  ShowWorkArea();
  FitColumns(ObjInspec);
  FitColumns(Events1);
  Events1->hide();
}

void TInspector::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitColumns(ObjInspec);
  FitColumns(Events1);
}

bool TInspector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    // The viewport can change size without the window doing so, for instance when a tab page is
    // first laid out, so resizeEvent alone would not keep the columns fitted.
    if (watched == ObjInspec->viewport()) FitColumns(ObjInspec);
    if (watched == Events1->viewport()) FitColumns(Events1);
  }
  // The resize is only observed; the event goes on to the viewport.
  return QWidget::eventFilter(watched, event);
}

}  // namespace kaldo
