/*
 * Records a drawing of the net in a QPicture, saves it under a fixed name in the data folder and
 * has the run form load that file. The steps run in this order, and the first failure ends them
 * with a message in `error`. The drawing style and the background colour come from the shared
 * Settings.
 */
#include "editor/NetPicture.h"

#include <QFile>
#include <QPainter>

#include "app/RunForm.h"
#include "editor/QtSurface.h"
#include "model/DataFolder.h"
#include "model/NetPictureRules.h"
#include "model/Settings.h"

namespace kaldo {
namespace {

QString CannotWrite(const QString& path, const QString& reason) {
  return QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, reason);
}

QString CannotRead(const QString& path, const QString& reason) {
  return QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(path, reason);
}

bool SavePicture(const QPicture& picture, const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    *error = CannotWrite(path, file.errorString());
    return false;
  }
  QPicture copy = picture;  // QPicture::save is not const
  // Flushing before the error check brings out failures of buffered writes, such as a full disk,
  // while they can still be reported.
  if (!copy.save(&file) || !file.flush() || file.error() != QFileDevice::NoError) {
    *error = CannotWrite(path, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

QPicture DrawNetPictureOf(Net& net) {
  QPicture picture;
  picture.setBoundingRect(QRect(0, 0, kNetPictureSide, kNetPictureSide));
  QPainter painter(&picture);
  QtSurface surface(painter);
  DrawNetPicture(net, surface, NetPictureStyleOf(Settings));
  painter.end();  // the drawing is recorded in the picture only now
  return picture;
}

bool RenderNetPicture(Net& net, TRunForm& view, QString* error) {
  QString ignored;
  // Callers may pass null; from here on the message can be written without a test.
  if (error == nullptr) error = &ignored;
  const QPicture picture = DrawNetPictureOf(net);
  const QString path = QString::fromStdString(DataFilePath(kNetPictureFileName));
  if (!SavePicture(picture, path, error)) return false;
  // A failed save has returned by now, so it leaves the view as it was.
  view.SetBackgroundColour(Settings.ColorRunForm_Default);
  QString reason;
  if (!view.LoadPicture(path, &reason)) {
    *error = CannotRead(path, reason);
    return false;
  }
  return true;
}

}  // namespace kaldo
