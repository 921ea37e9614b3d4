#pragma once
#include <QWidget>
#include <memory>

#include "model/ModelFile.h"
#include "model/Net.h"

namespace kaldo {

// Placeholder window; its owner replaces it.
class TRabForm : public QWidget {
  Q_OBJECT
 public:
  explicit TRabForm(QWidget* parent = nullptr);

  // Used by the main window's file commands.
  Net& Model() { return *net_; }
  // Takes over a net just read from a model file, with the file's scroll position.
  void AdoptModel(std::unique_ptr<Net> net, ScrollPosition scroll);
  ScrollPosition ScrollPos() const { return scroll_; }

 private:
  std::unique_ptr<Net> net_ = std::make_unique<Net>();
  ScrollPosition scroll_;
};

}  // namespace kaldo
