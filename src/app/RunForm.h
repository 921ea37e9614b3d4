#pragma once
// The animation view: the window in which a run is watched. It paints the net picture made
// before the run, the progress banner, a counter beside every queue position and the tokens, as
// its RunBridge hands them over from the run, and takes the keys that pause, resume and stop the
// run. The bridge is the run's RunView; this window only paints and answers keys.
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
#include "simulation/RunHeard.h"
#include "simulation/RunViewRules.h"

class QEventLoop;

namespace kaldo {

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
  // until it closes.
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
  // The drawn place of token k (content coordinates), none when it is not drawn (hidden).
  std::optional<QRect> TokenRect(int number) const;
  int DrawnTokenCount() const { return bridge_->DrawnTokenCount(); }
  QString ErrorText() const { return bridge_->ErrorText(); }
  TRunHeard* Run() { return bridge_->Run(); }
  bool RunEnded() const { return bridge_->Finished(); }
  // The takt before which the run waits for Space, 0 when it is not waiting.
  int PausedBeforeTakt() const { return bridge_->PausedBeforeTakt(); }
  int HorizontalPosition() const;
  int VerticalPosition() const;

 signals:
  void Closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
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

  QFont AnimeFont() const;
  QPixmap DrawCounter(int value) const;
  void DrawBanner();
  void PrepareTokenPicture();
  void PaintTokens(QPainter& painter, const QRect& content);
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
};

}  // namespace kaldo
