#pragma once
// Test programs: what the player sets up before its first window, the Qt application, the
// program object under the player's registry key and the program's texts.
#include <QApplication>

#include "app/program_texts/program_texts.h"
#include "framework/win_app.h"

namespace dialogtest {

class PlayerProgram {
 public:
  PlayerProgram(int& argc, char** argv) : m_qt(argc, argv), m_app("Tavoro MusicPlayer") {
    m_app.SetRegistryKey("Tavoro Audio");
    m_textsInstalled = app::InstallProgramTexts();
  }
  bool Ready() const { return m_textsInstalled; }
  QApplication& Qt() { return m_qt; }

 private:
  QApplication m_qt;
  framework::CWinApp m_app;
  bool m_textsInstalled = false;
};

}  // namespace dialogtest
