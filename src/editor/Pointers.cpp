/*
 * Makes mouse pointers from resource pictures and sets them for the whole program through Qt's
 * override cursor. ArcStartPointer and ToolPointer turn an element's letter or a tool's word into
 * a pointer name. They give "" when nothing matches, and SetProgramPointer answers that, like any
 * unknown name, by going back to the normal pointer.
 */
#include "editor/Pointers.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QString>
#include <array>
#include <utility>

#include "editor/EditorResources.h"
#include "model/Net.h"

namespace kaldo {
namespace {

// Each name is also the file name under :/cursors, so its spelling must match the resource.
constexpr std::array<std::string_view, 11> kPointerNames = {
    "SIMPLE", "REC", "OVAL1", "MARK", "TRANS", "ARC", "ARCREC", "ARCOVAL", "ARCSIM", "ARCTRAN", "ARCMARK"};

bool IsPointerName(std::string_view name) {
  for (std::string_view known : kPointerNames)
    if (known == name) return true;
  return false;
}

}  // namespace

QCursor PointerShape(std::string_view name) {
  if (!IsPointerName(name)) return QCursor(Qt::ArrowCursor);
  EnsureEditorResources();
  const QString path = QStringLiteral(":/cursors/%1.xpm").arg(QString::fromLatin1(name.data(), name.size()));
  const QPixmap picture(path);
  // A picture that cannot be loaded gives the arrow.
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(picture, 0, 0);  // hot spot at the top-left pixel
}

void SetProgramPointer(std::string_view name) {
  if (!IsPointerName(name)) {
    SetNormalPointer();
    return;
  }
  const QCursor cursor = PointerShape(name);
  // Qt keeps override cursors on a stack. Changing the top one instead of pushing another keeps
  // repeated calls from making it deeper.
  if (QGuiApplication::overrideCursor() != nullptr)
    QGuiApplication::changeOverrideCursor(cursor);
  else
    QGuiApplication::setOverrideCursor(cursor);
}

// Empties the whole stack, so overrides set elsewhere in the program end as well.
void SetNormalPointer() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

std::string_view ArcStartPointer(std::string_view kindLetter) {
  // The returned views point at string literals, so callers may keep them.
  static constexpr std::pair<std::string_view, std::string_view> kByKind[] = {
      {"k", "ARCREC"}, {"o", "ARCOVAL"}, {"c", "ARCSIM"}, {"p", "ARCTRAN"}, {"m", "ARCMARK"}};
  for (auto [kind, pointer] : kByKind)
    if (kind == kindLetter) return pointer;
  return "";
}

std::string_view ToolPointer(std::string_view tool) {
  static constexpr std::pair<std::string_view, std::string_view> kByTool[] = {
      {kCircle, "SIMPLE"}, {kKvad, "REC"}, {kOval, "OVAL1"},
      {kMark, "MARK"},     {kPerexod, "TRANS"}, {kArrow, "ARC"}};
  for (auto [word, pointer] : kByTool)
    if (word == tool) return pointer;
  return "";
}

}  // namespace kaldo
