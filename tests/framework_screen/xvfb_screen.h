#pragma once
// An Xvfb display for one test, and screenshots of it taken by an outside tool.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/child_process.h"

namespace screentest {

class XvfbScreen {
 public:
  // Xvfb picks a free display and writes its number when it is ready for clients.
  XvfbScreen() : m_server("Xvfb", {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"}) {
    if (!m_server.Started()) return;
    std::string number;
    if (m_server.ReadLine(number, 20000)) m_display = ":" + number;
  }
  bool Ready() const { return !m_display.empty(); }
  const std::string& Display() const { return m_display; }

  // The whole screen as another program (ImageMagick's import) captured it; null on failure.
  QImage Capture(const std::string& folder) const {
    const std::string shot = folder + "screen.png";
    const std::string command = "import -display " + m_display + " -window root png:" + shot;
    if (std::system(command.c_str()) != 0) return {};
    return QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
  }

 private:
  testsupport::ChildProcess m_server;
  std::string m_display;
};

}  // namespace screentest
