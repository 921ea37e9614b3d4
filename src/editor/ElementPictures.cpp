#include "editor/ElementPictures.h"

#include <QString>

#include "editor/EditorResources.h"
#include <map>
#include <string>

namespace kaldo {

const QPixmap& ElementPicture(std::string_view kindWord) {
  static std::map<std::string, QPixmap, std::less<>> cache;
  static const QPixmap none;
  if (kindWord != "KVAD" && kindWord != "CIRCLE" && kindWord != "OVAL" && kindWord != "MARK" &&
      kindWord != "PEREXOD")
    return none;
  auto found = cache.find(kindWord);
  if (found == cache.end()) {
    EnsureEditorResources();
    const QString path =
        QStringLiteral(":/elements/%1.xpm").arg(QString::fromLatin1(kindWord.data(), kindWord.size()));
    found = cache.emplace(std::string(kindWord), QPixmap(path)).first;
  }
  return found->second;
}

}  // namespace kaldo
