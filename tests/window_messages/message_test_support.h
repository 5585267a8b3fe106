#pragma once
// Helpers of the window-message tests: a window whose messages go to a function, and the test
// environment (a Qt application object and a runtime folder of the test's own).
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "platform/window_registry.h"
#include "platform/window_types.h"

namespace messagetest {

using namespace platform;

class FunctionWindow final : public WindowProcedure {
 public:
  using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
  explicit FunctionWindow(Handler handler, bool topLevel = false) : m_handler(std::move(handler)) {
    m_hwnd = CreateMessageWindow(this, topLevel);
  }
  ~FunctionWindow() {
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  }
  HWND Handle() const { return m_hwnd; }
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_handler ? m_handler(hwnd, message, wParam, lParam) : 0;
  }

 private:
  Handler m_handler;
  HWND m_hwnd = nullptr;
};

// One Qt application object for the whole test program, and XDG_RUNTIME_DIR pointed at a fresh
// folder so that broadcasts and registered messages meet only this test's processes.
class MessageTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char folder[] = "/tmp/tavoro-messages-XXXXXX";
    if (mkdtemp(folder)) {
      m_folder = folder;
      setenv("XDG_RUNTIME_DIR", folder, 1);
    }
    static int argc = 1;
    static char name[] = "window_message_tests";
    static char* argv[] = {name, nullptr};
    m_application = new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    delete m_application;
    m_application = nullptr;
    std::error_code ignored;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
  }

 private:
  QCoreApplication* m_application = nullptr;
  std::string m_folder;
};

}  // namespace messagetest
