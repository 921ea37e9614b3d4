/*
 * Shows a running simulation in a frameless full-screen window: the net picture as a backdrop,
 * then the banner, the queue counters, the tokens and a frame round the picked object. ShowRun
 * draws the picture, starts the run and blocks in a local event loop until the view closes. Live
 * state comes from the RunBridge, whose signals trigger repaints; while an earlier takt is looked
 * at, lookedAt_ holds its snapshot and replaces the live values. Keys and wheel turns become
 * actions carried out in Act. Closing has two stages: a run still going is asked to stop, and the
 * real close follows once the bridge reports the end.
 */
#include "app/RunForm.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>

#include "app/NetPicture.h"
#include "app/RunInfoPanel.h"
#include "app/RunStart.h"
#include "editor/QtSurface.h"
#include "model/FileErrors.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"
#include "platform/MessageTitles.h"

namespace kaldo {
namespace {

// Besides being the window title, this text is measured by CurrentBannerLayout, so changing it can
// change the banner's layout.
const QString kCaption = QStringLiteral("RunForm");
// The banner's width is measured on the misspelt line; the correct one is what it shows.
const QString kAdvertisingWidthText = QStringLiteral("Сдесь может быть ваша реклама");
const QString kAdvertisingLine = QStringLiteral("Здесь может быть ваша реклама");

// The banner uses this point in content coordinates and scrolls with the net; PlaceStatePanel uses
// the same numbers in viewport coordinates, where the state line stays put.
constexpr QPoint kBannerPlace{16, 16};
constexpr QPoint kCounterTextPlace{1, 1};
constexpr int kDefaultAnimeFontSize = 8;
constexpr int kLargestAnimeFontSize = 200;   // a damaged settings value must not make a huge banner
constexpr int kLargestCachedTokenSide = 256;  // larger tokens are drawn without a cached picture
constexpr int kStatePanelGap = 12;             // between the banner and the state line
constexpr int kStatePanelLeast = 200;          // the state line's width in the narrowest view

QString FromCp1251(const std::string& text) { return QString::fromStdString(Cp1251ToUtf8(text)); }

// A key mapped to Other is left unaccepted by keyPressEvent, so Qt may offer it to a parent; the
// rest are consumed here, whatever action they lead to.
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
    case Qt::Key_PageUp: return RunViewKey::PageUp;
    case Qt::Key_PageDown: return RunViewKey::PageDown;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return RunViewKey::Plus;  // "+" without Shift, and on the keypad
    case Qt::Key_Minus: return RunViewKey::Minus;
    default: return RunViewKey::Other;
  }
}

}  // namespace

// The bridge gets no Qt parent: the unique_ptr owns it, so the destructor can end it at a chosen
// moment. Bridge and window live in the same thread, so the connections below are direct calls.
TRunForm::TRunForm(QWidget* parent) : QAbstractScrollArea(parent), bridge_(std::make_unique<RunBridge>()) {
  setWindowTitle(kCaption);
  setObjectName(QStringLiteral("RunForm"));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // paintEvent covers the whole dirty rectangle with the backdrop first, so Qt need not erase it
  // beforehand.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->installEventFilter(this);
  verticalScrollBar()->installEventFilter(this);
  connect(bridge_.get(), &RunBridge::contentChanged, this, &TRunForm::UpdateContent);
  connect(bridge_.get(), &RunBridge::everythingChanged, viewport(), qOverload<>(&QWidget::update));
  connect(bridge_.get(), &RunBridge::progressChanged, this, [this] {
    // A takt is under way: what it changes is shown, not an earlier one.
    if (lookBack_.ReturnToLatest()) ShowShownTakt();
    ShowBannerLines();
  });
  // The run's thread is blocked until this slot returns, which is what makes the run wait for the
  // user's answer.
  connect(bridge_.get(), &RunBridge::boxWanted, this, &TRunForm::ShowBox);
  connect(bridge_.get(), &RunBridge::runEnded, this, &TRunForm::RunHasEnded);
  connect(bridge_.get(), &RunBridge::runStateChanged, this, [this] {
    RefreshState();
    RefreshDetails();
  });
  // Both panels are children of the viewport and scrollContentsBy only repaints, so scrolling does
  // not carry them along.
  statePanel_ = new RunInfoPanel(viewport());
  statePanel_->setObjectName(QStringLiteral("StatePanel"));
  detailsPanel_ = new RunInfoPanel(viewport());
  detailsPanel_->setObjectName(QStringLiteral("DetailsPanel"));
  SetBackgroundColour(Settings.ColorRunForm_Default);
  // Sets the scroll ranges before the first real resize, so that StartRun and the painting find
  // usable bars; the null event skips the base class.
  resizeEvent(nullptr);
}

