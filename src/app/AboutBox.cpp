/*
 * Lays out three labels in a grid once, then places the box afresh at each showing, so one
 * instance can be opened repeatedly.
 */
#include "app/AboutBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "app/AppResources.h"

namespace kaldo {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  EnsureAppResources();
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("О программе"));
  ProgramIcon = new QLabel(this);
  ProgramIcon->setPixmap(QPixmap(QString::fromLatin1(kProgramIcon)));
  ProductName = new QLabel(QStringLiteral("Product Name   KALDO"), this);
  Version = new QLabel(QStringLiteral("Version 1.0.0.0"), this);
  // Presses over a label go straight to the dialog, whose mousePressEvent then closes it.
  for (QLabel* label : {ProgramIcon, ProductName, Version}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setHorizontalSpacing(20);
  grid->addWidget(ProgramIcon, 0, 0, 2, 1);
  grid->addWidget(ProductName, 0, 1);
  grid->addWidget(Version, 1, 1);
  // Without a window frame the box needs an edge of its own.
  setStyleSheet(QStringLiteral("QDialog#AboutBox { border: 1px solid palette(dark); }"));
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  accept();
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // move() takes the top left corner, so half the box is subtracted: a 300x120 box on a 1920x1080
  // screen at the origin goes to (959-149, 539-59) = (810, 480).
  if (QScreen* screen = this->screen()) move(screen->geometry().center() - rect().center());
}

}  // namespace kaldo
