// The write-speed test that Record runs on a recorder whose speed was never tested, in the real
// player under Xvfb over a simulated HP 8100 writing in real time: its window reaches the screen
// with its progress bar drawn again as the test goes, and a click on its Cancel (real input,
// through the display server) ends the test early. A player told to end during the test cancels
// it first, and one told to end while the drive is set back after the test waits for that; either
// ends cleanly.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/record_progress_dlg.h"
#include "framework/message_box.h"
#include "support/files_appearing.h"
#include "tests/record_tracks_screen/screen_session.h"

namespace {

using framework::CPoint;
using framework::CRect;
using recordscreen::ScreenSession;

// The test's window, whatever speed it tests.
constexpr char kTestWindowPattern[] = "^Testing [0-9]+X Disc Write$";
// What the new recorder's notice (message 1064) is answered.
constexpr char kNewRecorderAnswer[] = "box:1064 1";
// START STOP UNIT ejecting the disc, and SET CD SPEED, as the simulated drive logs them.
constexpr char kEject[] = "cdb 1b 00 00 00 02 00";
constexpr char kSetSpeed[] = "cdb bb ";
// The test writes one minute of audio in chunks of 25 blocks: 180 writes when nobody stops it,
// the bar's range.
constexpr int kFullTestWrites = 180;

// The progress dialog's bar and Cancel button relative to its window's top-left corner, as this
// process lays the template out.
struct ProgressPlaces {
  CRect bar, cancel;
};

ProgressPlaces MeasureProgressDialog() {
  ProgressPlaces places;
  cdrecord::CRecordProgressDlg dialog(nullptr, nullptr);
  if (!dialog.CreateModeless()) return places;
  dialog.Show();
  CRect window;
  dialog.GetWindowRect(window);
  auto place = [&](unsigned id) {
    CRect shown;
    dialog.GetDlgItem(id)->GetWindowRect(shown);
    return CRect{shown.left - window.left, shown.top - window.top, shown.right - window.left, shown.bottom - window.top};
  };
  places.bar = place(IDC_CDR_PROGRESS_BAR);
  places.cancel = place(framework::IDCANCEL);
  dialog.Hide();
  return places;
}

int LinesContaining(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

// One session up to a running speed test: a track queued on the simulated HP 8100 (blank disc,
// real time), Record pressed, the new recorder's notice answered and the test's window shown.
class SpeedTestScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_session.Display().empty()) << "Xvfb is installed by scripts/setup";
    const std::string track = m_session.Track("tune", 2 * 176400, 90);
    ASSERT_TRUE(m_session.WriteCatalogue({track}, {}));
    const recordscreen::PageGeometry geometry = recordscreen::MeasurePage(m_session.File("measure/"));
    ASSERT_GT(geometry.rowHeight, 0);
    m_places = MeasureProgressDialog();
    ASSERT_GT(m_places.bar.Width(), 0);
    // No speed of the drive counts as tested: Record tests the highest first.
    cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 0);
    std::ofstream(m_session.File("disc/medium")) << "disc cdr\ntime-scale 1\n" << ExtraMedium();
    m_session.Answers(std::string(kNewRecorderAnswer) + "\n");
    const std::string tone = m_session.Tone();
    ASSERT_TRUE(m_session.StartPlaying(tone, "HP8100@0.1:" + m_session.File("disc"))) << testing::PrintToString(m_session.seen);
    ASSERT_TRUE(m_session.OpenRecordTracks(recordscreen::kHpDrive, 3));
    m_session.ExpandAllTracks(geometry);
    ASSERT_EQ(geometry.trackItems.size(), 3u) << "All Tracks, the track and the tone";
    const std::string tune = recordscreen::ItemKey(geometry, "All Tracks/", "tune");
    ASSERT_FALSE(tune.empty());
    const CRect trackLabel = geometry.trackItems.at(tune);
    m_session.Drag(IDC_RECORD_TRACK_TREE, ScreenSession::LabelPoint(trackLabel), IDC_RECORD_DEVICE_TREE,
                   ScreenSession::RowPoint(geometry, 0, false));
    ASSERT_EQ(m_session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "1");

    m_press = m_session.Press(IDC_RECORD_RECORD);
    ASSERT_TRUE(m_session.WaitForLine(std::string("answer ") + kNewRecorderAnswer)) << testing::PrintToString(m_session.seen);
    // Shown as a person sees it: mapped on the display, which only the player's own handling of
    // the window system's news does.
    const std::vector<std::string> found = m_session.ShownWindow(kTestWindowPattern);
    ASSERT_FALSE(found.empty()) << "the test's window never reached the screen";
    m_window = found.front();
    const std::vector<std::string> name = recordscreen::ToolOutput(m_session.Display(), "xdotool", {"getwindowname", m_window});
    ASSERT_FALSE(name.empty());
    m_title = name.front();
    m_corner = m_session.ScreenCorner(m_window);
  }

  // More lines for the drive's medium file.
  virtual std::string ExtraMedium() const { return {}; }

  int BarPosition() { return std::atoi(m_session.Winsend({m_title + "/" + std::to_string(IDC_CDR_PROGRESS_BAR), "PBM_GETPOS"}).c_str()); }
  // Asks for the bar's position until it reaches at least position, for at most 30 s (a fast
  // machine asks many times while the simulated drive writes); the last answer.
  int BarPositionReaching(int position) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int now = BarPosition();
    while (now < position && std::chrono::steady_clock::now() < deadline) now = BarPosition();
    return now;
  }
  // The screen while the bar is at a position between the two that the player answered around
  // the capture, taken again (for at most 30 s) until the bar drawn on it has caught up with the
  // position asked before it, but for one write: a busy display draws a few writes late.
  struct Shot {
    QImage screen;
    int before = 0, after = 0;
  };
  Shot Capture() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const double pixelsPerWrite = static_cast<double>(m_places.bar.Width()) / kFullTestWrites;
    Shot shot;
    do {
      shot.before = BarPosition();
      shot.screen = m_session.Capture();
      shot.after = BarPosition();
    } while (!shot.screen.isNull() && DrawnBarWidth(shot.screen) < static_cast<int>(pixelsPerWrite * (shot.before - 1)) - 3 &&
             std::chrono::steady_clock::now() < deadline);
    return shot;
  }
  // The pixels of the bar's middle row, from its left, that are not its empty trough (the colour
  // just inside its right end while the test is under way).
  int DrawnBarWidth(const QImage& screen) const {
    const CRect& bar = m_places.bar;
    const int row = m_corner.y + bar.top + bar.Height() / 2;
    const framework::COLORREF trough = screentest::PixelAt(screen, m_corner.x + bar.right - 3, row);
    int drawn = 0;
    for (int x = bar.left; x < bar.right - 3; ++x) drawn += screentest::PixelAt(screen, m_corner.x + x, row) != trough;
    return drawn;
  }
  // A click at the middle of the Cancel button, through the display server as a person clicks.
  void ClickCancel() {
    const CRect& cancel = m_places.cancel;
    const CPoint click{m_corner.x + (cancel.left + cancel.right) / 2, m_corner.y + (cancel.top + cancel.bottom) / 2};
    recordscreen::ToolOutput(m_session.Display(), "xdotool",
                             {"mousemove", "--sync", std::to_string(click.x), std::to_string(click.y), "click", "1"});
  }
  std::string Log() const { return m_session.File("disc/commands.log"); }
  int WritesSent() const { return LinesContaining(Log(), "cdb 2a "); }
  // Whether the player was told to end and ended cleanly, and Record's press with it.
  bool EndPlayer(int signal = 0) {
    const bool clean = m_session.ClosePlayer(signal);
    m_press->ReadAllLines(60000);
    m_press->Wait();
    return clean;
  }

  ScreenSession m_session;
  ProgressPlaces m_places;
  std::unique_ptr<testsupport::ChildProcess> m_press;
  std::string m_window, m_title;
  CPoint m_corner;
};

