#pragma once
// The settings dialog "Настройка": four pages of controls over Settings and the look of the open
// model's script editor. It changes values in memory only; the settings file is written at
// closing.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kaldo {

class OpenModel;
class TColorComboBox;

class TSetupForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSetupForm(const OpenModel& model, QWidget* parent = nullptr);

  int ShowModal() { return exec(); }

  QTabWidget* PageControl1 = nullptr;
  // Page "Настройка редактор"
  QLineEdit* StepEdit = nullptr;
  QLineEdit* SizeFontRedEdit = nullptr;
  TColorComboBox* ColorFontRedBox = nullptr;
  TColorComboBox* ColorFonRedBox = nullptr;
  QSpinBox* GridStepEdit = nullptr;    // the working area's grid, in net pixels
  QCheckBox* GridShowBox = nullptr;
  QCheckBox* GridSnapBox = nullptr;
  QCheckBox* ShowNamesBox = nullptr;   // element names beside the elements
  QSpinBox* AutosaveEdit = nullptr;  // seconds between autosaves, 0: none
  // Page "Настройка стрелки при создании"
  TColorComboBox* LiniaColorBox = nullptr;
  TColorComboBox* LiniaVidelColorBox = nullptr;
  QSpinBox* SizeLiniaEdit = nullptr;
  // Page "Настройка анимационного вида"
  QLineEdit* SizeContur = nullptr;
  TColorComboBox* ColorRunForm = nullptr;
  TColorComboBox* ColorObjectBush = nullptr;
  TColorComboBox* ColorConturObject = nullptr;
  QPushButton* FontButton = nullptr;  // "Выбрать"
  QSpinBox* FishkaSizeEdit = nullptr;
  TColorComboBox* ColorFishkaBrush = nullptr;
  TColorComboBox* ColorFishkaLin = nullptr;
  QSpinBox* KolAtrib = nullptr;
  QCheckBox* NomerFiBox1 = nullptr;
  QCheckBox* KeepViewOpenBox = nullptr;    // Settings.Extensions.KeepViewOpen
  QSpinBox* HistoryTaktsEdit = nullptr;    // Settings.Extensions.HistoryTakts
  QCheckBox* ResultsAtEndBox = nullptr;  // [Extensions] ResultsAtEnd
  // Page "Статистика"
  QCheckBox* StartStat1 = nullptr;
  QCheckBox* Stat[11] = {};
  QPushButton* ApplyButton = nullptr;   // "Применить"
  QPushButton* CancelButton = nullptr;  // "Отмена"

  // Enables or disables Stat0 .. Stat10 (found by name); their ticks stay.
  void EnableStatFields(bool on);
  // "Применить": false when a digit field held no integer (message shown, dialog stays open).
  bool ApplyClick();
  void FontButtonClick();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* CreateEditorPage();
  QWidget* CreateArrowPage();
  QWidget* CreateAnimationPage();
  QWidget* CreateStatisticsPage();
  QLineEdit* DigitField(const char* name);
  QSpinBox* UpDownField(const char* name, int minimum, int maximum);
  TColorComboBox* ColourBox(const char* name);
  void FormShow();
  bool ReadField(QLineEdit* field, int& value);

  const OpenModel& model_;
};

}  // namespace kaldo
