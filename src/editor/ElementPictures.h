#pragma once
// The five kind pictures of the net elements, at their exact sizes, and the same pictures as
// shapes for the surfaces that scale them (SVG, PDF, paper).
#include <QPixmap>
#include <QRectF>
#include <string_view>

class QPainter;

namespace kaldo {

// The picture of a kind word ("KVAD", "CIRCLE", "OVAL", "MARK", "PEREXOD"); a null pixmap for any
// other word (a deleted element has no picture).
const QPixmap& ElementPicture(std::string_view kindWord);

// Paints the kind's picture over `bounds` as fills: the white background (the pictures are
// opaque), then the black frame, ring or disc with the marking element's red centre, as the
// bitmaps have them (resources/elements/draw_pictures.py draws those). Any other word paints
// nothing. The painter's pen and brush are kept.
void DrawElementShape(QPainter& painter, std::string_view kindWord, const QRectF& bounds);

}  // namespace kaldo
