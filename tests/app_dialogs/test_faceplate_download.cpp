// "Downloading Faceplate" against the loopback file server (tests/support/http_file_server.py):
// the bar and the status text as each report arrives, the file that is or is not there at the
// end, and a stalled transfer that Cancel ends at once while the rest of the program runs on.
// The served faceplates (tests/data/faceplates) are 4500 and 1050 bytes long.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/faceplate_download_dlg.h"
#include "app/dialogs/faceplate_prompt_dlg.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "framework/test_answers.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "platform/window_messages.h"
#include "resources/player_dialog_ids.h"
#include "support/file_bytes.h"
#include "support/http_file_server.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

// Reads one of the served faceplates from the test data's faceplates folder, so a saved file can
// be compared byte for byte with what the server sent.
std::string FpdFixture(const std::string& name) { return testsupport::ReadFileText(std::string(TAVORO_TEST_DATA) + "/faceplates/" + name); }

// What the dialog showed after each report: the bar's range and position and the status text.
struct FpdShown {
  // done is the byte count the report carried; upper and pos are the bar's upper bound and
  // position, and status the status text, all read after the base class handled that report.
  int64_t done = 0;
  int upper = 0;
  int pos = 0;
  std::string status;
};

// Records the dialog's controls after every progress report; afterReport lets a test act while the
// transfer is still under way, from inside the report.
class WatchedDownloadDlg : public app::CFaceplateDownloadDlg {
 public:
  std::vector<FpdShown> shown;
  std::function<void(WatchedDownloadDlg&)> afterReport;

 protected:
  void ShowProgress(int64_t done, int64_t total) override {
    // The base class runs first, so the bar and the status text read below are the ones this very
    // report set.
    CFaceplateDownloadDlg::ShowProgress(done, total);
    framework::CProgressCtrl bar(GetDlgItem(IDC_FACEPLATE_PROGRESS));
    int lower = 0, upper = 0;
    bar.GetRange(lower, upper);
    // The bar's lower bound must stay 0 in every report; only the upper bound depends on the file.
    EXPECT_EQ(lower, 0);
    shown.push_back({done, upper, bar.GetPos(), GetDlgItemText(IDC_FACEPLATE_STATUS)});
    // Called after the push, so a handler sees this report as shown.back().
    if (afterReport) afterReport(*this);
  }
};

// Counts its timer's ticks while a dialog runs, as the player's clock does.
class FpdTickingWindow : public framework::CWnd {
 public:
  // ticks counts every WM_TIMER; onTick runs after the count, so a handler already sees the
  // current tick in ticks.
  int ticks = 0;
  std::function<void()> onTick;

 protected:
  platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    // Timer messages are counted and swallowed here; all other messages go on to the base window
    // procedure.
    if (message == platform::WM_TIMER) {
      ++ticks;
      if (onTick) onTick();
      return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
  }
};

class FaceplateDownloadDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One server for the whole suite; an empty base means it never started, and no test could
    // reach it.
    s_base = testsupport::SharedHttpFileServerBase();
    ASSERT_FALSE(s_base.empty()) << "the test server did not start";
  }

  void SetUp() override {
    // The FacePlates folder is not created here: the first test leaves its making to the dialog,
    // while the failure test creates it itself.
    m_folder = m_temp.Path() + "FacePlates/";
    // Each test begins with an empty answers file, so no scripted answer from an earlier test is
    // left waiting.
    Answers("");
  }
  void TearDown() override {
    // The variable is removed and TestAnswers reset, so later suites read no answers from this
    // fixture.
    unsetenv("TAVORO_TEST_ANSWERS");
    framework::TestAnswers::Reset();
  }

  // Writes the lines to a file in the temp folder, points TAVORO_TEST_ANSWERS at it and resets
  // TestAnswers so it reads the new file instead of what it held before.
  void Answers(const std::string& lines) {
    std::ofstream(m_temp.Path() + "answers") << lines;
    setenv("TAVORO_TEST_ANSWERS", (m_temp.Path() + "answers").c_str(), 1);
    framework::TestAnswers::Reset();
  }

  // The request lines the server has seen so far.
  static std::string Requests() { return testsupport::HttpFileServerRequests(s_base); }

  static inline std::string s_base;
  testsupport::RegistrySandbox m_sandbox;
  testsupport::TempFolder m_temp;
  std::string m_folder;
};

