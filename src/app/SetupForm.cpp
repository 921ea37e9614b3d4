/*
 * Builds a dialog of four tab pages and moves values between its controls and the shared Settings.
 * FormShow fills the controls each time the dialog is shown, and ApplyClick writes them back and
 * closes it. Two values take another path: the animation font size is stored as soon as a font is
 * picked, and the page index is stored in done. Digit fields are guarded twice, by eventFilter
 * while typing and by ReadField when applying. The statistics boxes share one index across their
 * captions, Settings fields, object names and places in the grid.
 */
#include "app/SetupForm.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "app/OpenModel.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/EditValue.h"
#include "model/ExtensionSettings.h"
#include "model/Settings.h"
#include "platform/ColourChooser.h"

namespace kaldo {

namespace {

// %1 takes the field's text exactly as typed, so the user sees what was refused.
const QString kNotAnInteger = QStringLiteral("'%1' is not a valid integer value");
// The character code that the Backspace key delivers as its text; eventFilter compares against it.
constexpr char kBackspace = 8;

// The statistics boxes: caption and the Settings field each stands for, by box number.
struct StatBox {
  // UTF-8 bytes, so the caption must be turned into a QString with fromUtf8 and not fromLatin1.
  const char* caption;
  // A pointer to member: s.*field reaches the flag in a given TSettings, which lets one loop load
  // or store all the boxes.
  bool TSettings::*field;
};
// The position in this table is the box number: entry 4 belongs to Stat[4] and to the object name
// "Stat4". Reordering entries also moves boxes in the grid, because kStatColumns refers to them by
// number. The loops over Stat count to 11, so a new entry needs those bounds, the Stat array and
// EnableStatFields extended together.
const StatBox kStatBoxes[11] = {
    {"Такт", &TSettings::Stat_Takt},
    {"Значение атрибутов", &TSettings::Stat_Atrib},
    {"Имя компонента", &TSettings::Stat_NameCom},
    {"Имя фишки", &TSettings::Stat_NameFish},
    {"Размер фишки", &TSettings::Stat_Size},
    {"Индекс компонента", &TSettings::Stat_IndexCom},
    {"Откуда пришла фишка", &TSettings::Stat_OtKuda},
    {"Куда уходит фишка", &TSettings::Stat_Kuda},
    {"Параметр компонента", &TSettings::Stat_ParCom},
    {"Количество фишек прошедшее через позицию", &TSettings::Stat_KolFishekPos},
    {"Адрес создания фишки", &TSettings::Stat_AdressCreateFishka},
};
// The three columns of the group, top to bottom.
const int kStatColumns[3][4] = {{0, 1, 2, 3}, {5, 6, 7, 8}, {9, 4, 10, -1}};

// The spin box of a read-only field with its up-down control: the arrows step, typing does not.
class ReadOnlyUpDown : public QSpinBox {
 public:
  // Only the inner line edit is made read-only. Calling setReadOnly on the spin box itself would
  // stop the arrows from stepping as well.
  explicit ReadOnlyUpDown(QWidget* parent) : QSpinBox(parent) { lineEdit()->setReadOnly(true); }
};

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  return label;
}

}  // namespace

// The order of the addTab calls fixes the page numbers kept in Settings.PageSetup_Default: 0
// editor, 1 arrow, 2 animation, 3 statistics. Inserting a page before another shifts what a stored
// number opens. No values are loaded here; that waits for showEvent.
TSetupForm::TSetupForm(const OpenModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName(QStringLiteral("SetupForm"));
  setWindowTitle(QStringLiteral("Настройка"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);  // flat tab buttons
  PageControl1->setUsesScrollButtons(false);
  PageControl1->setElideMode(Qt::ElideNone);
  PageControl1->addTab(CreateEditorPage(), QStringLiteral("Настройка редактор"));
  PageControl1->addTab(CreateArrowPage(), QStringLiteral("Настройка стрелки при создании"));
  PageControl1->addTab(CreateAnimationPage(), QStringLiteral("Настройка анимационного вида"));
  PageControl1->addTab(CreateStatisticsPage(), QStringLiteral("Статистика"));

  ApplyButton = new QPushButton(QStringLiteral("Применить"), this);
  ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
  // then click one. The Cancel and font buttons are switched off for the same reason.
  ApplyButton->setAutoDefault(false);
  CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setAutoDefault(false);
  // The result is dropped because ApplyClick closes the dialog itself on success and leaves it
  // open on failure.
  connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyClick(); });
  // reject ends in done, so cancelling still remembers the open page.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ApplyButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

