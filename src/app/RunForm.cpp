#include "app/RunForm.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "app/AppWindows.h"
#include "app/RunLengthDialog.h"
#include "editor/QtSurface.h"
#include "editor/WorkArea.h"
#include "model/FileErrors.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "platform/ThreadWaker.h"

namespace kaldo {
namespace {

const QString kCaption = QStringLiteral("RunForm");
// The banner's width is measured on the misspelt line; the correct one is what it shows.
const QString kAdvertisingWidthText = QStringLiteral("Сдесь может быть ваша реклама");
const QString kAdvertisingLine = QStringLiteral("Здесь может быть ваша реклама");
const QString kWarningTitle = QStringLiteral("Предупреждение");
const QString kErrorTitle = QStringLiteral("Ошибка");
const QString kRunErrorPrefix = QStringLiteral("Моделирование остановлено: ");

constexpr QPoint kBannerPlace{16, 16};
constexpr int kCounterSide = 15;         // the counter picture stays 15 x 15 whatever the font
constexpr QPoint kCounterTextPlace{1, 1};
constexpr int kDefaultAnimeFontSize = 8;
constexpr int kLargestAnimeFontSize = 200;   // a damaged settings value must not make a huge banner
constexpr int kLargestCachedTokenSide = 256;  // larger tokens are drawn without a cached picture
constexpr int kSyncIntervalMs = 16;            // one reading of the token layer per frame
constexpr int kMovesForFullRepaint = 256;      // beyond this, one repaint of the view is cheaper
// How long the GUI thread keeps serving the run's calls before it goes back to its events (keys
// and painting wait at most this long), and how long it waits for the next call meanwhile.
constexpr auto kServeBudget = std::chrono::milliseconds(3);
constexpr auto kNextCallWait = std::chrono::microseconds(200);
constexpr auto kCallerSpin = std::chrono::microseconds(100);

QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

RunViewKey ViewKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Down: return RunViewKey::Down;
    case Qt::Key_Up: return RunViewKey::Up;
    case Qt::Key_Right: return RunViewKey::Right;
    case Qt::Key_Left: return RunViewKey::Left;
    case Qt::Key_Escape: return RunViewKey::Escape;
    case Qt::Key_F11: return RunViewKey::F11;
    case Qt::Key_Space: return RunViewKey::Space;
    case Qt::Key_F3: return RunViewKey::F3;
    default: return RunViewKey::Other;
  }
}

}  // namespace