TRunForm::~TRunForm() {
  // A run still going ends while this window is whole; the bridge waits for it, serving the
  // run's calls, which tell this window nothing any more.
  hide();
  setUpdatesEnabled(false);
  // The bridge's destructor keeps processing events until the run has finished. Cutting the
  // connections first keeps its signals from reaching a window that is being destroyed.
  bridge_->disconnect(this);
  // Done here rather than by member destruction, so the wait for the run happens while the other
  // members still exist.
  bridge_.reset();
}

// ---- the run ----

QString TRunForm::ShowRun(const RunStart& start) {
  QString error;
  // When the picture cannot be made, no run is started and the caller gets the reason.
  if (!RenderNetPicture(start.net, *this, &error)) return error;
  StartRun(start.net, start.unit, start.request);  // reaches the view through blocking calls
  ShowModal();  // returns when the run is over and the view has closed
  return {};
}

void TRunForm::StartRun(Net& net, const UnitSource& unit, RunRequest request) {
  // The bridge refuses a second run as well, but returning here also keeps the scroll position,
  // the pick and the looked-at takt of the held run from being reset.
  if (bridge_->Run() != nullptr) return;  // one run at a time
  closeWanted_ = false;
  // Every run starts at the origin, where the banner and the error line stand.
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  const ExtensionSettings& watching = Settings.Extensions;
  // The settings are read once at the start. Later only the speed reaches the run, through
  // SetSpeed; a change of KeepViewOpen does not affect this run because RunHasEnded reads the
  // copy.
  request.taktsPerSecond = watching.RunSpeed;
  request.history = HistoryLimits{watching.HistoryTakts, kHistoryMemoryCap};
  keepOpen_ = watching.KeepViewOpen;
  lookBack_ = LookBack();
  lookedAt_.reset();
  picked_ = Pick();
  detailsPanel_->hide();
  framed_ = QRect();
  bridge_->Start(net, unit, std::move(request));
  // Has to follow Start, which takes the new run's token style into the bridge; drawn earlier, the
  // picture would have the size and colours of the previous style.
  PrepareTokenPicture();
  RefreshState();
}

void TRunForm::ShowModal() {
  // A view already being shown modally is left alone: a nested call would overwrite the pointer
  // closeEvent uses to end the outer loop.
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
  // The view may have closed again while it was being shown. A quit sent before exec is lost, so
  // entering the loop then would block with nothing left to end it.
  if (isVisible()) loop.exec();
  // The loop is a local object, so the pointer must not outlast it.
  modalLoop_ = nullptr;
}

// Runs in the GUI thread while the run waits inside its call. The box's own event loop keeps the
// window painting; a hidden view is not used as its parent.
void TRunForm::ShowBox(const QString& text, bool warning) {
  QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                  warning ? kWarningTitle : QApplication::applicationName(), text, QMessageBox::Ok,
                  isVisible() ? this : nullptr);
  box.exec();
}

// Called after the run's thread has been joined. Closing from here releases the run, and the
// runStateChanged that the bridge emits next then finds no run and leaves the state line as it is.
void TRunForm::RunHasEnded() {
  RefreshState();
  // After an error the tokens stay where they stand until the user closes the view; with
  // KeepViewOpen so do they after the last takt.
  const RunEnd end = bridge_->End();
  // Completed, Stopped and NoMarks are the ends that are no error. With KeepViewOpen on, Completed
  // leaves the view open, while Stopped and NoMarks still close it.
  const bool byError = end != RunEnd::Completed && end != RunEnd::Stopped && end != RunEnd::NoMarks;
  const bool staysOpen = byError || (keepOpen_ && end == RunEnd::Completed);
  // closeWanted_ means the user asked to close while the run was going and closeEvent had to
  // refuse; that request wins over any reason to stay open.
  if (!staysOpen || closeWanted_) close();
}

