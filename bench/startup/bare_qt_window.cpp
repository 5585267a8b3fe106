// The peer of the start-up benchmark: a bare Qt Widgets program that shows an empty window,
// says "shown" on standard output when the window is first shown and "painted" when it is first
// painted, and ends.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class Window : public QWidget {
 protected:
  void showEvent(QShowEvent*) override {
    std::printf("shown\n");
    std::fflush(stdout);
  }
  void paintEvent(QPaintEvent*) override {
    if (m_painted) return;
    m_painted = true;
    std::printf("painted\n");
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  bool m_painted = false;
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Window window;
  window.resize(360, 96);
  window.show();
  return application.exec();
}
