#pragma once
// The five kind pictures of the net elements, at their exact sizes.
#include <QPixmap>
#include <string_view>

namespace kaldo {

// The picture of a kind word ("KVAD", "CIRCLE", "OVAL", "MARK", "PEREXOD"); a null pixmap for any
// other word (a deleted element has no picture).
const QPixmap& ElementPicture(std::string_view kindWord);

}  // namespace kaldo
