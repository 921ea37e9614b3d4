#pragma once
// The animation view: the window in which a run is watched. It paints the net picture made
// before the run, the progress banner, a counter beside every queue position and the tokens, as
// its RunBridge hands them over from the run, and takes the keys that pause, resume and stop the
// run. Besides, it shows the run's state and speed in a line beside the banner, the details of a
// token or element clicked, and, while paused or after the end, earlier takts from the run's
// snapshots. The bridge is the run's RunView; this window only paints and answers keys and
// clicks.
#include <QAbstractScrollArea>
#include <QPicture>
#include <QPixmap>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/RunBridge.h"
#include "model/Colour.h"
#include "script/UnitText.h"
#include "simulation/RunDetails.h"
#include "simulation/RunHeard.h"
#include "simulation/RunViewRules.h"
#include "simulation/RunWatching.h"

class QEventLoop;

namespace kaldo {

class RunInfoPanel;
struct RunStart;

class TRunForm : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TRunForm(QWidget* parent = nullptr);
  ~TRunForm() override;

  // What the run length dialog hands on: draws the net picture into the view, starts the run
  // and shows the view until it has closed. Returns "" then, or at once the message of a net
  // picture that could not be made (no run starts).
  QString ShowRun(const RunStart& start);
  // Starts a run on the net and the unit text (which must outlive it); the view holds the run
  // until it closes. The speed, the takts kept for looking back and whether the view stays open
  // after the last takt are the settings' (Settings.Extensions) at this moment.
  void StartRun(Net& net, const UnitSource& unit, RunRequest request);

  // Shows the view maximised and modally; returns when it has closed (EndRunView done).
  void ShowModal();

  // Image1: the net picture. Loaded from a file written by RenderNetPicture; returns 0, or the
  // errno value of the failure (EBADMSG for a file that holds no picture).
  int LoadPicture(const QString& path);
  bool HasPicture() const { return hasPicture_; }
  void ClearPicture();
  // The view's colour (ColorRunForm_Default), applied by RenderNetPicture.
  void SetBackgroundColour(Colour colour);
  Colour BackgroundColour() const { return background_; }

  // SetKey: a release, a press and a release of the key, as if typed.
  Q_INVOKABLE void SetKey(int key);

  // What the view shows, for tests and screenshots.
  QStringList BannerLines() const { return bannerLines_; }
  QRect BannerRect() const;
  // "Par_" + element name of every queue counter.
  QStringList QueueCounterNames() const;
  std::optional<int> QueueCounterValue(const QString& elementName) const;
  std::optional<QPoint> QueueCounterPlace(const QString& elementName) const;
  // The drawn place of token k (content coordinates), none when it is not drawn (hidden); while
  // looking back, as the takt looked at had it.
  std::optional<QRect> TokenRect(int number) const;
  int DrawnTokenCount() const;
  QString ErrorText() const { return bridge_->ErrorText(); }
  TRunHeard* Run() { return bridge_->Run(); }
  bool RunEnded() const { return bridge_->Finished(); }
  // The takt before which the run waits for Space, 0 when it is not waiting.
  int PausedBeforeTakt() const { return bridge_->PausedBeforeTakt(); }
  int HorizontalPosition() const;
  int VerticalPosition() const;
  // The state line ("Пауза · такт 5 из 100 · ...") and the keys line under it; the last run's
  // stay until the next run starts.
  QString StateLine() const;
  QStringList StateLines() const;
  // The details panel's title and "label: value" lines; empty when it is not shown.
  QStringList DetailsLines() const;
  QRect DetailsRect() const;  // viewport coordinates
  // The earlier takt shown (PgUp, PgDn), none while the latest is.
  std::optional<int> LookingAt() const { return lookBack_.Shown(); }
  // The snapshot shown: the earlier takt looked at, else the latest; null without a run.
  std::shared_ptr<const TaktSnapshot> ShownSnapshot() const;
  // The speed of continuous running, takts per second, 0 for no limit.
  int TaktsPerSecond() const;

 signals:
  void Closed();
  // The view is closing after a run: the run has ended and its thread is gone, and it is still
  // whole (its outcome, statistics and snapshots can be read) until the receivers return; then
  // it is released. The results of a run are taken from here.
  void runClosing(const kaldo::TRunHeard& run);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Wheel turns over the scroll bars go to the view's own wheel handler too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormKeyDown(RunViewKey key);
  void FormMouseWheel(int delta, bool ctrlHeld);
  void FormClose();
  void FormShow() {}
  void Act(RunViewAction action);
  void Scroll(bool horizontal, bool forward);
  void ShowBox(const QString& text, bool warning);
  void RunHasEnded();
  void SetSpeed(int taktsPerSecond);
  // PgUp, PgDn: only while the run waits before a takt or has ended.
  void Look(bool back);
  // Space or F3 while looking back: the latest takt again; true when it was looked back.
  bool ReturnToLatest();
  // The takt shown changed: its banner, tokens, counters and details.
  void ShowShownTakt();
  void ShowBannerLines();
  void RefreshState();
  void RefreshDetails();
  // The frame around the object whose details are shown (content coordinates; none: invalid).
  void FrameObject(const QRect& object);
  void PlaceStatePanel();
  int ShownCounterValue(const std::string& elementName, int liveValue) const;

  QFont AnimeFont() const;
  QPixmap DrawCounter(int value) const;
  void DrawBanner();
  void PrepareTokenPicture();
  void PaintTokens(QPainter& painter, const QRect& content);
  void PaintLookedAtTokens(QPainter& painter, const QRect& content);
  void DrawTokenCircle(QPainter& painter, const QRect& rect);
  BannerLayout CurrentBannerLayout() const;
  void UpdateContent(const QRect& contentRect);
  QRect ViewRect(const QRect& contentRect) const;
  void EnsureBackdrop();

  std::unique_ptr<RunBridge> bridge_;
  bool closeWanted_ = false;
  bool closing_ = false;
  QEventLoop* modalLoop_ = nullptr;

  QPicture picture_;
  bool hasPicture_ = false;
  QPixmap backdrop_;  // the net picture behind the visible part of the view
  QPoint backdropOrigin_{-1, -1};
  Colour background_ = 0;

  QStringList bannerLines_;
  QPixmap banner_;

  // The queue counters' pictures, each drawn for the value it shows.
  struct CounterPicture {
    int value = 0;
    QPixmap picture;
  };
  std::map<std::string, CounterPicture> counterPictures_;
  QPixmap tokenPicture_;

  RunInfoPanel* statePanel_ = nullptr;
  RunInfoPanel* detailsPanel_ = nullptr;
  LookBack lookBack_;
  std::shared_ptr<const TaktSnapshot> lookedAt_;  // the snapshot of the takt looked back at
  Pick picked_;                                   // whose details are shown
  QRect framed_;                                  // the frame drawn around it
  bool keepOpen_ = false;                         // KeepViewOpen when the run started
};

}  // namespace kaldo
