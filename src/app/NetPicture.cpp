/*
 * Records the net's drawing as a QPicture, writes it to a file and has the animation view load
 * that file. RenderNetPicture runs these steps in order and stops at the first failure, leaving
 * its text in the caller's string. Errors travel as errno numbers until FileFailureText words
 * them.
 */
#include "app/NetPicture.h"

#include <QBuffer>
#include <QPainter>
#include <cerrno>

#include "app/RunForm.h"
#include "editor/QtSurface.h"
#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/NetPictureRules.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo {
namespace {

// A file failure in the words the core uses for every file ("Не удалось ... файл «...»: ...").
QString FileFailureText(const char* actionUtf8, const QString& path, int errorNumber) {
  return QString::fromStdString(Cp1251ToUtf8(FileFailure(actionUtf8, path.toStdString(), errorNumber)));
}

// The picture is serialized into memory first, so a failure there leaves the file on disk
// untouched; it is reported as ENOMEM, since QPicture::save returns just a bool.
bool SavePicture(const QPicture& picture, const QString& path, QString* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPicture copy = picture;  // QPicture::save is not const
  int failure = copy.save(&buffer) ? 0 : ENOMEM;
  if (failure == 0)
    failure = WriteFileWhole(path.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (failure != 0) {
    *error = FileFailureText("записать", path, failure);
    return false;
  }
  return true;
}

}  // namespace

QPicture DrawNetPictureOf(Net& net) {
  QPicture picture;
  // The bounds are fixed at 32000 by 32000, however little of that square the net fills.
  picture.setBoundingRect(QRect(0, 0, kNetPictureSide, kNetPictureSide));
  QPainter painter(&picture);
  QtSurface surface(painter);
  DrawNetPicture(net, surface, NetPictureStyleOf(Settings));
  painter.end();  // the drawing is recorded in the picture only now
  return picture;
}

bool RenderNetPicture(Net& net, TRunForm& view, QString* error) {
  QString ignored;
  // With no string from the caller, messages go to a local one, and the code below can write
  // through the pointer unchecked.
  if (error == nullptr) error = &ignored;
  const QPicture picture = DrawNetPictureOf(net);
  const QString path = QString::fromStdString(DataFilePath(kNetPictureFileName));
  if (!SavePicture(picture, path, error)) return false;
  // Reached once the file is written: a failed write leaves the view as it was, while a failed
  // load comes after the colour has changed.
  view.SetBackgroundColour(Settings.ColorRunForm_Default);
  if (const int failure = view.LoadPicture(path); failure != 0) {
    *error = FileFailureText("прочитать", path, failure);
    return false;
  }
  return true;
}

}  // namespace kaldo
