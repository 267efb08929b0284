/*
 * Shows a small window with a text label until it closes.
 */
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label("Velmora");
  label.resize(400, 200);
  label.show();
  return app.exec();
}