TEST_F(SpeedTestScreen, TheWindowIsDrawnAsTheTestGoesAndACancelClickEndsTheTest) {
  BarPositionReaching(2);
  const Shot first = Capture();
  const Shot second = [&] {
    BarPositionReaching(first.after + 12);
    return Capture();
  }();
  ASSERT_FALSE(first.screen.isNull());
  ASSERT_FALSE(second.screen.isNull());
  ASSERT_GE(second.before, first.after + 12) << "the test did not go on";

  // The bar on the screen grew by as much as the test moved it: along its middle row, the pixels
  // that changed between the two captures span the positions in between. (A screen drawn up to
  // the moment of the capture; it may lag one write and 3 pixels behind the position asked just
  // before, as Capture takes it. The bar's end line, drawn a few pixels on, changes as well.)
  const CRect bar = m_places.bar;
  const int row = m_corner.y + bar.top + bar.Height() / 2;
  int changed = 0;
  for (int x = bar.left; x < bar.right; ++x)
    changed += screentest::PixelAt(first.screen, m_corner.x + x, row) != screentest::PixelAt(second.screen, m_corner.x + x, row);
  const double pixelsPerWrite = static_cast<double>(bar.Width()) / kFullTestWrites;
  EXPECT_GE(changed, static_cast<int>(pixelsPerWrite * (second.before - 1 - first.after)) - 3);
  EXPECT_LE(changed, static_cast<int>(pixelsPerWrite * (second.after - (first.before - 1))) + 3 + 3)
      << "drawn " << DrawnBarWidth(first.screen) << " then " << DrawnBarWidth(second.screen);

  // The Cancel button is drawn: its frame and its text differ from the dialog's face, which
  // surrounds it.
  const CRect cancel = m_places.cancel;
  const framework::COLORREF face = screentest::PixelAt(second.screen, m_corner.x + cancel.left - 3, m_corner.y + cancel.top - 3);
  for (const CPoint around : {CPoint{cancel.left - 3, cancel.bottom + 2}, CPoint{cancel.right + 2, cancel.top - 3}})
    EXPECT_EQ(screentest::PixelAt(second.screen, m_corner.x + around.x, m_corner.y + around.y), face);
  int inked = 0;
  for (int y = cancel.top; y < cancel.bottom; ++y)
    for (int x = cancel.left; x < cancel.right; ++x) inked += screentest::PixelAt(second.screen, m_corner.x + x, m_corner.y + y) != face;
  EXPECT_GT(inked, 40);

  // A click on Cancel, through the display server as a person clicks, ends the test: the disc is
  // ejected after the write under way, and the rest of the writes are never sent.
  ClickCancel();
  ASSERT_TRUE(testsupport::WaitForFileText(Log(), [](const std::string& log) { return log.find(kEject) != std::string::npos; }, 60000))
      << "the disc was not ejected";
  EXPECT_LT(WritesSent(), kFullTestWrites);
  EXPECT_TRUE(EndPlayer()) << testing::PrintToString(m_session.seen);
  // Cancelled, the test neither passed nor failed: no word of either (messages 1060 and 1069).
  EXPECT_TRUE(m_session.SeenStartingWith("answer box:1060").empty());
  EXPECT_TRUE(m_session.SeenStartingWith("answer box:1069").empty());
}

