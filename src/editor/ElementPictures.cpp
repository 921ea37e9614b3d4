#include "editor/ElementPictures.h"

#include <QString>
#include <map>
#include <string>

#include "editor/EditorResources.h"
#include "model/Net.h"

namespace kaldo {

const QPixmap& ElementPicture(std::string_view kindWord) {
  static std::map<std::string, QPixmap, std::less<>> cache;
  static const QPixmap none;
  if (kindWord != kKvad && kindWord != kCircle && kindWord != kOval && kindWord != kMark && kindWord != kPerexod)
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