// ---------------------------------------------------------------- pages

QLineEdit* TSetupForm::DigitField(const char* name) {
  auto* field = new QLineEdit(this);
  field->setObjectName(QString::fromLatin1(name));
  field->setMaximumWidth(80);
  // The dialog sees the field's key presses before the field does. A digit field made without this
  // would accept any character until ReadField looks at it.
  field->installEventFilter(this);
  return field;
}

// Makes a field that can be changed only in steps within the range, stopping at both ends.
// QSpinBox also clamps setValue: with the range 2 to 10, a stored 1 is shown as 2, and applying
// then stores 2.
QSpinBox* TSetupForm::UpDownField(const char* name, int minimum, int maximum) {
  auto* field = new ReadOnlyUpDown(this);
  field->setObjectName(QString::fromLatin1(name));
  field->setRange(minimum, maximum);
  field->setSingleStep(1);
  field->setWrapping(false);
  field->setMaximumWidth(80);
  return field;
}

TColorComboBox* TSetupForm::ColourBox(const char* name) {
  auto* box = new TColorComboBox(this);
  box->setObjectName(QString::fromLatin1(name));
  box->setMinimumWidth(140);
  return box;
}

// Lays out captions in column 0 and controls in column 1. The stretch on row 9 and column 2, both
// empty, takes up spare space, so the controls stay packed at the top left.
QWidget* TSetupForm::CreateEditorPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  StepEdit = DigitField("StepEdit");
  SizeFontRedEdit = DigitField("SizeFontRedEdit");
  ColorFontRedBox = ColourBox("ColorFontRedBox");
  ColorFonRedBox = ColourBox("ColorFonRedBox");
  grid->addWidget(Caption(QStringLiteral("Шаг прокрутки"), page), 0, 0);
  grid->addWidget(StepEdit, 0, 1);
  grid->addWidget(Caption(QStringLiteral("Размер шрифта"), page), 1, 0);
  grid->addWidget(SizeFontRedEdit, 1, 1);
  grid->addWidget(Caption(QStringLiteral("Цвет шрифта"), page), 2, 0);
  grid->addWidget(ColorFontRedBox, 2, 1);
  grid->addWidget(Caption(QStringLiteral("Цвет фона"), page), 3, 0);
  grid->addWidget(ColorFonRedBox, 3, 1);
  // The working area's grid and the names beside its elements.
  GridStepEdit = new QSpinBox(page);
  GridStepEdit->setObjectName(QStringLiteral("GridStepEdit"));
  GridStepEdit->setRange(kGridStepRange.low, kGridStepRange.high);
  GridStepEdit->setMaximumWidth(80);
  GridShowBox = new QCheckBox(QStringLiteral("Показывать сетку"), page);
  GridShowBox->setObjectName(QStringLiteral("GridShowBox"));
  GridSnapBox = new QCheckBox(QStringLiteral("Привязка к сетке"), page);
  GridSnapBox->setObjectName(QStringLiteral("GridSnapBox"));
  ShowNamesBox = new QCheckBox(QStringLiteral("Показывать имена элементов"), page);
  ShowNamesBox->setObjectName(QStringLiteral("ShowNamesBox"));
  grid->addWidget(Caption(QStringLiteral("Шаг сетки (пикселей)"), page), 4, 0);
  grid->addWidget(GridStepEdit, 4, 1);
  grid->addWidget(GridShowBox, 5, 0, 1, 2);
  grid->addWidget(GridSnapBox, 6, 0, 1, 2);
  grid->addWidget(ShowNamesBox, 7, 0, 1, 2);
    AutosaveEdit = new QSpinBox(page);
  AutosaveEdit->setObjectName(QStringLiteral("AutosaveEdit"));
  AutosaveEdit->setRange(kAutosaveSecondsRange.low, kAutosaveSecondsRange.high);
  // Qt shows this text, without the suffix, in place of the number at the minimum of the range. It
  // therefore stands for 0 only as long as kAutosaveSecondsRange.low is 0.
  AutosaveEdit->setSpecialValueText(QStringLiteral("выключено"));
  AutosaveEdit->setSuffix(QStringLiteral(" с"));
  AutosaveEdit->setMaximumWidth(120);
  grid->addWidget(Caption(QStringLiteral("Автосохранение каждые (0 — выключено)"), page), 8, 0);
  grid->addWidget(AutosaveEdit, 8, 1);
  grid->setRowStretch(9, 1);
  grid->setColumnStretch(2, 1);
  return page;
}