// ---- watching: speed, state, looking back, details ----

int TRunForm::TaktsPerSecond() const {
  const TRunHeard* run = bridge_->Run();
  return run != nullptr ? run->TaktsPerSecond() : Settings.Extensions.RunSpeed;
}

void TRunForm::SetSpeed(int taktsPerSecond) {
  // Stored even when no run is going: the bridge then ignores the call below, but StartRun gives
  // this speed to the next run.
  Settings.Extensions.RunSpeed = taktsPerSecond;  // kept in the settings file
  bridge_->SetTaktsPerSecond(taktsPerSecond);
  RefreshState();
}

void TRunForm::Look(bool back) {
  const RunHistory* history = bridge_->History();
  // Looking back is possible only while the run stands still, paused or finished. During running
  // the next progress display would bring the view straight back to the latest takt.
  if (history == nullptr || !(bridge_->Finished() || bridge_->PausedBeforeTakt() > 0)) return;
  if (back ? lookBack_.Back(*history) : lookBack_.Forward(*history)) ShowShownTakt();
}

// Tells whether an earlier takt was being shown. Act relies on this: the first press of a resuming
// key only brings the view back to the latest takt, and the next one lets the run go on.
bool TRunForm::ReturnToLatest() {
  if (!lookBack_.ReturnToLatest()) return false;
  ShowShownTakt();
  return true;
}

void TRunForm::ShowShownTakt() {
  const RunHistory* history = bridge_->History();
  // A null lookedAt_ means the live state is shown; painting, counters, banner and details all
  // choose their source by it. It must therefore be set before the refreshes below.
  lookedAt_ = history != nullptr && lookBack_.Shown() ? history->At(*lookBack_.Shown()) : nullptr;
  // The history may have no snapshot for that takt; resetting lookBack_ keeps the two members
  // telling the same story.
  if (!lookedAt_) lookBack_.ReturnToLatest();
  ShowBannerLines();
  viewport()->update();
  RefreshDetails();
  RefreshState();
}

// The shared pointer keeps the snapshot alive for as long as the caller uses it. Null when the run
// keeps no history or has no snapshot yet.
std::shared_ptr<const TaktSnapshot> TRunForm::ShownSnapshot() const {
  if (lookedAt_) return lookedAt_;
  const RunHistory* history = bridge_->History();
  return history != nullptr ? history->Latest() : nullptr;
}

// Builds the state line from scratch each time. The phase is tested in order: finished, paused, no
// snapshot yet (setting up), otherwise running.
void TRunForm::RefreshState() {
  const TRunHeard* run = bridge_->Run();
  if (run == nullptr) return;  // the last run's state stays until the next run
  const std::shared_ptr<const TaktSnapshot> latest = run->History() ? run->History()->Latest() : nullptr;
  RunState state;
  state.runLength = run->RunLength();
  state.speed = run->TaktsPerSecond();
  state.tokensAlive = latest ? static_cast<int>(latest->VisibleCount()) : 0;
  if (bridge_->Finished()) {
    state.phase = RunPhase::Ended;
    state.end = bridge_->End();
    state.takt = latest ? latest->Takt() : run->CurrentTakt();
  } else if (const int before = bridge_->PausedBeforeTakt(); before > 0) {
    state.phase = RunPhase::Paused;
    // The bridge names the takt the run waits before, while the line shows the last one done:
    // paused before takt 8 gives 7.
    state.takt = before - 1;
  } else if (!latest) {
    state.phase = RunPhase::SettingUp;
  } else {
    state.phase = RunPhase::Running;
    // The run moves on between the two reads, so the snapshot and the run's counter can differ;
    // the later one is shown, for example 12 for a counter of 12 and a snapshot of 11.
    state.takt = std::max(run->CurrentTakt(), latest->Takt());
  }
  const QStringList lines{FromCp1251(RunStateLine(state)), FromCp1251(KeyHints(state.phase, lookBack_.Active()))};
  statePanel_->ShowLines(lines, 1, bridge_->ErrorText());
  PlaceStatePanel();
}