TEST_F(FaceplateDownloadDlgTest, AWholeFaceplateEndsTheDialogOnceItIsInPlace) {
  const struct {
    const char* how;
    const char* fixture;
    int upper;
  } cases[] = {
      {"stepped", "Stepped.fpt", 45},  // in pieces: 0, 2000, 4000, 4500
      {"whole", "Whole.fpt", 10},      // in one write
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // A name of its own for each case, so both files remain in the folder and the count at the end
    // finds two.
    const std::string name = std::string("Got-") + c.how;
    WatchedDownloadDlg dialog;
    // The route ends in "?" because the dialog adds the encoded name as the query, as the name
    // test below shows.
    dialog.SetParams(s_base + "faceplate/" + c.how + "?", m_folder, name);
    ASSERT_EQ(dialog.DoModal(), framework::IDOK);
    EXPECT_EQ(testsupport::ReadFileText(m_folder + name + ".fpt"), FpdFixture(c.fixture));
    ASSERT_GE(dialog.shown.size(), 2u);
    EXPECT_EQ(dialog.shown.front().done, 0);
    // The bar counts whole hundreds of bytes: 4500 bytes give an upper bound of 45, 1050 bytes
    // give 10, and the last report leaves the bar at that bound.
    EXPECT_EQ(dialog.shown.front().upper, c.upper);
    const FpdShown& last = dialog.shown.back();
    EXPECT_EQ(last.pos, c.upper);
    const std::string length = std::to_string(FpdFixture(c.fixture).size());
    // The exact total, not one rounded down to hundreds.
    EXPECT_EQ(last.status, "Received " + length + " of " + length + " total bytes");
  }
  // Exactly the two saved faceplates: a temporary file from either download would make the count
  // larger.
  EXPECT_EQ(platform::ListFolder(m_folder).size(), 2u) << "no temporary file is left";
}

TEST_F(FaceplateDownloadDlgTest, AFailedDownloadSays1390AndKeepsTheFileThatWasThere) {
  const char* const routes[] = {"faceplate/nolength?", "missing/x?", "faceplate/cut?", "faceplate/halved?", "faceplate/junk?", "faceplate/huge?"};
  ASSERT_TRUE(platform::CreateFolderTree(m_folder));
  const std::string older = FpdFixture("Whole.fpt");
  for (const char* route : routes) {
    SCOPED_TRACE(route);
    // Each failing route runs twice: with no file of that name yet, and with an Older.fpt already
    // in place that must come through unchanged.
    for (const bool hadOne : {false, true}) {
      const std::string name = hadOne ? "Older" : "New";
      if (hadOne) std::ofstream(m_folder + "Older.fpt", std::ios::binary) << older;
      // The message box is answered from the script; the captured standard error must show that
      // box 1390 was asked.
      Answers("box:1390 1\n");
      testing::internal::CaptureStderr();
      WatchedDownloadDlg dialog;
      dialog.SetParams(s_base + route, m_folder, name);
      // A failed download ends with 0, neither IDOK nor IDCANCEL.
      EXPECT_EQ(dialog.DoModal(), 0);
      const std::string told = testing::internal::GetCapturedStderr();
      EXPECT_NE(told.find("answer box:1390 1"), std::string::npos) << told;
      EXPECT_EQ(platform::FileExists(m_folder + "New.fpt"), false);
      if (hadOne) {
        EXPECT_EQ(testsupport::ReadFileText(m_folder + "Older.fpt"), older);
      }
      EXPECT_EQ(platform::ListFolder(m_folder).size(), hadOne ? 1u : 0u) << "no temporary file is left";
      // Removed so that the next route starts from an empty folder.
      platform::DeleteFile(m_folder + "Older.fpt");
    }
  }
}

TEST_F(FaceplateDownloadDlgTest, TheNameIsEncodedInTheQueryAndKeptWholeAsTheFileName) {
  WatchedDownloadDlg dialog;
  dialog.SetParams(s_base + "faceplate/whole?", m_folder, "a b&c");
  ASSERT_EQ(dialog.DoModal(), framework::IDOK);
  // The space becomes %20 and the ampersand %26 in the query, while the saved file keeps the name
  // as given.
  EXPECT_NE(Requests().find("GET /faceplate/whole?a%20b%26c HTTP/1.0\n"), std::string::npos) << Requests();
  EXPECT_EQ(testsupport::ReadFileText(m_folder + "a b&c.fpt"), FpdFixture("Whole.fpt"));
}

