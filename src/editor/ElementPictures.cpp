/*
 * Gives the picture of a net element in two forms: a bitmap loaded from the resources, and the
 * same figure painted as fills at whatever size the caller asks for. Both entry points first check
 * the kind word against the same five words. Bitmaps are loaded on first use and kept in one cache
 * that all callers share.
 */
#include "editor/ElementPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <map>
#include <string>

#include "editor/EditorResources.h"
#include "model/Net.h"

namespace kaldo {

namespace {

bool IsKindWord(std::string_view word) {
  return word == kKvad || word == kCircle || word == kOval || word == kMark || word == kPerexod;
}

// The lines of the pictures, in pixels of the picture.
constexpr double kFrameWidth = 2;       // resolution position
constexpr double kBarFrameWidth = 1;    // transition
constexpr double kRingWidth = 2;        // simple and queue positions
constexpr double kMarkCentreRadius = 2.7;  // the red disc, 5 pixels across

const QColor kPictureWhite(0xFF, 0xFF, 0xFF);
const QColor kPictureBlack(0x00, 0x00, 0x00);
const QColor kPictureRed(0xFF, 0x00, 0x00);

// The white fill, inset by `width` on each side, leaves the black border: with width 2 a 34-pixel
// square keeps a white inside of 30 pixels.
void Frame(QPainter& painter, const QRectF& bounds, double width) {
  painter.fillRect(bounds, kPictureBlack);
  painter.fillRect(bounds.adjusted(width, width, -width, -width), kPictureWhite);
}

void Ring(QPainter& painter, const QRectF& bounds, double width) {
  painter.fillRect(bounds, kPictureWhite);
  QPainterPath ring;
  // A point inside the inner ellipse lies in both ellipses, so the odd-even rule leaves it white
  // and blackens just the band between them.
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(bounds);
  ring.addEllipse(bounds.adjusted(width, width, -width, -width));
  painter.fillPath(ring, kPictureBlack);
}

void Mark(QPainter& painter, const QRectF& bounds) {
  painter.fillRect(bounds, kPictureWhite);
  QPainterPath disc;
  disc.addEllipse(bounds);
  painter.fillPath(disc, kPictureBlack);
  // The bitmap centres the red disc on its middle pixel, half a pixel right of the middle of an
  // even width.
  const QPointF centre(bounds.left() + bounds.width() / 2 + 0.5, bounds.top() + bounds.height() / 2);
  QPainterPath red;
  red.addEllipse(centre, kMarkCentreRadius, kMarkCentreRadius);
  painter.fillPath(red, kPictureRed);
}

}  // namespace

const QPixmap& ElementPicture(std::string_view kindWord) {
  // std::less<> lets find take the string_view without building a string.
  static std::map<std::string, QPixmap, std::less<>> cache;
  static const QPixmap none;
  if (!IsKindWord(kindWord)) return none;
  auto found = cache.find(kindWord);
  if (found == cache.end()) {
    EnsureEditorResources();
    const QString path =
        QStringLiteral(":/elements/%1.xpm").arg(QString::fromLatin1(kindWord.data(), kindWord.size()));
    found = cache.emplace(std::string(kindWord), QPixmap(path)).first;
  }
  // A std::map does not move its entries, so references handed out earlier stay valid when another
  // kind is added.
  return found->second;
}

void DrawElementShape(QPainter& painter, std::string_view kindWord, const QRectF& bounds) {
  if (!IsKindWord(kindWord)) return;
  if (kindWord == kKvad) {
    Frame(painter, bounds, kFrameWidth);
  } else if (kindWord == kPerexod) {
    Frame(painter, bounds, kBarFrameWidth);
  } else if (kindWord == kMark) {
    Mark(painter, bounds);
  } else {
    // Circle and oval end up here; IsKindWord has already turned away unknown words.
    Ring(painter, bounds, kRingWidth);
  }
}

}  // namespace kaldo
