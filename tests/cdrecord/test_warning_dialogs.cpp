// The two warnings before a recording, run by the player's user interface as windows of their
// templates and answered from a headless script: each click of "Don't show this warning again."
// flips the value it is bound to, whichever button closes the dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cdrecord/recorder_ui.h"
#include "cdrecord/recording_warnings.h"
#include "foundation/app_profile.h"
#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "support/registry_sandbox.h"

namespace {

class WarningDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TAVORO_TEST_ANSWERS", (m_folder.Path() + "answers").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    framework::TestAnswers::Reset();
  }
  void Answers(const std::string& text) {
    std::ofstream(m_folder.Path() + "answers") << text;
    framework::TestAnswers::Reset();
  }
  testsupport::TempFolder m_folder;
};

TEST_F(WarningDialogTest, TheBoxFlipsTheValueAtEachClickWhicheverButtonCloses) {
  struct Case {
    const char* name;
    unsigned templateId;
    const char* entry;
    std::string answer;
    int button;
    int stored;
  };
  const Case cases[] = {
      {"ticked, then Cancel", 488, "CDR_SHOW_WARNING", "1114 2", framework::IDCANCEL, 0},
      {"ticked and unticked, then OK", 488, "CDR_SHOW_WARNING", "1114 1114 1", framework::IDOK, 1},
      {"Auto Insert ticked, then Yes", 491, "CDR_SHOW_AUTOINSERT_WARNING", "1114 1", framework::IDOK, 0},
      {"Auto Insert untouched, then No", 491, "CDR_SHOW_AUTOINSERT_WARNING", "2", framework::IDCANCEL, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A store of its own: the value starts unset.
    testsupport::RegistrySandbox registry;
    Answers("dlg:" + std::to_string(c.templateId) + " " + c.answer + "\n");
    cdrecord::CRecordWarningDlg record;
    cdrecord::CAutoInsertWarningDlg autoInsert;
    cdrecord::CRecordingWarning& warning = c.templateId == 488 ? static_cast<cdrecord::CRecordingWarning&>(record) : autoInsert;
    ASSERT_TRUE(warning.ShouldShow());
    testing::internal::CaptureStderr();
    EXPECT_EQ(warning.DoModal(), c.button);
    const std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find("answer dlg:" + std::to_string(c.templateId) + " " + std::to_string(c.button)), std::string::npos) << asked;
    registry.Reload();
    EXPECT_EQ(CAppProfile::Program().GetProfileInt("Settings", c.entry, -1), c.stored);
    EXPECT_EQ(warning.ShouldShow(), c.stored != 0);
  }
}

}  // namespace