// Shared by DrawBanner and PlaceStatePanel, so the state line stands in the right place even
// before the first banner is drawn.
BannerLayout TRunForm::CurrentBannerLayout() const {
  const QFontMetrics metrics(AnimeFont());
  const QString caption = windowTitle();
  return LayOutBanner(static_cast<int>(caption.size()), metrics.horizontalAdvance(caption),
                      metrics.horizontalAdvance(kAdvertisingWidthText), metrics.height());
}

void TRunForm::PlaceStatePanel() {
  // Beside the banner's place, in the view's own corner: it stays put while the net scrolls.
  const int bannerWidth = banner_.isNull() ? CurrentBannerLayout().width : banner_.width();
  const int left = kBannerPlace.x() + bannerWidth + kStatePanelGap;
  // With a banner 150 wide, left is 16 + 150 + 12 = 178. A view of 1000 then allows 1000 - 178 -
  // 12 = 810; a view of 300 would leave 110, so the least width of 200 applies.
  statePanel_->SetWidest(std::max(kStatePanelLeast, viewport()->width() - left - kStatePanelGap));
  statePanel_->move(left, kBannerPlace.y());
}

// Describes the picked object as it is in the shown snapshot, so the details follow both new takts
// and looking back. Without a pick, a history or a snapshot, panel and frame disappear.
void TRunForm::RefreshDetails() {
  const RunHistory* history = bridge_->History();
  const std::shared_ptr<const TaktSnapshot> snapshot = ShownSnapshot();
  if (picked_.kind == Pick::Kind::Nothing || history == nullptr || !snapshot) {
    detailsPanel_->hide();
    FrameObject(QRect());
    return;
  }
  const Details details = DetailsOf(picked_, *snapshot, history->Elements());
  QStringList lines{FromCp1251(details.title)};
  for (const DetailRow& row : details.rows) lines << FromCp1251(row.label) + QStringLiteral(": ") + FromCp1251(row.value);
  detailsPanel_->ShowLines(lines, static_cast<int>(lines.size()));
  // A token gone from the net leaves its details where they were.
  const PickBounds bounds = BoundsOf(picked_, *snapshot, history->Elements(), bridge_->Style().size);
  if (bounds.width > 0) {
    const QRect object(bounds.left, bounds.top, bounds.width, bounds.height);
    // The bounds are in content coordinates but the panel is placed in the viewport, hence the
    // conversion; the frame below stays in content coordinates and scrolls with the object.
    detailsPanel_->PlaceBeside(ViewRect(object), viewport()->rect());
    FrameObject(object);
  } else {
    FrameObject(QRect());
  }
}

void TRunForm::FrameObject(const QRect& object) {
  // Leaves a one-pixel gap round the object. One covering pixels 10 to 24 gives a frame from 8 to
  // 25, and drawRect puts its right line one pixel further, at 26.
  const QRect frame = object.isValid() ? object.adjusted(-2, -2, 1, 1) : QRect();
  if (frame == framed_) return;
  // Content coordinates; the pen's width around it.
  UpdateContent(framed_.adjusted(-1, -1, 1, 1));
  // The old area is marked for repainting before this assignment and the new one after it, so a
  // moved frame leaves no trace.
  framed_ = frame;
  UpdateContent(framed_.adjusted(-1, -1, 1, 1));
}

QString TRunForm::StateLine() const { return statePanel_->Lines().value(0); }
QStringList TRunForm::StateLines() const { return statePanel_->Lines(); }

// A hidden panel still holds its last text, so hiding has to be tested. isHidden looks at the
// panel's own state and gives the same answer while the window itself is not shown.
QStringList TRunForm::DetailsLines() const {
  return detailsPanel_->isHidden() ? QStringList() : detailsPanel_->Lines();
}

QRect TRunForm::DetailsRect() const { return detailsPanel_->isHidden() ? QRect() : detailsPanel_->geometry(); }

void TRunForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const RunHistory* history = bridge_->History();
  const std::shared_ptr<const TaktSnapshot> snapshot = ShownSnapshot();
  // The event's position is relative to the viewport; adding the scroll positions gives content
  // coordinates, in which the snapshot's places are kept.
  const QPoint at = event->position().toPoint() + QPoint(HorizontalPosition(), VerticalPosition());
  // The hit test uses the snapshot on view, so while looking back a click finds tokens where they
  // stood in that takt. The former pick is passed along with the click.
  picked_ = history != nullptr && snapshot
                ? PickAt(*snapshot, history->Elements(), TPoint{at.x(), at.y()}, bridge_->Style().size, picked_)
                : Pick();
  RefreshDetails();
  event->accept();
}

void TRunForm::mouseReleaseEvent(QMouseEvent* event) {
  // The press did the work.
  if (event->button() == Qt::LeftButton) {
    event->accept();
  } else {
    QAbstractScrollArea::mouseReleaseEvent(event);
  }
}

// ---- tokens ----

std::optional<QRect> TRunForm::TokenRect(int number) const {
  // Answers for what is on view: the snapshot while looking back, otherwise the bridge's last
  // reading. A token that is not visible there gives no rectangle.
  if (lookedAt_) {
    const std::optional<TokenFields> token = lookedAt_->FindToken(number);
    if (!token) return std::nullopt;
    const int side = std::max(bridge_->Style().size, 1);
    return QRect(token->Left, token->Top, side, side);
  }
  const auto& tokens = bridge_->Tokens();
  // Token numbers start at 1 while the vector starts at 0, so both ends are checked before the
  // subtraction below.
  if (number < 1 || number > static_cast<int>(tokens.size())) return std::nullopt;
  const RunBridge::DrawnToken& drawn = tokens[static_cast<std::size_t>(number - 1)];
  if (!drawn.visible) return std::nullopt;
  return drawn.rect;
}

int TRunForm::DrawnTokenCount() const {
  return lookedAt_ ? static_cast<int>(lookedAt_->VisibleCount()) : bridge_->DrawnTokenCount();
}

