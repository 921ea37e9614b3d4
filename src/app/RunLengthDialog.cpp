#include "app/RunLengthDialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <string>

#include "app/OpenModel.h"
#include "app/RunForm.h"
#include "app/RunStart.h"
#include "app/ScriptEditor.h"
#include "editor/WorkArea.h"
#include "model/TextEncoding.h"
#include "platform/MessageTitles.h"
#include "simulation/RunLengthRules.h"

namespace kaldo {
namespace {

const QString kCaption = QStringLiteral("Dialog");
const QString kPrompt = QStringLiteral("Введите процессорное время");
const QString kInitialText = QStringLiteral("0");

constexpr QSize kClientSize{313, 214};
constexpr QRect kBevelBounds{8, 8, 297, 161};
constexpr QPoint kLabelPlace{80, 32};
constexpr QRect kEditBounds{40, 80, 233, 21};
constexpr QRect kOkBounds{79, 180, 75, 25};
constexpr QRect kCancelBounds{159, 180, 75, 25};

QString FromAscii(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// The field's text as the integer reading sees it: one byte per character, anything outside
// ASCII standing for a character that cannot be part of a number.
std::string FieldText(const QString& text) {
  std::string bytes;
  for (char32_t c : text.toUcs4()) bytes.push_back(c < 0x80 ? char(c) : '\x01');
  return bytes;
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TOKBottomDlg::TOKBottomDlg(TRunForm& view, const OpenModel& model, QWidget* parent)
    : QDialog(parent), view_(view), model_(model) {
  setObjectName(QStringLiteral("OKBottomDlg"));
  setWindowTitle(kCaption);
  setFixedSize(kClientSize);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(kBevelBounds);

  Label1 = new QLabel(kPrompt, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(kLabelPlace);
  Label1->adjustSize();

  Edit1 = new QLineEdit(kInitialText, this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(kEditBounds);
  Edit1->installEventFilter(this);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(kOkBounds);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg::OKBtnClick);

  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(kCancelBounds);
  connect(CancelBtn, &QPushButton::clicked, this, &TOKBottomDlg::CancelBtnClick);
}

int TOKBottomDlg::ShowModal() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The whole window, frame included, is centred; move() places the frame's top-left corner.
    create();
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
  return exec();
}

void TOKBottomDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TOKBottomDlg::done(int result) {
  FormClose();
  QDialog::done(result);
}

// The working area comes back to its normal state and is scrolled to its origin, so that during
// the run element positions are positions on the whole surface.
void TOKBottomDlg::FormShow() {
  TRabForm* workArea = model_.WorkArea();
  if (workArea == nullptr) return;
  workArea->showNormal();
  workArea->show();
  const ScrollPosition scroll = workArea->ScrollPos();
  savedHorizontal_ = scroll.horizontal;
  savedVertical_ = scroll.vertical;
  scrollSaved_ = true;
  workArea->SetScrollPos(ScrollPosition{0, 0});
}

void TOKBottomDlg::FormClose() {
  TRabForm* workArea = model_.WorkArea();
  if (!scrollSaved_ || workArea == nullptr) return;
  scrollSaved_ = false;
  workArea->SetScrollPos(ScrollPosition{savedVertical_, savedHorizontal_});
}

bool TOKBottomDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Edit1KeyDown: Enter acts as OK, and only here, not once more through the default button.
    if (IsEnter(key->key())) {
      OKBtnClick();
      return true;
    }
    // Edit1KeyPress: typed characters other than digits and Backspace are discarded. Control
    // characters (Ctrl+V and the like) are not typed text and keep their editing meaning.
    const QString typed = key->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !AcceptsRunLengthChar(typed.toUcs4().value(0)))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TOKBottomDlg::Warn(const QString& text) {
  QMessageBox box(QMessageBox::Warning, kWarningTitle, text, QMessageBox::Ok, this);
  box.exec();
}

void TOKBottomDlg::OKBtnClick() {
  if (running_) return;
  TRabForm* workArea = model_.WorkArea();
  const int kolMark = workArea != nullptr ? workArea->Model().KolMark : 0;
  const RunLengthDecision decision = DecideRunLength(FieldText(Edit1->text()), kolMark);
  switch (decision.verdict) {
    case RunLengthVerdict::BadNumber:
      runLength_ = 0;
      Warn(FromAscii(kRunLengthErrorAtPosition) + QString::number(decision.errorPosition));
      break;
    case RunLengthVerdict::NoMarks:
      Warn(FromAscii(kNotAktualParametr));
      done(QDialog::Rejected);
      break;
    case RunLengthVerdict::NotPositive:
      Warn(FromAscii(kRunLengthNotPositive));
      Edit1->setFocus();
      break;
    case RunLengthVerdict::Start:
      runLength_ = decision.runLength;
      StartRun();
      break;
  }
}

void TOKBottomDlg::StartRun() {
  TRabForm* workArea = model_.WorkArea();
  TRedactor* editor = model_.Editor();
  if (workArea == nullptr || editor == nullptr) return;
  running_ = true;
  RunRequest request;
  request.RunLength = runLength_;
  request.modelName = Utf8ToCp1251(workArea->windowTitle().toStdString());
  request.continuousAtStart = false;
  // The run is over before this call returns, so the dialog outlives the run's last call.
  request.resultsAtEnd = [this, name = workArea->windowTitle()](const RunResults& results) {
    if (resultsAtEnd_) resultsAtEnd_(results, name);
  };
  // Returns when the run is over and the view has closed, or at once when it could not start.
  const QString error = view_.ShowRun(RunStart{workArea->Model(), editor->LinesForRun(), std::move(request)});
  running_ = false;
  if (!error.isEmpty()) {
    QMessageBox box(QMessageBox::Critical, kErrorTitle, error, QMessageBox::Ok, this);
    box.exec();
    return;
  }
  done(QDialog::Accepted);
}

void TOKBottomDlg::CancelBtnClick() { done(QDialog::Rejected); }

}  // namespace kaldo