// The transfer stalls half-way; the program's own timers go on meanwhile, and Cancel, pressed
// from one of them, ends the dialog and the transfer at once without leaving a file.
TEST_F(FaceplateDownloadDlgTest, CancelEndsAStalledTransferAtOnceAndLeavesNoFile) {
  // A window of the test whose timer keeps firing while DoModal runs its own loop, as the player's
  // clock does.
  FpdTickingWindow clock;
  ASSERT_TRUE(clock.Create("clock", 0, framework::CRect{0, 0, 10, 10}, nullptr, 0));
  WatchedDownloadDlg dialog;
  dialog.SetParams(s_base + "faceplate/stall?", m_folder, "Stalled");
  int ticksAtHalf = -1;
  // Notes the tick count at the first report of 2000 bytes or more; later reports leave it alone
  // because ticksAtHalf is then no longer negative.
  dialog.afterReport = [&](WatchedDownloadDlg& shown) {
    if (shown.shown.back().done >= 2000 && ticksAtHalf < 0) ticksAtHalf = clock.ticks;
  };
  std::chrono::steady_clock::time_point pressed;
  clock.onTick = [&] {
    // Three ticks after half the file arrived, the transfer still stalls.
    if (ticksAtHalf >= 0 && clock.ticks == ticksAtHalf + 3) {
      pressed = std::chrono::steady_clock::now();
      // Sent from within the timer handler, which itself runs inside the dialog's modal loop while
      // the transfer stalls.
      dialog.SendMessage(platform::WM_COMMAND, framework::IDCANCEL, 0);
    }
  };
  // With ticks every 20 ms, Cancel comes about 60 ms after the half-way report.
  clock.SetTimer(1, 20);
  EXPECT_EQ(dialog.DoModal(), framework::IDCANCEL);
  // The time from the Cancel to DoModal's return; under a second shows that the stalled transfer
  // did not hold the dialog back.
  const auto took = std::chrono::steady_clock::now() - pressed;
  clock.KillTimer(1);
  EXPECT_LT(took, std::chrono::seconds(1));
  // No report came after the stall began: the last one is at exactly 2000 bytes.
  EXPECT_EQ(dialog.shown.back().done, 2000);
  EXPECT_TRUE(platform::ListFolder(m_folder).empty()) << "neither the file nor a temporary one";
  clock.DestroyWindow();
}

TEST_F(FaceplateDownloadDlgTest, AScriptedCancelStopsAtTheFirstReport) {
  // Dialog 536 is answered with 2, so it ends at the first report; exactly one report is recorded
  // and no file is saved.
  Answers("dlg:536 2\n");
  WatchedDownloadDlg dialog;
  dialog.SetParams(s_base + "faceplate/stepped?", m_folder, "Scripted");
  EXPECT_EQ(dialog.DoModal(), framework::IDCANCEL);
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_FALSE(platform::FileExists(m_folder + "Scripted.fpt"));
}

TEST_F(FaceplateDownloadDlgTest, AFolderThatCannotBeMadeSays1394) {
  // A plain file named blocker, so no folder can be made beneath it.
  const std::string blocker = m_temp.Path() + "blocker";
  std::ofstream(blocker) << "x";
  // Two box answers are scripted, but only the 1394 box is checked; the dialog must end with 0
  // before any report.
  Answers("box:1394 1\nbox:1390 1\n");
  testing::internal::CaptureStderr();
  WatchedDownloadDlg dialog;
  dialog.SetParams(s_base + "faceplate/whole?", blocker + "/FacePlates/", "Any");
  EXPECT_EQ(dialog.DoModal(), 0);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("answer box:1394 1"), std::string::npos) << told;
  EXPECT_TRUE(dialog.shown.empty());
}

// Ticking "Disable" writes 0 at once, whichever button ends the question.
TEST_F(FaceplateDownloadDlgTest, ThePromptsDisableBoxStoresZeroWithYesAndWithNo) {
  const struct {
    const char* answer;
    int result;
    int stored;
  } cases[] = {
      {"1", framework::IDOK, 1},
      {"2", framework::IDCANCEL, 1},
      {"1178 1", framework::IDOK, 0},
      {"1178 2", framework::IDCANCEL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts with 1 stored, so a 0 afterwards can only come from this run of the prompt.
    CAppProfile::Program().WriteProfileInt(kSettingsSection, kPromptFaceplateDownload, 1);
    Answers(std::string("dlg:537 ") + c.answer + "\n");
    app::CFaceplatePromptDlg prompt;
    EXPECT_EQ(prompt.DoModal(), c.result);
    // DownloadingDisabled is true exactly when 0 was stored, whichever button ended the prompt.
    EXPECT_EQ(prompt.DownloadingDisabled(), c.stored == 0);
    EXPECT_EQ(CAppProfile::Program().GetProfileInt(kSettingsSection, kPromptFaceplateDownload, 1), c.stored);
  }
}

}  // namespace
