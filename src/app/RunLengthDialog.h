#pragma once
// The run length dialog: asks for the number of takts of a run of the open model. OK makes the
// run's start (the model and the request) and hands it on to the animation view, which shows the
// run; the dialog closes once the run is over.
#include <QDialog>
#include <QString>
#include <functional>

#include "simulation/RunMeasures.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kaldo {

class OpenModel;
class TRunForm;

class TOKBottomDlg : public QDialog {
  Q_OBJECT
 public:
  TOKBottomDlg(TRunForm& view, const OpenModel& model, QWidget* parent = nullptr);

  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Open: shows the dialog modally; returns once it has closed, after the run for a run.
  int ShowModal();

  // The takts of the last accepted run length; 0 after a number that could not be read.
  int RunLength() const { return runLength_; }

  // Told of every run's measures when its view closes, with the model's name (the working
  // area's caption).
  using ResultsAtEnd = std::function<void(const RunResults& results, const QString& modelName)>;
  void SetResultsAtEnd(ResultsAtEnd resultsAtEnd) { resultsAtEnd_ = std::move(resultsAtEnd); }

 public slots:
  void OKBtnClick();
  void CancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  // FormClose runs on every way the dialog closes.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  void Warn(const QString& text);
  // Hands the run on to the animation view, which shows it until it is over; a run the view
  // cannot start (its net picture could not be made) is reported and the dialog stays open.
  void StartRun();

  TRunForm& view_;
  const OpenModel& model_;
  int runLength_ = 0;
  int savedHorizontal_ = 0;  // the working area's scroll positions while the dialog is open
  int savedVertical_ = 0;
  bool scrollSaved_ = false;
  bool running_ = false;
  ResultsAtEnd resultsAtEnd_;
};

}  // namespace kaldo