QWidget* TSetupForm::CreateArrowPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  LiniaColorBox = ColourBox("LiniaColorBox");
  LiniaVidelColorBox = ColourBox("LiniaVidelColorBox");
  SizeLiniaEdit = UpDownField("SizeLiniaEdit", 2, 10);
  grid->addWidget(Caption(QStringLiteral("Цвет линии при создании"), page), 0, 0);
  grid->addWidget(LiniaColorBox, 0, 1);
  // The caption breaks after "выделения" (it holds a line break).
  grid->addWidget(Caption(QStringLiteral("Цвет выделения \r\nлинии по умолчанию").remove(QLatin1Char('\r')), page), 1, 0);
  grid->addWidget(LiniaVidelColorBox, 1, 1);
  grid->addWidget(Caption(QStringLiteral("Толщина линии при создании"), page), 2, 0);
  grid->addWidget(SizeLiniaEdit, 2, 1);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(2, 1);
  return page;
}

// Creates the controls first and places them afterwards from one table of rows, so the order on
// the page is independent of the order of creation.
QWidget* TSetupForm::CreateAnimationPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  SizeContur = DigitField("SizeContur");
  ColorRunForm = ColourBox("ColorRunForm");
  ColorObjectBush = ColourBox("ColorObjectBush");
  ColorConturObject = ColourBox("ColorConturObject");
  FontButton = new QPushButton(QStringLiteral("Выбрать"), page);
  FontButton->setObjectName(QStringLiteral("FontButton"));
  FontButton->setAutoDefault(false);
  // The button has no value of its own to load or apply; FontButtonClick works on Settings
  // directly.
  connect(FontButton, &QPushButton::clicked, this, &TSetupForm::FontButtonClick);
  FishkaSizeEdit = UpDownField("FishkaSizeEdit", 5, 22);
  ColorFishkaBrush = ColourBox("ColorFishkaBrush");
  ColorFishkaLin = ColourBox("ColorFishkaLin");
  KolAtrib = UpDownField("KolAtrib", 0, 100);
  NomerFiBox1 = new QCheckBox(QStringLiteral("Отображение номера фишки"), page);
  NomerFiBox1->setObjectName(QStringLiteral("NomerFiBox1"));
  NomerFiBox1->setLayoutDirection(Qt::RightToLeft);  // caption on the left
  // How a run is watched: the takts kept for looking back (PgUp, PgDn), and whether the view stays
  // open after the last takt.
  HistoryTaktsEdit = new QSpinBox(page);
  HistoryTaktsEdit->setObjectName(QStringLiteral("HistoryTaktsEdit"));
  HistoryTaktsEdit->setRange(kHistoryTaktsRange.low, kHistoryTaktsRange.high);
  HistoryTaktsEdit->setMaximumWidth(100);
  KeepViewOpenBox = new QCheckBox(QStringLiteral("Не закрывать окно анимации после последнего такта"), page);
  KeepViewOpenBox->setObjectName(QStringLiteral("KeepViewOpenBox"));
  KeepViewOpenBox->setLayoutDirection(Qt::RightToLeft);
  ResultsAtEndBox = new QCheckBox(QStringLiteral("Показывать результаты после прогона"), page);
  ResultsAtEndBox->setObjectName(QStringLiteral("ResultsAtEndBox"));
  ResultsAtEndBox->setLayoutDirection(Qt::RightToLeft);

  // The position in this array is the grid row. A new setting with a caption needs one more entry
  // here, and the check boxes below move down by themselves.
  const std::pair<QString, QWidget*> rows[] = {
      {QStringLiteral("Размер контура объекта "), SizeContur},
      {QStringLiteral("Цвет анимационной формы"), ColorRunForm},
      {QStringLiteral("Цвет закраски объекта "), ColorObjectBush},
      {QStringLiteral("Цвет контура объекта"), ColorConturObject},
      {QStringLiteral("Шрифт (размер, имя)"), FontButton},
      {QStringLiteral("Размер фишки"), FishkaSizeEdit},
      {QStringLiteral("Цвет закраски фишки"), ColorFishkaBrush},
      {QStringLiteral("Цвет контура фишки"), ColorFishkaLin},
      {QStringLiteral("Количество атрибутов у фишки"), KolAtrib},
      {QStringLiteral("Прошлых тактов для просмотра (PgUp, PgDn)"), HistoryTaktsEdit},
  };
  int row = 0;
  for (const auto& [caption, control] : rows) {
    grid->addWidget(Caption(caption, page), row, 0);
    grid->addWidget(control, row, 1, Qt::AlignLeft);
    ++row;
  }
  // The loop leaves row at the first free row. With the ten entries above, this box lands in row
  // 10, the next two in 11 and 12, and the stretch in 13.
  grid->addWidget(NomerFiBox1, row, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(KeepViewOpenBox, ++row, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(ResultsAtEndBox, ++row, 0, 1, 2, Qt::AlignLeft);
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(2, 1);
  return page;
}

QWidget* TSetupForm::CreateStatisticsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  StartStat1 = new QCheckBox(QStringLiteral("Вести статистику"), page);
  StartStat1->setObjectName(QStringLiteral("StartStat1"));
  // clicked is sent for user clicks but not for setChecked, so FormShow has to call
  // EnableStatFields itself after loading the tick.
  connect(StartStat1, &QCheckBox::clicked, this, [this](bool on) { EnableStatFields(on); });
  layout->addWidget(StartStat1);

  auto* group = new QGroupBox(page);
  auto* grid = new QGridLayout(group);
  for (int i = 0; i < 11; ++i) {
    Stat[i] = new QCheckBox(QString::fromUtf8(kStatBoxes[i].caption), group);
    // EnableStatFields finds the boxes by this name, so the pattern must be the same in both
    // places.
    Stat[i]->setObjectName(QStringLiteral("Stat%1").arg(i));
  }
  // The table is read column first: column 2, row 1 gives box 4. The entry -1 leaves the last cell
  // of the third column empty.
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 4; ++row)
      if (const int n = kStatColumns[column][row]; n >= 0) grid->addWidget(Stat[n], row, column);
  layout->addWidget(group);
  auto* note = new QLabel(QStringLiteral("Внимание: В переходе статистика ведется, если  установлена разрешающая позиция"), page);
  layout->addWidget(note);
  layout->addStretch();
  return page;
}