void TRunForm::PrepareTokenPicture() {
  // The token picture: a filled ellipse from (1, 1) to (size, size); drawn once per run.
  const TokenStyle& style = bridge_->Style();
  const int side = style.size;
  // A null picture tells DrawTokenCircle to draw the ellipse directly; sizes below 1 or above 256
  // leave it that way.
  tokenPicture_ = QPixmap();
  if (side < 1 || side > kLargestCachedTokenSide) return;
  tokenPicture_ = QPixmap(side, side);
  tokenPicture_.fill(Qt::transparent);
  QPainter painter(&tokenPicture_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QtSurface surface(painter);
  surface.SetBrush(style.brush);
  surface.SetPen(style.linia, 1);
  surface.Ellipse(1, 1, side, side);
}

// ---- queue counters and banner ----

QFont TRunForm::AnimeFont() const {
  QFont font = QApplication::font();
  int size = Settings.SizeFontAnimeFont;
  // QFont accepts only sizes above zero. A setting of 0 or -3 becomes 8 points, and 500 is cut to
  // 200 below.
  if (size <= 0) size = kDefaultAnimeFontSize;
  font.setPointSize(std::min(size, kLargestAnimeFontSize));
  return font;
}

// The picture is opaque and has a fixed side, so it covers the net beneath it and cuts off a
// number too wide for the square.
QPixmap TRunForm::DrawCounter(int value) const {
  QPixmap picture(kQueueCounterSide, kQueueCounterSide);
  picture.fill(ToQColor(background_));
  QPainter painter(&picture);
  painter.setFont(AnimeFont());
  painter.setPen(ToQColor(Settings.ColorLinia_DefObjectRis));
  const QFontMetrics metrics(painter.font());
  // drawText takes the baseline, not the top, so the ascent is added to put the text's top at the
  // wanted point. DrawBanner does the same.
  painter.drawText(kCounterTextPlace + QPoint(0, metrics.ascent()), QString::number(value));
  return picture;
}

void TRunForm::ShowBannerLines() {
  // Taken before the banner is redrawn: if the new one is smaller, the uncovered strip of the old
  // one must be repainted too.
  const QRect old = BannerRect();
  if (lookedAt_ && bridge_->Run() != nullptr) {
    // The bridge keeps only the latest lines, so those of an earlier takt are composed again from
    // the run's length and the snapshot's takt.
    const auto [first, second] = ProgressLines(bridge_->Run()->RunLength(), lookedAt_->Takt());
    bannerLines_ = {FromCp1251(first), FromCp1251(second), FromCp1251(LookingBackLine(lookedAt_->Takt()))};
  } else {
    bannerLines_ = bridge_->ProgressLines();
    if (!bannerLines_.isEmpty()) bannerLines_ << kAdvertisingLine;
  }
  if (bannerLines_.isEmpty()) {
    banner_ = QPixmap();
  } else {
    DrawBanner();
  }
  UpdateContent(old.united(BannerRect()));
  // The state line stands to the right of the banner, so a change of the banner's width moves it.
  PlaceStatePanel();
}

void TRunForm::DrawBanner() {
  const QFont font = AnimeFont();
  const QFontMetrics metrics(font);
  const BannerLayout layout = CurrentBannerLayout();
  // A pixmap with a zero side is null, and a null banner means there is none; at least one pixel
  // keeps the two cases apart.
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
  // The names returned carry the prefix "Par_", but QueueCounterValue and QueueCounterPlace look
  // up the element's name without it.
  for (const auto& [element, counter] : bridge_->QueueCounters()) names << QStringLiteral("Par_") + FromCp1251(element);
  return names;
}

std::optional<int> TRunForm::QueueCounterValue(const QString& elementName) const {
  const auto& counters = bridge_->QueueCounters();
  // The counters are keyed by the run's Windows-1251 names, so the Qt string is converted before
  // the lookup.
  auto it = counters.find(Utf8ToCp1251(elementName.toStdString()));
  if (it == counters.end()) return std::nullopt;
  return ShownCounterValue(it->first, it->second.value);
}

// Gives the count to paint. While looking back it is the element's Tag in the snapshot, found by
// the element's index in the history; an element without an entry there falls back to the live
// value.
int TRunForm::ShownCounterValue(const std::string& elementName, int liveValue) const {
  if (!lookedAt_) return liveValue;
  const RunHistory* history = bridge_->History();
  const std::optional<std::size_t> index = history ? history->ElementIndex(elementName) : std::nullopt;
  return index && *index < lookedAt_->Elements().size() ? lookedAt_->Elements()[*index].Tag : liveValue;
}

std::optional<QPoint> TRunForm::QueueCounterPlace(const QString& elementName) const {
  const auto& counters = bridge_->QueueCounters();
  auto it = counters.find(Utf8ToCp1251(elementName.toStdString()));
  if (it == counters.end()) return std::nullopt;
  return it->second.place;
}

// ---- the net picture ----

int TRunForm::LoadPicture(const QString& path) {
  std::string bytes;
  // A failed read returns its error number and leaves the current picture alone; 0 means success.
  if (const int failure = ReadFileBytes(path.toStdString(), bytes); failure != 0) return failure;
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  QPicture picture;
  // Reached when the bytes were read but do not form a QPicture. Loading into a local object keeps
  // the old picture in place in that case too.
  if (!buffer.open(QIODevice::ReadOnly) || !picture.load(&buffer)) return EBADMSG;
  picture_ = picture;
  hasPicture_ = true;
  // Scroll positions start at 0, so (-1, -1) matches none of them and makes EnsureBackdrop draw
  // again at the next paint.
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
  // Content x 500 at a scroll position of 300 lands at 200 in the viewport; mousePressEvent goes
  // the opposite way.
  return contentRect.translated(-HorizontalPosition(), -VerticalPosition());
}

void TRunForm::UpdateContent(const QRect& contentRect) {
  if (contentRect.isValid()) viewport()->update(ViewRect(contentRect));
}

void TRunForm::EnsureBackdrop() {
  const QPoint origin(HorizontalPosition(), VerticalPosition());
  // The cached backdrop holds for one scroll position and one viewport size. A new picture or
  // background colour changes neither, so those setters reset backdropOrigin_ instead.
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
  // The backdrop has the viewport's size and already includes the scroll offset, so source and
  // target are the same rectangle. It must be drawn before the painter is translated.
  painter.drawPixmap(dirty, backdrop_, dirty);
  const QPoint origin(HorizontalPosition(), VerticalPosition());
  painter.translate(-origin);
  // From here on everything is drawn and tested in content coordinates. Later items lie over
  // earlier ones: banner, counters, tokens, frame.
  const QRect content = dirty.translated(origin);

  if (!banner_.isNull() && content.intersects(BannerRect())) painter.drawPixmap(kBannerPlace, banner_);
  for (const auto& [name, counter] : bridge_->QueueCounters()) {
    if (!content.intersects(counter.Rect())) continue;
    const int value = ShownCounterValue(name, counter.value);
    CounterPicture& drawn = counterPictures_[name];
    // A counter is drawn again only when its shown value differs from the cached one, or when the
    // map has just created its entry with a null picture. FormClose empties the cache between
    // runs.
    if (drawn.picture.isNull() || drawn.value != value) drawn = {value, DrawCounter(value)};
    painter.drawPixmap(counter.place, drawn.picture);
  }
  if (lookedAt_) {
    PaintLookedAtTokens(painter, content);
  } else {
    PaintTokens(painter, content);
  }
  // The object whose details are shown, framed.
  if (framed_.isValid() && content.intersects(framed_.adjusted(-1, -1, 1, 1))) {
    // Without a brush only the outline is drawn and the object inside the frame stays visible.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    painter.drawRect(framed_);
  }
}

void TRunForm::DrawTokenCircle(QPainter& painter, const QRect& rect) {
  if (!tokenPicture_.isNull()) {
    painter.drawPixmap(rect.topLeft(), tokenPicture_);
    return;
  }
  const TokenStyle& style = bridge_->Style();
  QtSurface surface(painter);
  surface.SetBrush(style.brush);
  surface.SetPen(style.linia, 1);
  // Must match the cached picture, whose ellipse runs from 1 to side. A rectangle at 40 with side
  // 10 has its right at 49, giving 41 to 50, the same as the picture placed at 40.
  surface.Ellipse(rect.left() + 1, rect.top() + 1, rect.right() + 1, rect.bottom() + 1);
}

// An earlier takt, from its snapshot, drawn as the live tokens are: in number order, the
// number on each when the setting asks for it.
void TRunForm::PaintLookedAtTokens(QPainter& painter, const QRect& content) {
  const TokenStyle& style = bridge_->Style();
  const int side = std::max(style.size, 1);
  painter.setFont(QApplication::font());
  for (const TaktSnapshot::Place& place : lookedAt_->Places()) {
    const QRect rect(place.left, place.top, side, side);
    if (!content.intersects(rect)) continue;
    DrawTokenCircle(painter, rect);
    if (!style.showNumber) continue;
    // Set again for each token because DrawTokenCircle, when it draws without the cached picture,
    // sets a pen of its own on this painter.
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, QString::number(place.number));
  }
}