TEST_F(SpeedTestScreen, APlayerToldToEndDuringTheTestCancelsItFirstAndEndsCleanly) {
  BarPositionReaching(2);
  // As a second start with "exitPlayer" does; the close comes while the test holds the player's
  // thread in the drive's waits, and waits for the test to let go of what it uses.
  EXPECT_TRUE(EndPlayer()) << testing::PrintToString(m_session.seen);
  EXPECT_LT(WritesSent(), kFullTestWrites);
  EXPECT_EQ(LinesContaining(Log(), kEject), 1);
  EXPECT_TRUE(m_session.SeenStartingWith("answer box:1060").empty());
}

// A logout (SIGTERM) during the test ends the player as "exitPlayer" does: the test is cancelled
// first, then the player ends cleanly.
TEST_F(SpeedTestScreen, ALogoutDuringTheTestCancelsItFirstAndEndsCleanly) {
  BarPositionReaching(2);
  EXPECT_TRUE(EndPlayer(SIGTERM)) << testing::PrintToString(m_session.seen);
  EXPECT_LT(WritesSent(), kFullTestWrites);
  EXPECT_EQ(LinesContaining(Log(), kEject), 1);
}

// The drive takes its time over each speed it is set to: the cancelled test's window is gone
// while the drive is set back to its speed from before, a wait in which the player is told to end.
class SpeedTestScreenSlowSpeedSetting : public SpeedTestScreen {
 protected:
  std::string ExtraMedium() const override { return "delay bb 3000\n"; }
};

TEST_F(SpeedTestScreenSlowSpeedSetting, APlayerToldToEndWhileTheDriveIsSetBackEndsCleanlyAfterIt) {
  BarPositionReaching(2);
  ClickCancel();
  // The eject, then the speed from before the test on its way to the drive.
  ASSERT_TRUE(testsupport::WaitForFileText(
      Log(),
      [](const std::string& log) {
        const size_t eject = log.find(kEject);
        return eject != std::string::npos && log.find(kSetSpeed, eject) != std::string::npos;
      },
      60000))
      << "the drive was not set back";
  EXPECT_TRUE(EndPlayer()) << testing::PrintToString(m_session.seen);
  EXPECT_LT(WritesSent(), kFullTestWrites);
}

}  // namespace
