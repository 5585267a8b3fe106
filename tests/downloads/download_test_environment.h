#pragma once
// The download tests' process: Qt under the offscreen platform (apptest::QtEnvironment, which
// the test program registers once), the program's resources, a sandbox for the settings store
// and the program folder (its SongList holds MASTER.QSI), and an answer script per test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/test_answers.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "engine/media_node.h"
#include "support/registry_sandbox.h"
#include "tests/app/player_fixture.h"
#include "app/program_texts/program_texts.h"

namespace downloadtest {

class DownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::InstallProgramTexts(); }
  void SetUp() override {
    setenv("TAVORO_PROGRAM_DIR", m_program.Path().c_str(), 1);
    std::filesystem::create_directories(m_program.Path() + "SongList");
    Answer("");
  }
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    unsetenv("TAVORO_PROGRAM_DIR");
    framework::TestAnswers::Reset();
  }
  // Questions are answered from text ("KEY ANSWER" lines) from now on.
  void Answer(const std::string& text) {
    const std::string path = m_sandbox.Folder() + "answers";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    setenv("TAVORO_TEST_ANSWERS", path.c_str(), 1);
    framework::TestAnswers::Reset();
  }
  // Delivers messages until done holds; false when it does not within the bound.
  static bool PumpUntil(const std::function<bool()>& done, int64_t boundMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform::WaitMessage(100);
      platform::PumpWaitingMessages();
    }
    return true;
  }
  std::string Folder() const { return m_work.Path(); }
  std::string ProgramFolder() const { return m_program.Path(); }

  testsupport::RegistrySandbox m_sandbox;
  testsupport::TempFolder m_program;
  testsupport::TempFolder m_work;
};

}  // namespace downloadtest