void TRunForm::PaintTokens(QPainter& painter, const QRect& content) {
  const TokenStyle& style = bridge_->Style();
  if (style.showNumber) {
    // Tokens stacked on one place show the number of the last one: every token is drawn, in
    // creation order. The number starts at the token's top-left and is cut to its square, the
    // size of the token's picture.
    painter.setFont(QApplication::font());
    const auto& tokens = bridge_->Tokens();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const RunBridge::DrawnToken& token = tokens[i];
      if (!token.visible || !content.intersects(token.rect)) continue;
      DrawTokenCircle(painter, token.rect);
      painter.setPen(Qt::black);
      painter.drawText(token.rect, Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    }
  } else {
    // Plain circles of one size and colour: a stack of them looks like a single one.
    const int side = std::max(style.size, 1);
    // One circle per occupied corner: fifty tokens waiting in the same place cost a single
    // drawing.
    for (const auto& [corner, count] : bridge_->Stacks()) {
      const QRect rect(corner.first, corner.second, side, side);
      if (content.intersects(rect)) DrawTokenCircle(painter, rect);
    }
  }
}

void TRunForm::resizeEvent(QResizeEvent* event) {
  if (event != nullptr) QAbstractScrollArea::resizeEvent(event);
  const QSize size = viewport()->size();
  // At the greatest value the view's far edge meets kRunViewScrollRange. A view larger than that
  // gets a range of 0 and does not scroll.
  horizontalScrollBar()->setRange(0, std::max(0, kRunViewScrollRange - size.width()));
  verticalScrollBar()->setRange(0, std::max(0, kRunViewScrollRange - size.height()));
  horizontalScrollBar()->setPageStep(size.width());
  verticalScrollBar()->setPageStep(size.height());
}

