#pragma once
// The player in the test's process with the Preferences sheet made over its settings, modeless
// so that a test can work its pages' controls before it presses OK. Values are stored as an
// earlier run would have left them and read back from the store's files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/preferences/preferences_sheet.h"
#include "engine/media_node.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "framework/control.h"
#include "framework/message_box.h"
#include "platform/window_messages.h"
#include "tests/app/player_fixture.h"

namespace preferencestest {

class PreferencesTest : public apptest::InProcessPlayer {
 protected:
  void TearDown() override {
    m_sheet.reset();
    apptest::InProcessPlayer::TearDown();
  }

  CPlayerSettings& Settings() { return *m_app->GetSettings(); }
  CAppProfile& Profile() { return CAppProfile::Program(); }

  // Stores the values as an earlier run would have, and loads the settings from them.
  void Store(const std::vector<std::pair<const char*, int>>& numbers, const std::vector<std::pair<const char*, std::string>>& texts = {}) {
    for (const auto& [entry, value] : numbers) Profile().WriteProfileIntFlush(kSettingsSection, entry, value, true);
    for (const auto& [entry, value] : texts) Profile().WriteProfileStringFlush(kSettingsSection, entry, value.c_str(), true);
    Settings().Load();
  }
  // What a new process reads from the store's files.
  int StoredInt(const char* entry) {
    m_sandbox.Reload();
    return Profile().GetProfileInt(kSettingsSection, entry, kMissing);
  }
  std::string StoredText(const char* entry) {
    m_sandbox.Reload();
    return Profile().GetProfileString(kSettingsSection, entry, "(missing)");
  }

  void Open(int startPage) {
    m_sheet = std::make_unique<app::CPreferencesSheet>(&Settings(), startPage, m_app->m_pMainWnd);
    ASSERT_TRUE(m_sheet->Create(m_app->m_pMainWnd));
  }
  void Show(int page) { ASSERT_TRUE(m_sheet->SetActivePage(page)); }
  framework::CControl* Field(unsigned id) {
    framework::CPropertyPage* page = m_sheet->GetActivePage();
    framework::CControl* control = page ? page->GetControl(id) : nullptr;
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
  }
  // Presses OK; true when the sheet ended. The questions asked meanwhile, as "KEY ANSWER".
  bool PressOk(std::vector<std::string>* asked = nullptr) {
    testing::internal::CaptureStderr();
    m_sheet->SendMessage(platform::WM_COMMAND, framework::IDOK, 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    if (asked) {
      asked->clear();
      size_t at = 0;
      for (size_t end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1)
        if (errors.compare(at, 7, "answer ") == 0) asked->push_back(errors.substr(at + 7, end - at - 7));
    }
    return m_sheet->GetSafeHwnd() == nullptr;
  }
  // OK, and what the application does after it.
  bool PressOkAndApply(std::vector<std::string>* asked = nullptr) {
    if (!PressOk(asked)) return false;
    m_app->ApplyEditedSettings();
    return true;
  }

  static constexpr int kMissing = -12345;
  std::unique_ptr<app::CPreferencesSheet> m_sheet;
};

// The keys of the questions asked, without their answers.
inline std::vector<std::string> Keys(const std::vector<std::string>& asked) {
  std::vector<std::string> keys;
  for (const std::string& line : asked) keys.push_back(line.substr(0, line.find(' ')));
  return keys;
}

}  // namespace preferencestest
