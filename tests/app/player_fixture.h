#pragma once
// The player in the test's own process: Qt headless, the program's resources, scripted answers,
// a sandbox for the settings store and the program folder, and the application object with its
// document, main frame and view (and so the engine and the listener). The media objects' reports
// reach the engine through the main frame's messages, which Pump delivers.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/player_app.h"
#include "app/engine/player_engine.h"
#include "app/player_listener.h"
#include "engine/media_node.h"
#include "framework/test_answers.h"
#include "media/song_list.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/registry_sandbox.h"
#include "app/program_texts/program_message_boxes.h"
#include "app/program_texts/program_texts.h"

namespace apptest {

// One Qt application object for the whole test program, deleted at its end.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    m_application = new QApplication(argc, argv);
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_application;
    m_application = nullptr;
  }

 private:
  QApplication* m_application = nullptr;
};

class InProcessPlayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app::InstallProgramTexts();
    app::ShowUserMessagesInMessageBoxes();
    // One program folder for the whole test program, whichever suite comes first: the bookmark
    // store settles on it at first use.
    static testsupport::TempFolder programFolder;
    s_programFolder = &programFolder;
    std::filesystem::create_directories(s_programFolder->Path() + "SongList");
    // A player that has run before: an empty catalogue, so the organizer's first-run questions
    // stay out of tests about other things.
    for (const char* name : {"MASTER.QSI", "MASTERTRACKS.QSI"}) {
      const std::string catalogue = s_programFolder->Path() + "SongList/" + name;
      if (!std::filesystem::exists(catalogue)) media::CSongList().Save(&catalogue);
    }
    setenv("TAVORO_PROGRAM_DIR", s_programFolder->Path().c_str(), 1);
  }
  static void TearDownTestSuite() {
    unsetenv("TAVORO_PROGRAM_DIR");
  }
  void SetUp() override {
    setenv("TAVORO_AUDIO", "null", 1);
    WriteAnswers("");
    setenv("TAVORO_TEST_ANSWERS", File("answers").c_str(), 1);
    framework::TestAnswers::Reset();
    m_app = std::make_unique<app::CTavoroMusicPlayerApp>();
    m_app->SetRegistryKey("Tavoro Audio");
    m_app->GetSettings()->SetContinuousPlay(0);
    m_app->RegisterDocTemplate();
    m_app->OnFileNew();
    ASSERT_NE(app::PlayerEngine(), nullptr);
    ASSERT_NE(Engine().GetListener(), nullptr);
  }
  void TearDown() override {
    m_app.reset();
    setenv("TAVORO_AUDIO", "null", 1);
    unsetenv("TAVORO_TEST_ANSWERS");
    framework::TestAnswers::Reset();
  }

  app::CPlayerEngine& Engine() { return *app::PlayerEngine(); }
  app::CPlayerListener& Listener() { return *Engine().GetListener(); }
  std::string File(const std::string& name) const { return m_sandbox.Folder() + name; }
  void WriteAnswers(const std::string& text) {
    FILE* file = std::fopen(File("answers").c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    framework::TestAnswers::Reset();
  }
  // Delivers messages until done holds; false when it does not within the bound. Waits on the
  // arrival of messages, never on time alone.
  bool PumpUntil(const std::function<bool()>& done, int64_t boundMs = 30000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform::WaitMessage(100);
      platform::PumpWaitingMessages();
    }
    return true;
  }
  // Plays to the end: the engine reports the end and stops on the last entry. The object stops
  // on its output thread before the engine hears of it through a posted message, so the wait
  // lasts until the engine has handled that report too (its status is back to "Ready"); a test
  // that went on earlier would have the late report act on its next step.
  bool PumpUntilStopped() { return PumpUntil([this] { return EndHandled(); }); }
  bool EndHandled() {
    return Engine().GetMedia() && !Engine().GetMedia()->IsPlaying() && Engine().GetStatusText().rfind("Ready", 0) == 0;
  }

  static inline testsupport::TempFolder* s_programFolder = nullptr;
  testsupport::RegistrySandbox m_sandbox;
  std::unique_ptr<app::CTavoroMusicPlayerApp> m_app;
};

}  // namespace apptest