TRunForm::TRunForm(QWidget* parent) : QAbstractScrollArea(parent) {
  setWindowTitle(kCaption);
  setObjectName(QStringLiteral("RunForm"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->installEventFilter(this);
  verticalScrollBar()->installEventFilter(this);
  syncTimer_.setSingleShot(true);
  syncTimer_.setInterval(kSyncIntervalMs);
  connect(&syncTimer_, &QTimer::timeout, this, &TRunForm::SyncTokens);
  waker_ = new ThreadWaker([this] { OnWake(); }, this);
  SetBackgroundColour(Settings.ColorRunForm_Default);
  resizeEvent(nullptr);
}

TRunForm::~TRunForm() {
  if (!run_) return;
  // The view goes away under a running model: the run must not outlive it. It may be waiting
  // inside a call into this thread, so serve its calls (doing nothing) until it has finished.
  detached_ = true;
  run_->Stop();
  while (!finished_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  run_->Join();
}

// ---- the run ----

void TRunForm::StartRun(const UnitSource& unit) {
  TRabForm* workArea = Windows().RabForm;
  if (workArea == nullptr) return;
  RunRequest request;
  request.RunLength = Windows().OKBottomDlg != nullptr ? Windows().OKBottomDlg->RunLength() : 1;
  request.modelName = Utf8ToCp1251(workArea->windowTitle().toStdString());
  request.continuousAtStart = false;
  StartRun(workArea->Model(), unit, std::move(request));
}

void TRunForm::StartRun(Net& net, const UnitSource& unit, RunRequest request) {
  if (run_) return;  // one run at a time
  finished_ = false;
  closeWanted_ = false;
  errorText_.clear();
  drawn_.clear();
  drawnVisible_ = 0;
  stackAt_.clear();
  run_ = std::make_unique<TRunHeard>(net, unit, *this, std::move(request));
  tokenStyle_ = run_->Tokens().Style();
  PrepareTokenPicture();
  run_->Start();
}

void TRunForm::ShowModal() {
  if (modalLoop_ != nullptr) return;
  setWindowModality(Qt::ApplicationModal);
  // A borderless window is maximised by the window manager; without one (or with one that
  // ignores frameless windows) it would keep its small default size, so take the screen first.
  if (QScreen* where = screen()) setGeometry(where->availableGeometry());
  showMaximized();
  raise();
  activateWindow();
  setFocus();
  QEventLoop loop;
  modalLoop_ = &loop;
  if (isVisible()) loop.exec();
  modalLoop_ = nullptr;
}

void TRunForm::InGuiThread(const std::function<void()>& work) {
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  callDone_.store(false);
  callWork_.store(&work);
  if (!guiServing_.load() && !callWakePending_.exchange(true)) waker_->Wake();
  // Most calls take microseconds: spin a little before sleeping on the signal.
  const auto spinEnd = std::chrono::steady_clock::now() + kCallerSpin;
  while (!callDone_.load()) {
    if (std::chrono::steady_clock::now() >= spinEnd) {
      std::unique_lock lock(callMutex_);
      callSignal_.wait(lock, [this] { return callDone_.load(); });
      break;
    }
    std::this_thread::yield();
  }
}

void TRunForm::OnWake() {
  if (callWakePending_.exchange(false)) ServeRunCalls();
  if (syncPending_.load() && !syncTimer_.isActive()) syncTimer_.start();
  if (finishWakePending_.exchange(false)) AfterRunFinished();
}

void TRunForm::ServeRunCalls() {
  // Inside a call's own event loop (a message box) the outer loop below serves the next call.
  if (guiServing_.exchange(true)) return;
  const auto deadline = std::chrono::steady_clock::now() + kServeBudget;
  for (;;) {
    if (const std::function<void()>* work = callWork_.exchange(nullptr)) {
      (*work)();
      {
        std::lock_guard lock(callMutex_);
        callDone_.store(true);
      }
      callSignal_.notify_all();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Wait a moment for the next call, without sleeping.
    const auto waitEnd = std::min(deadline, now + kNextCallWait);
    while (callWork_.load() == nullptr && std::chrono::steady_clock::now() < waitEnd)
      std::this_thread::yield();
    if (callWork_.load() == nullptr) break;
  }
  guiServing_.store(false);
  // A call stored while this loop was ending saw it still serving and posted nothing.
  if (callWork_.load() != nullptr && !callWakePending_.exchange(true)) waker_->Wake();
}

void TRunForm::ShowWarning(const std::string& text) {
  InGuiThread([this, &text] { ShowBox(FromCp1251(text), true); });
}

void TRunForm::ShowMessage(const std::string& text) {
  InGuiThread([this, &text] { ShowBox(FromCp1251(text), false); });
}

void TRunForm::ShowBox(const QString& text, bool warning) {
  if (detached_) return;
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                  warning ? kWarningTitle : QApplication::applicationName(), text, QMessageBox::Ok,
                  isVisible() ? this : nullptr);
  box.exec();
}

void TRunForm::CreateQueueCounter(const std::string& elementName, TPoint place, int value) {
  InGuiThread([&] {
    QueueCounter& counter = counters_[elementName];
    UpdateContent(QRect(counter.place, QSize(kCounterSide, kCounterSide)));
    counter.place = QPoint(place.x, place.y);
    counter.value = value;
    counter.picture = QPixmap();
    UpdateContent(QRect(counter.place, QSize(kCounterSide, kCounterSide)));
  });
}

void TRunForm::ShowQueueCount(const std::string& elementName, int value) {
  InGuiThread([&] {
    auto it = counters_.find(elementName);
    if (it == counters_.end()) return;
    if (it->second.value == value && !it->second.picture.isNull()) return;
    it->second.value = value;
    it->second.picture = QPixmap();
    UpdateContent(QRect(it->second.place, QSize(kCounterSide, kCounterSide)));
  });
}

void TRunForm::ShowProgress(const std::string& firstLine, const std::string& secondLine) {
  InGuiThread([&] {
    const QRect old = BannerRect();
    bannerLines_ = {FromCp1251(firstLine), FromCp1251(secondLine), kAdvertisingLine};
    DrawBanner();
    UpdateContent(old.united(BannerRect()));
  });
}

void TRunForm::TokensChanged() {
  // The tokens are data the view reads itself: one pending repaint is enough however many
  // changes the run makes before the GUI thread gets to it, and the run does not wait for it.
  if (!syncPending_.exchange(true)) waker_->Wake();
}

void TRunForm::Paused(int takt) { pausedBefore_.store(takt); }

void TRunForm::RunFinished(RunEnd end, int /*takt*/, const std::string& errorText) {
  InGuiThread([&] {
    finished_ = true;
    end_ = end;
    pausedBefore_.store(0);
    if (!errorText.empty()) {
      errorText_ = kRunErrorPrefix + FromCp1251(errorText);
      viewport()->update();
    }
  });
  // Joining the thread has to wait until this call has returned to it.
  finishWakePending_.store(true);
  waker_->Wake();
}

void TRunForm::AfterRunFinished() {
  if (!run_ || detached_) return;
  run_->Join();
  SyncTokens();
  if (end_ != RunEnd::ExpressionError || closeWanted_) close();
}

// ---- tokens ----

void TRunForm::SyncTokens() {
  syncPending_.store(false);
  syncTimer_.stop();
  if (!run_) return;
  TokenLayer& layer = run_->Tokens();
  const std::vector<int> changes = layer.TakeChanges();
  if (changes.empty()) return;
  const int side = std::max(tokenStyle_.size, 1);
  std::vector<QRect> dirty;
  bool repaintAll = false;
  {
    auto lock = layer.LockForReading();
    if (drawn_.size() < static_cast<std::size_t>(layer.TokenCount()))
      drawn_.resize(static_cast<std::size_t>(layer.TokenCount()));
    for (int number : changes) {
      const TFishkaImage* token = layer.Token(number);
      if (token == nullptr) continue;
      DrawnToken& drawn = drawn_[static_cast<std::size_t>(number - 1)];
      const QRect rect(token->Left, token->Top, side, side);
      // Most changes are waiting counters: nothing to redraw for them.
      if (drawn.visible == token->Visible && drawn.rect == rect) continue;
      if (drawn.visible) {
        auto it = stackAt_.find({drawn.rect.left(), drawn.rect.top()});
        if (it != stackAt_.end() && --it->second == 0) stackAt_.erase(it);
      }
      if (token->Visible) ++stackAt_[{rect.left(), rect.top()}];
      if (!repaintAll) {
        if (drawn.visible) dirty.push_back(drawn.rect);
        if (token->Visible) dirty.push_back(rect);
        repaintAll = dirty.size() > 2 * kMovesForFullRepaint;
      }
      drawnVisible_ += int(token->Visible) - int(drawn.visible);
      drawn.rect = rect;
      drawn.visible = token->Visible;
    }
  }
  if (repaintAll) {
    viewport()->update();
  } else {
    for (const QRect& rect : dirty) UpdateContent(rect);
  }
}

std::optional<QRect> TRunForm::TokenRect(int number) const {
  if (number < 1 || number > static_cast<int>(drawn_.size())) return std::nullopt;
  const DrawnToken& drawn = drawn_[static_cast<std::size_t>(number - 1)];
  if (!drawn.visible) return std::nullopt;
  return drawn.rect;
}

int TRunForm::DrawnTokenCount() const { return drawnVisible_; }

void TRunForm::PrepareTokenPicture() {
  // The token picture: a filled ellipse from (1, 1) to (size, size); drawn once per run.
  const int side = tokenStyle_.size;
  tokenPicture_ = QPixmap();
  if (side < 1 || side > kLargestCachedTokenSide) return;
  tokenPicture_ = QPixmap(side, side);
  tokenPicture_.fill(Qt::transparent);
  QPainter painter(&tokenPicture_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QtSurface surface(painter);
  surface.SetBrush(tokenStyle_.brush);
  surface.SetPen(tokenStyle_.linia, 1);
  surface.Ellipse(1, 1, side, side);
}

// ---- queue counters and banner ----

QFont TRunForm::AnimeFont() const {
  QFont font = QApplication::font();
  int size = Settings.SizeFontAnimeFont;
  if (size <= 0) size = kDefaultAnimeFontSize;
  font.setPointSize(std::min(size, kLargestAnimeFontSize));
  return font;
}

QPixmap TRunForm::DrawCounter(int value) const {
  QPixmap picture(kCounterSide, kCounterSide);
  picture.fill(ToQColor(background_));
  QPainter painter(&picture);
  painter.setFont(AnimeFont());
  painter.setPen(ToQColor(Settings.ColorLinia_DefObjectRis));
  const QFontMetrics metrics(painter.font());
  painter.drawText(kCounterTextPlace + QPoint(0, metrics.ascent()), QString::number(value));
  return picture;
}

void TRunForm::DrawBanner() {
  const QFont font = AnimeFont();
  const QFontMetrics metrics(font);
  const QString caption = windowTitle();
  const BannerLayout layout =
      LayOutBanner(static_cast<int>(caption.size()), metrics.horizontalAdvance(caption),
                   metrics.horizontalAdvance(kAdvertisingWidthText), metrics.height());
  banner_ = QPixmap(std::max(layout.width, 1), std::max(layout.height, 1));
  banner_.fill(ToQColor(background_));
  QPainter painter(&banner_);
  painter.setFont(font);
  painter.setPen(ToQColor(Settings.ColorLinia_DefObjectRis));
  for (int i = 0; i < 3 && i < bannerLines_.size(); ++i)
    painter.drawText(QPoint(layout.lineX, layout.lineY[i] + metrics.ascent()), bannerLines_[i]);
}

QRect TRunForm::BannerRect() const {
  return banner_.isNull() ? QRect() : QRect(kBannerPlace, banner_.size());
}

QStringList TRunForm::QueueCounterNames() const {
  QStringList names;
  for (const auto& [element, counter] : counters_) names << QStringLiteral("Par_") + FromCp1251(element);
  return names;
}

std::optional<int> TRunForm::QueueCounterValue(const QString& elementName) const {
  auto it = counters_.find(Utf8ToCp1251(elementName.toStdString()));
  if (it == counters_.end()) return std::nullopt;
  return it->second.value;
}

std::optional<QPoint> TRunForm::QueueCounterPlace(const QString& elementName) const {
  auto it = counters_.find(Utf8ToCp1251(elementName.toStdString()));
  if (it == counters_.end()) return std::nullopt;
  return it->second.place;
}

void TRunForm::DestroyQueueCounters() {
  counters_.clear();
  viewport()->update();
}

// ---- the net picture ----

int TRunForm::LoadPicture(const QString& path) {
  std::string bytes;
  if (const int failure = ReadFileBytes(path.toStdString(), bytes); failure != 0) return failure;
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  QPicture picture;
  if (!buffer.open(QIODevice::ReadOnly) || !picture.load(&buffer)) return EBADMSG;
  picture_ = picture;
  hasPicture_ = true;
  backdropOrigin_ = QPoint(-1, -1);
  viewport()->update();
  return 0;
}

void TRunForm::ClearPicture() {
  picture_ = QPicture();
  hasPicture_ = false;
  backdrop_ = QPixmap();
  backdropOrigin_ = QPoint(-1, -1);
  viewport()->update();
}

void TRunForm::SetBackgroundColour(Colour colour) {
  background_ = colour;
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  viewport()->setPalette(palette);
  backdropOrigin_ = QPoint(-1, -1);
  viewport()->update();
}

// ---- painting ----

QRect TRunForm::ViewRect(const QRect& contentRect) const {
  return contentRect.translated(-HorizontalPosition(), -VerticalPosition());
}

void TRunForm::UpdateContent(const QRect& contentRect) {
  if (contentRect.isValid()) viewport()->update(ViewRect(contentRect));
}

void TRunForm::EnsureBackdrop() {
  const QPoint origin(HorizontalPosition(), VerticalPosition());
  if (backdropOrigin_ == origin && backdrop_.size() == viewport()->size()) return;
  // The picture is replayed once per scroll position, not at every repaint of a token.
  backdrop_ = QPixmap(viewport()->size());
  backdrop_.fill(ToQColor(background_));
  if (hasPicture_) {
    QPainter painter(&backdrop_);
    painter.translate(-origin);
    painter.drawPicture(0, 0, picture_);
  }
  backdropOrigin_ = origin;
}

void TRunForm::paintEvent(QPaintEvent* event) {
  EnsureBackdrop();
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  painter.drawPixmap(dirty, backdrop_, dirty);
  const QPoint origin(HorizontalPosition(), VerticalPosition());
  painter.translate(-origin);
  const QRect content = dirty.translated(origin);

  if (!banner_.isNull() && content.intersects(BannerRect())) painter.drawPixmap(kBannerPlace, banner_);
  for (auto& [name, counter] : counters_) {
    if (!content.intersects(QRect(counter.place, QSize(kCounterSide, kCounterSide)))) continue;
    if (counter.picture.isNull()) counter.picture = DrawCounter(counter.value);
    painter.drawPixmap(counter.place, counter.picture);
  }

  QtSurface surface(painter);
  auto drawCircle = [&](const QRect& rect) {
    if (!tokenPicture_.isNull()) {
      painter.drawPixmap(rect.topLeft(), tokenPicture_);
    } else {
      surface.SetBrush(tokenStyle_.brush);
      surface.SetPen(tokenStyle_.linia, 1);
      surface.Ellipse(rect.left() + 1, rect.top() + 1, rect.right() + 1, rect.bottom() + 1);
    }
  };
  if (tokenStyle_.showNumber) {
    // Tokens stacked on one place show the number of the last one: every token is drawn, in
    // creation order. The number starts at the token's top-left and is cut to its square, the
    // size of the token's picture.
    painter.setFont(QApplication::font());
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
      const DrawnToken& token = drawn_[i];
      if (!token.visible || !content.intersects(token.rect)) continue;
      drawCircle(token.rect);
      painter.setPen(Qt::black);
      painter.drawText(token.rect, Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    }
  } else {
    // Plain circles of one size and colour: a stack of them looks like a single one.
    const int side = std::max(tokenStyle_.size, 1);
    for (const auto& [corner, count] : stackAt_) {
      const QRect rect(corner.first, corner.second, side, side);
      if (content.intersects(rect)) drawCircle(rect);
    }
  }

  if (!errorText_.isEmpty()) {
    const QRect banner = BannerRect();
    const int top = kBannerPlace.y() + (banner.isValid() ? banner.height() : 0) + 4;
    painter.setFont(AnimeFont());
    painter.setPen(Qt::red);
    painter.drawText(QRect(kBannerPlace.x(), top, 4000, 400), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     errorText_);
  }
}

void TRunForm::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) QAbstractScrollArea::resizeEvent(event);
  const QSize size = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, kRunViewScrollRange - size.width()));
  verticalScrollBar()->setRange(0, std::max(0, kRunViewScrollRange - size.height()));
  horizontalScrollBar()->setPageStep(size.width());
  verticalScrollBar()->setPageStep(size.height());
}

