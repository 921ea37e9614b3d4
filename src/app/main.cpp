#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KALDO - Система моделирования на основе E-сетей"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("KALDO 1.0.0.0"));
  window.show();
  return app.exec();
}
