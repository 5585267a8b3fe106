// The recording progress dialog on its own window (offscreen), over a recorder whose progress a
// test sets: the texts of each phase, the progress timer that ends the conversion at 100 %, the
// blinking "Simulated" followed tick by tick, Cancel that leaves the dialog open, and the bar
// moved by the device library's progress-bar messages.
#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "cdrdevice/caller_windows.h"
#include "cdrecord/demo_cd_recorder.h"
#include "cdrecord/record_progress_dlg.h"
#include "cdrecord/recorder_ui_double.h"
#include "framework/dialog.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_ids.h"
#include "support/registry_sandbox.h"

namespace {

using cdrecord::CRecordProgressDlg;

class QtForProgress : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "cdrecord_dialog_tests";
    static char* argv[] = {name, nullptr};
    m_application = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete m_application;
    m_application = nullptr;
  }

 private:
  QApplication* m_application = nullptr;
};
const auto* const kProgressQt = ::testing::AddGlobalTestEnvironment(new QtForProgress());

// A recorder whose progress the test sets; it counts what the dialog asks of it.
class WatchedRecorder : public cdrecord::CDemoCDRecorder {
 public:
  WatchedRecorder() : CDemoCDRecorder(nullptr) {}
  int GetProgressPercent() override { return percent.load(); }
  int AbortConversion() override { return ++aborts; }
  void StopConversion(int) override { ++stops; }
  CRecordProgressDlg& Dialog() { return ProgressDialog(); }

  std::atomic<int> percent{0};
  int aborts = 0;
  int stops = 0;
};

// Messages of the dialog's timers are the events the tests wait on, never time alone.
class RecordProgressTest : public ::testing::Test {
 protected:
  // Delivers messages until done holds; false when it does not within the bound.
  bool PumpUntil(const std::function<bool()>& done, int64_t boundMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform::WaitMessage(20);
      platform::PumpWaitingMessages();
    }
    return true;
  }
  // The texts static 1093 shows, one per change, until count have been seen.
  std::vector<std::string> BlinkTexts(CRecordProgressDlg& dialog, size_t count) {
    std::vector<std::string> seen{dialog.BlinkText()};
    while (seen.size() < count && PumpUntil([&] { return dialog.BlinkText() != seen.back(); })) seen.push_back(dialog.BlinkText());
    return seen;
  }

  testsupport::RegistrySandbox m_registry;
  cdrtest::RecorderUiDouble m_ui;
  WatchedRecorder m_recorder;
};