void TRunForm::scrollContentsBy(int, int) { viewport()->update(); }

int TRunForm::HorizontalPosition() const { return horizontalScrollBar()->value(); }
int TRunForm::VerticalPosition() const { return verticalScrollBar()->value(); }

// ---- keys, wheel, closing ----

void TRunForm::keyPressEvent(QKeyEvent* event) {
  const RunViewKey key = ViewKeyOf(event->key());
  if (key == RunViewKey::Other) {
    event->ignore();
    return;
  }
  FormKeyDown(key);
  event->accept();
}

void TRunForm::FormKeyDown(RunViewKey key) { Act(ActionOfKey(key)); }

void TRunForm::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  FormMouseWheel(delta.y() != 0 ? delta.y() : delta.x(), event->modifiers() & Qt::ControlModifier);
  event->accept();
}

bool TRunForm::eventFilter(QObject* watched, QEvent* event) {
  // A scroll bar would scroll by its own lines per notch; the view scrolls one step per turn.
  if (event->type() == QEvent::Wheel &&
      (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

void TRunForm::FormMouseWheel(int delta, bool ctrlHeld) { Act(ActionOfWheel(delta, ctrlHeld)); }

void TRunForm::Act(RunViewAction action) {
  switch (action) {
    case RunViewAction::ScrollVerticalForward: Scroll(false, true); break;
    case RunViewAction::ScrollVerticalBack: Scroll(false, false); break;
    case RunViewAction::ScrollHorizontalForward: Scroll(true, true); break;
    case RunViewAction::ScrollHorizontalBack: Scroll(true, false); break;
    case RunViewAction::StopAndClose:
      if (run_ && !finished_) run_->Stop();
      close();
      break;
    case RunViewAction::Resume:
      if (run_ && !finished_) {
        pausedBefore_.store(0);
        run_->Resume();
      }
      break;
    case RunViewAction::ToggleContinuousRun:
      if (run_ && !finished_) run_->ToggleContinuousRun();
      break;
    case RunViewAction::None: break;
  }
}

void TRunForm::Scroll(bool horizontal, bool forward) {
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  bar->setValue(RunViewScrollStep(bar->value(), Settings.MouseWheel_CountStep, forward));
}

void TRunForm::SetKey(int key) {
  for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress, QEvent::KeyRelease})
    QCoreApplication::postEvent(this, new QKeyEvent(type, key, Qt::NoModifier));
}

void TRunForm::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  FormShow();
}

void TRunForm::closeEvent(QCloseEvent* event) {
  if (run_ && !finished_) {
    // The tokens may be released only once the run has stopped touching them: ask it to stop
    // and close when it says it has finished.
    closeWanted_ = true;
    run_->Stop();
    event->ignore();
    return;
  }
  if (closing_) {
    event->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  closing_ = false;
  event->accept();
  if (modalLoop_ != nullptr) modalLoop_->quit();
  emit Closed();
}

// EndRunView: tokens, queue counters, token count, statistics, procedure table, picture.
void TRunForm::FormClose() {
  std::optional<std::string> statisticsError;
  if (run_) {
    run_->Join();
    statisticsError = run_->EndRunView();
  }
  drawn_.clear();
  drawnVisible_ = 0;
  stackAt_.clear();
  DestroyQueueCounters();
  ClearPicture();
  errorText_.clear();
  run_.reset();
  if (statisticsError) {
    QMessageBox box(QMessageBox::Critical, kErrorTitle, FromCp1251(*statisticsError), QMessageBox::Ok);
    box.exec();
  }
}

}  // namespace kaldo
