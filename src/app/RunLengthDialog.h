#pragma once
// The run length dialog: asks for the number of takts and starts a run under the user's eyes.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kaldo {

class TOKBottomDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOKBottomDlg(QWidget* parent = nullptr);

  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // Open: shows the dialog modally; returns once it has closed, after the run for a run.
  int ShowModal();

  // The takts of the last accepted run length; 0 after a number that could not be read.
  int RunLength() const { return runLength_; }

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
  // Draws the net picture, starts the run and shows the animation view until the run is over;
  // a picture that cannot be made is reported and no run starts.
  void StartRun();

  int runLength_ = 0;
  int savedHorizontal_ = 0;  // the working area's scroll positions while the dialog is open
  int savedVertical_ = 0;
  bool scrollSaved_ = false;
  bool running_ = false;
};

}  // namespace kaldo