// ---------------------------------------------------------------- behaviour

void TSetupForm::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
  // Puts the middle of the dialog on the middle of the usable screen. On a free area of 1920 by
  // 1040 at the origin, a 600 by 400 dialog moves to 959 - 299 = 660 and 519 - 199 = 320.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// The counterpart of ApplyClick: a setting added to one needs its line in the other, or it is
// shown without being stored, or stored from a control that was never loaded.
void TSetupForm::FormShow() {
  const TSettings& s = Settings;
  ColorConturObject->SetColour(s.ColorLinia_DefObjectRis);
  FishkaSizeEdit->setValue(s.SizeFishka_Default);
  ColorFishkaLin->SetColour(s.ColorRun_FishkaLinia);
  ColorFishkaBrush->SetColour(s.ColorRun_FishkaBrus);
  SizeLiniaEdit->setValue(s.SizeArrow_Default);
  // The stored number may not match an existing page. With four pages, 7 opens page 3 and -1 opens
  // page 0.
  PageControl1->setCurrentIndex(std::clamp(s.PageSetup_Default, 0, PageControl1->count() - 1));
  // The size comes from the live editor and not from Settings, as the editor is also where
  // ApplyClick puts it.
  if (TRedactor* editor = model_.Editor()) SizeFontRedEdit->setText(QString::number(editor->FontSize()));
  StepEdit->setText(QString::number(s.MouseWheel_CountStep));
  SizeContur->setText(QString::number(s.SizePen_DefaulrObjectRis));
  ColorFontRedBox->SetColour(s.ColorFontRed_Default);
  ColorFonRedBox->SetColour(s.ColorFonRed_Default);
  LiniaColorBox->SetColour(s.ColorLinia);
  LiniaVidelColorBox->SetColour(s.ColorLiniaSellect);
  ColorObjectBush->SetColour(s.ColorPen_DefaultObjectRis);
  ColorRunForm->SetColour(s.ColorRunForm_Default);
  KolAtrib->setValue(s.KolAtribFishki);
  // Loads each flag through its member pointer; ApplyClick runs the same loop in the other
  // direction.
  for (int i = 0; i < 11; ++i) Stat[i]->setChecked(s.*kStatBoxes[i].field);
  StartStat1->setChecked(s.Start_Stat);
  NomerFiBox1->setChecked(s.Start_TextFishki);
  HistoryTaktsEdit->setValue(s.Extensions.HistoryTakts);
  KeepViewOpenBox->setChecked(s.Extensions.KeepViewOpen);
  GridStepEdit->setValue(s.Extensions.GridStep);
  GridShowBox->setChecked(s.Extensions.GridShow);
  GridSnapBox->setChecked(s.Extensions.GridSnap);
  ShowNamesBox->setChecked(s.Extensions.ShowNames);
  ResultsAtEndBox->setChecked(s.Extensions.ResultsAtEnd);
  AutosaveEdit->setValue(s.Extensions.AutosaveSeconds);
  EnableStatFields(s.Start_Stat);
}

