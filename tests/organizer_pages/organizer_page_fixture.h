#pragma once
// What the organizer page suites share: a registry sandbox and a temporary folder, the player's
// resources, the application with a main window of the suite's own kind (which keeps what the
// pages ask of it), the organizer's pages installed, an organizer over the folder's SongList,
// and the answers the dialogs and message boxes take.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/qt_message_pump.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace organizertest {

// Dispatches the window's messages until done() holds, looking again after every message (and
// at least every 20 ms, for a worker's end that posts nothing); false after ten seconds.
inline bool PumpPagesUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  platform::PumpWaitingMessages();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::WaitAndPumpMessages(20);
  }
  return true;
}

template <typename MainWindow>
class OrganizerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app.SetRegistryKey("Tavoro Audio");
    std::filesystem::create_directories(SongLists());
    ASSERT_TRUE(m_player.Create("Tavoro Player", 0, framework::CRect{100, 80, 400, 280}, nullptr, 0));
    m_app.m_pMainWnd = &m_player;
    organizer::InstallOrganizerPages();
  }
  void TearDown() override {
    if (m_sheet) m_sheet->DestroyWindow();
    m_sheet.reset();
    m_app.m_pMainWnd = nullptr;
    SetOrganizerPageMaker(nullptr);
    unsetenv("TAVORO_TEST_ANSWERS");
    framework::TestAnswers::Reset();
  }

  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  // A copy of the test WAV in the folder under name; its path.
  std::string Wav(const std::string& name) {
    const std::string path = m_folder.Path() + name;
    std::filesystem::copy_file(tavoro_test_data("wav/sine_s16_mono_11025.wav"), path);
    return path;
  }
  // The answers the next dialogs and message boxes take (framework/test_answers.h).
  void Answer(const std::string& script) {
    const std::string path = m_folder.Path() + "answers";
    std::ofstream(path) << script;
    setenv("TAVORO_TEST_ANSWERS", path.c_str(), 1);
    framework::TestAnswers::Reset();
  }
  // The organizer over SongLists(), its pool and lists read; no window yet.
  void MakeSheet() {
    m_sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
    m_sheet->LoadTrackPool();
    m_sheet->LoadTrackLists();
  }

  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  testsupport::RegistrySandbox m_registry;
  testsupport::TempFolder m_folder;
  framework::CWinApp m_app{"Tavoro MusicPlayer"};
  MainWindow m_player;
  std::unique_ptr<COrganizerSheet> m_sheet;
};

}  // namespace organizertest