TEST_F(RecordProgressTest, TheConversionShowsItsTextsAndEndsAtOneHundredPercent) {
  CRecordProgressDlg& dialog = m_recorder.Dialog();
  ASSERT_NE(dialog.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(dialog.IsVisible());
  dialog.SetSongName("Blue Line");
  dialog.StartConvert();
  dialog.Show();
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_EQ(dialog.Caption(), "Writing to Disc");
  EXPECT_EQ(dialog.SongText(), "Song: \"Blue Line\"");
  EXPECT_EQ(dialog.Activity(), "Converting song to CD image file.");
  EXPECT_EQ(dialog.Position(), 0);

  m_recorder.percent = 50;
  ASSERT_TRUE(PumpUntil([&] { return dialog.Position() == 50; }));
  EXPECT_FALSE(dialog.IsFinished());
  EXPECT_EQ(m_recorder.stops, 0);
  m_recorder.percent = 100;
  ASSERT_TRUE(PumpUntil([&] { return dialog.IsFinished(); }));
  EXPECT_EQ(dialog.Position(), 100);
  EXPECT_EQ(m_recorder.stops, 1);
  EXPECT_FALSE(dialog.IsTimerRunning(CRecordProgressDlg::kProgressTimer));
  // A conversion never blinks.
  EXPECT_EQ(dialog.BlinkText(), "");
  dialog.Hide();
  EXPECT_FALSE(dialog.IsVisible());
}

TEST_F(RecordProgressTest, SimulatedWritingAndTheSpeedTestBlinkAndARealWriteDoesNot) {
  struct Case {
    const char* name;
    std::function<void(CRecordProgressDlg&)> start;
    bool blinks;
    std::string caption;
    std::string activity;
  };
  const std::vector<Case> cases{
      {"a simulated write", [](CRecordProgressDlg& d) { d.StartWrite(true); }, true, "", "Writing song to disc."},
      {"a real write", [](CRecordProgressDlg& d) { d.StartWrite(false); }, false, "", "Writing song to disc."},
      {"the speed test", [](CRecordProgressDlg& d) { d.StartSpeedTest(4); }, true, "Testing 4X Disc Write", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordProgressDlg& dialog = m_recorder.Dialog();
    dialog.SetWindowText("");
    c.start(dialog);
    dialog.Show();
    EXPECT_EQ(dialog.Caption(), c.caption);
    EXPECT_EQ(dialog.Activity(), c.activity);
    EXPECT_EQ(dialog.IsTimerRunning(CRecordProgressDlg::kBlinkTimer), c.blinks);
    if (c.blinks) {
      // On first, then off, then on again: one change at each tick of timer 2.
      EXPECT_EQ(BlinkTexts(dialog, 4), (std::vector<std::string>{"", "Simulated", "", "Simulated"}));
    } else {
      // The progress timer ticks while nothing blinks.
      m_recorder.percent = 30;
      ASSERT_TRUE(PumpUntil([&] { return dialog.Position() == 30; }));
      EXPECT_EQ(dialog.BlinkText(), "");
    }
    // Hiding stops the blink and empties its static.
    dialog.Hide();
    EXPECT_FALSE(dialog.IsTimerRunning(CRecordProgressDlg::kBlinkTimer));
    EXPECT_EQ(dialog.BlinkText(), "");
    m_recorder.percent = 100;
    PumpUntil([&] { return dialog.IsFinished() || !dialog.IsTimerRunning(CRecordProgressDlg::kProgressTimer); });
    m_recorder.percent = 0;
  }
}

TEST_F(RecordProgressTest, CancelStopsTheTimersAndAbortsButLeavesTheDialogOpen) {
  CRecordProgressDlg& dialog = m_recorder.Dialog();
  dialog.StartWrite(true);
  dialog.Show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.BlinkText() == "Simulated"; }));
  // Escape and the Cancel button both send IDCANCEL.
  dialog.SendMessage(platform::WM_COMMAND, framework::IDCANCEL, 0);
  EXPECT_TRUE(m_recorder.IsCancelled());
  EXPECT_EQ(m_recorder.aborts, 1);
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_FALSE(dialog.IsTimerRunning(CRecordProgressDlg::kProgressTimer));
  EXPECT_FALSE(dialog.IsTimerRunning(CRecordProgressDlg::kBlinkTimer));
  // No message was shown.
  EXPECT_TRUE(m_ui.asked.empty());
  dialog.Hide();
}

TEST_F(RecordProgressTest, TheDeviceLibraryMovesTheBarThroughItsMessages) {
  CRecordProgressDlg& dialog = m_recorder.Dialog();
  dialog.StartSpeedTest(2);
  dialog.Show();
  // The messages the device library sends the bar it was given; eight passes: range 0..8 in PBM_SETRANGE's high word.
  platform::SendMessage(dialog.ProgressBar(), dravik::kPbmSetRange, 0, static_cast<platform::LPARAM>(8) << 16);
  for (int pass : {1, 4, 8}) {
    SCOPED_TRACE(pass);
    platform::SendMessage(dialog.ProgressBar(), dravik::kPbmSetPos, static_cast<platform::WPARAM>(pass), 0);
    EXPECT_EQ(dialog.Position(), pass);
  }
  // Beyond the range the bar stays full.
  platform::SendMessage(dialog.ProgressBar(), dravik::kPbmSetPos, 12, 0);
  EXPECT_EQ(dialog.Position(), 8);
  dialog.Hide();
}

}  // namespace