bool TSetupForm::eventFilter(QObject* watched, QEvent* event) {
  // Digit fields take the digits and backspace; every other typed character is discarded. The
  // keys the dialog itself answers (Tab, Enter, Esc) and Delete type no character, so they keep
  // their meaning: focus moves on and the dialog closes from these fields as from the others.
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    // These keys are recognised by code because Qt can still give them a control character as
    // text, a tab for Tab for example, which the digit test below would discard.
    const bool dialogKey = code == Qt::Key_Tab || code == Qt::Key_Backtab || code == Qt::Key_Escape ||
                           code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Delete;
    const QString text = key->text();
    // Arrows, Home, End and similar keys carry no text and pass, so the cursor can still be moved.
    if (!dialogKey && !text.isEmpty()) {
      const QChar c = text.front();
      // Only ASCII 0 to 9 count. A minus sign is dropped too, so a negative number cannot be
      // typed.
      const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
      const bool backspace = c == QChar(kBackspace);
      // Returning true ends the handling of the key: the field never receives it and its text
      // stays as it was.
      if (!digit && !backspace) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Looks the boxes up below the whole dialog, since they sit inside the group on the statistics
// page. ApplyClick stores the ticks of disabled boxes as well, so a selection outlives switching
// statistics off.
void TSetupForm::EnableStatFields(bool on) {
  for (int i = 0; i <= 10; ++i)
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("Stat%1").arg(i))) box->setEnabled(on);
}

void TSetupForm::FontButtonClick() {
  QFont font = this->font();
  // QFont accepts only point sizes above zero, so a stored 0 opens the font dialog at 1.
  font.setPointSize(std::max(Settings.SizeFontAnimeFont, 1));
  bool chosen = false;
  const QFont picked = QFontDialog::getFont(&chosen, font, this, QStringLiteral("Шрифт"));
  // Written at once and not by ApplyClick, so a later Cancel does not bring the old size back.
  // Closing the font dialog without choosing leaves the setting alone.
  if (chosen) Settings.SizeFontAnimeFont = picked.pointSize();  // face and style are not kept
}

