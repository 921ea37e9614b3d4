#pragma once
// A colour chooser offering the sixteen plain colours, each with a swatch and its name without
// the leading "cl". A current colour outside them shows no entry and is kept until the user
// picks one.
#include <QComboBox>

#include "model/Colour.h"

namespace kaldo {

class TColorComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TColorComboBox(QWidget* parent = nullptr);
  void SetColour(Colour colour);
  Colour CurrentColour() const;

 private:
  Colour unlisted_ = kColourBlack;
};

}  // namespace kaldo