void TRunForm::scrollContentsBy(int, int) {
  // The whole view is painted anew instead of shifting pixels, and EnsureBackdrop rebuilds the
  // backdrop for the new position.
  viewport()->update();
  RefreshDetails();  // the details stay beside their object
}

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
  // The vertical turn wins; the horizontal one counts only when there is no vertical, as with a
  // wheel tilted sideways or a turn that the platform reports along x.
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
      // While the run is going, the close below is refused by closeEvent and completed from
      // RunHasEnded. After the run has finished, Stop does nothing and the view closes at once.
      bridge_->Stop();
      close();
      break;
    case RunViewAction::Resume:
      if (!ReturnToLatest()) bridge_->Resume();
      break;
    case RunViewAction::ToggleContinuousRun:
      if (!ReturnToLatest()) bridge_->ToggleContinuousRun();
      break;
    case RunViewAction::LookBack: Look(true); break;
    case RunViewAction::LookForward: Look(false); break;
    case RunViewAction::Faster: SetSpeed(FasterSpeed(TaktsPerSecond())); break;
    case RunViewAction::Slower: SetSpeed(SlowerSpeed(TaktsPerSecond())); break;
    case RunViewAction::None: break;
  }
}

void TRunForm::Scroll(bool horizontal, bool forward) {
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  // The scroll bar limits the value to its range, so a step past either end stops there.
  bar->setValue(RunViewScrollStep(bar->value(), Settings.MouseWheel_CountStep, forward));
}

// The events are posted, not sent: they are handled after this returns, in the order release,
// press, release. Qt's event queue owns and deletes them.
void TRunForm::SetKey(int key) {
  for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress, QEvent::KeyRelease})
    QCoreApplication::postEvent(this, new QKeyEvent(type, key, Qt::NoModifier));
}

void TRunForm::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  FormShow();
}

void TRunForm::closeEvent(QCloseEvent* event) {
  if (bridge_->Going()) {
    // The tokens may be released only once the run has stopped touching them: ask it to stop
    // and close when it says it has finished.
    closeWanted_ = true;
    bridge_->Stop();
    event->ignore();
    return;
  }
  // FormClose may show a message box, whose event loop can deliver another close request; it is
  // refused so that the run is not released twice.
  if (closing_) {
    event->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  closing_ = false;
  event->accept();
  // The loop is ended only after FormClose, so when ShowRun returns the run has already been
  // released.
  if (modalLoop_ != nullptr) modalLoop_->quit();
  emit Closed();
}

// EndRunView: tokens, queue counters, token count, statistics, procedure table, picture.
void TRunForm::FormClose() {
  if (TRunHeard* run = bridge_->Run()) {
    run->Join();
    RefreshState();
    // Last chance for receivers to read the run: its thread has been joined, so nothing changes
    // under them, but Release below destroys it and the reference must not be kept.
    emit runClosing(*run);
  }
  // What points into the run's history is dropped before Release, whose repaint signal would
  // otherwise meet a view still set to an earlier takt.
  lookBack_ = LookBack();
  lookedAt_.reset();
  picked_ = Pick();
  detailsPanel_->hide();
  framed_ = QRect();
  const std::optional<std::string> statisticsError = bridge_->Release();
  counterPictures_.clear();
  ClearPicture();
  // Shown last, when the run and the picture are gone, so a failure to write the statistics does
  // not hold up the release.
  if (statisticsError) {
    QMessageBox box(QMessageBox::Critical, kErrorTitle, FromCp1251(*statisticsError), QMessageBox::Ok);
    box.exec();
  }
}

}  // namespace kaldo