// Writes to value only after the whole text has been read as an integer. On failure it shows the
// message, waits for it to be closed and leaves value untouched, so callers can pass a Settings
// field directly.
bool TSetupForm::ReadField(QLineEdit* field, int& value) {
  const std::optional<int> read = EditValue(field->text().toStdString());
  if (!read) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, kNotAnInteger.arg(field->text()), QMessageBox::Ok, this);
    box.exec();
    return false;
  }
  value = *read;
  return true;
}

bool TSetupForm::ApplyClick() {
  // In this order; a field without an integer stops here, what came before stays applied.
  TSettings& s = Settings;
  TRedactor* editor = model_.Editor();
  // If this field is good and the next one is not, the new step is already in Settings while the
  // dialog stays open.
  if (!ReadField(StepEdit, s.MouseWheel_CountStep)) return false;
  if (!ReadField(SizeContur, s.SizePen_DefaulrObjectRis)) return false;
  s.ColorLinia = LiniaColorBox->CurrentColour();
  s.ColorLiniaSellect = LiniaVidelColorBox->CurrentColour();
  s.ColorPen_DefaultObjectRis = ColorObjectBush->CurrentColour();
  s.ColorRunForm_Default = ColorRunForm->CurrentColour();
  // Held in a local because the size goes to the editor and has no field in Settings here.
  int fontSize = 0;
  if (!ReadField(SizeFontRedEdit, fontSize)) return false;
  // There may be no editor. The two colours are also stored in Settings further down, so they are
  // kept in either case.
  if (editor) {
    editor->SetFontSize(fontSize);
    editor->SetBackgroundColour(ColorFonRedBox->CurrentColour());
    editor->SetFontColour(ColorFontRedBox->CurrentColour());
  }
  // Reads the line edit inside the spin box, so the value takes the same path as the digit fields.
  // A prefix or suffix on this box would become part of that text and no longer read as a plain
  // integer.
  if (!ReadField(SizeLiniaEdit->findChild<QLineEdit*>(), s.SizeArrow_Default)) return false;
  s.ColorRun_FishkaLinia = ColorFishkaLin->CurrentColour();
  s.ColorRun_FishkaBrus = ColorFishkaBrush->CurrentColour();
  s.SizeFishka_Default = FishkaSizeEdit->value();
  s.ColorFonRed_Default = ColorFonRedBox->CurrentColour();
  s.ColorFontRed_Default = ColorFontRedBox->CurrentColour();
  s.ColorLinia_DefObjectRis = ColorConturObject->CurrentColour();
  s.KolAtribFishki = KolAtrib->value();
  for (int i = 0; i < 11; ++i) s.*kStatBoxes[i].field = Stat[i]->isChecked();
  s.Start_Stat = StartStat1->isChecked();
  s.Start_TextFishki = NomerFiBox1->isChecked();
  s.Extensions.HistoryTakts = HistoryTaktsEdit->value();
  s.Extensions.KeepViewOpen = KeepViewOpenBox->isChecked();
  s.Extensions.GridStep = GridStepEdit->value();
  s.Extensions.GridShow = GridShowBox->isChecked();
  s.Extensions.GridSnap = GridSnapBox->isChecked();
  s.Extensions.ShowNames = ShowNamesBox->isChecked();
  // Called after the grid and name settings are stored, so the working area can pick up the new
  // values. A setting that affects its look belongs above this call.
  if (TRabForm* area = model_.WorkArea()) area->ApplyViewSettings();
  s.Extensions.ResultsAtEnd = ResultsAtEndBox->isChecked();
  s.Extensions.AutosaveSeconds = AutosaveEdit->value();
  // Reached only when all four number fields could be read. accept passes through done, which
  // stores the page.
  accept();
  return true;
}

// QDialog sends both accept and reject through here, so the page is remembered whether the changes
// were applied or cancelled.
void TSetupForm::done(int result) {
  Settings.PageSetup_Default = PageControl1->currentIndex();
  QDialog::done(result);
}

}  // namespace kaldo
