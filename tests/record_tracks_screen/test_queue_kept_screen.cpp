// The tracks queued for a disc in the real player under Xvfb (screen_session.h) outlive the
// organizer's window: Escape in the device tree closes it, the Make CD command makes it again,
// and the drive, read again, shows the same queue with the same burn time, which Record then
// writes as burnlist writes the same tracks. Escape pressed during a drag of a queued track (the
// user's own keys and mouse, through the display server) ends only the drag: the window stays,
// and the button let go over the disc afterwards drops nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/record_tracks_screen/screen_session.h"

namespace {

using framework::CPoint;
using recordscreen::kHpDrive;
using recordscreen::ScreenSession;

constexpr char kSpareDrive[] = "YAMAHA CRW4260 (No Valid Disc)";

// "All Tracks" with the two songs and the tone, "Mix" with one.
constexpr int kTrackTreeItems = 6;
// Rows of the device tree while the first drive holds three queued tracks.
constexpr int kFirstDriveRow = 0, kFirstQueuedRow = 1, kThirdQueuedRow = 3, kSpareDriveRow = 4;

class QueueKeptScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_session.Display().empty()) << "Xvfb is installed by scripts/setup";
    for (int i = 0; i < 2; ++i)
      m_tracks.push_back(m_session.Track("song" + std::to_string(i + 1), dravtest::kChunk + 900u * static_cast<size_t>(i), static_cast<uint32_t>(70 + i)));
    // A pool and a list: no first-run question.
    ASSERT_TRUE(m_session.WriteCatalogue(m_tracks, {{"Mix", {m_tracks[1]}}}));
    m_geometry = recordscreen::MeasurePage(m_session.File("measure/"));
    ASSERT_GT(m_geometry.rowHeight, 0);
    std::ofstream(m_session.File("spare/medium")) << "disc none\n";
    // The recording warning is answered OK, the question whether to close the disc Yes.
    m_session.Answers("dlg:488 1\nbox:1066 6\nbox:1067 1\n");
    const std::string tone = m_session.Tone();
    ASSERT_TRUE(m_session.StartPlaying(tone, "HP8100@0.1:" + m_session.File("disc") + ";YamahaCRW4260@0.2:" + m_session.File("spare")))
        << testing::PrintToString(m_session.seen);
    // The user clicks the player's window first: the program watches the mouse before it hears
    // the organizer's keys. Its first paint may come after the track has started.
    ASSERT_TRUE(m_session.WaitForLineStarting("painted "));
    const std::vector<std::string> painted = m_session.SeenStartingWith("painted ");
    ASSERT_FALSE(painted.empty());
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(painted.back().c_str(), "painted %d %d %d %d", &x, &y, &width, &height), 4);
    m_session.Xdotool(MoveTo(CPoint{x + 3, y + height - 3}));
    m_session.Xdotool({"click", "1"});
    ASSERT_TRUE(m_session.OpenRecordTracks(kHpDrive, kTrackTreeItems));
    m_session.ExpandAllTracks(m_geometry);
  }

  std::string Text(int control) const { return m_session.Winsend({ScreenSession::Control(control), "WM_GETTEXT"}); }
  std::string DeviceItems() const { return m_session.Winsend({ScreenSession::Control(IDC_RECORD_DEVICE_TREE), "TVM_GETCOUNT"}); }
  // A row of the device tree on the screen.
  CPoint DeviceRowOnScreen(int row, bool child) const {
    const CPoint organizer = m_session.ScreenCorner(m_session.organizerWindow.front());
    const CPoint client = m_geometry.treeClients.at(IDC_RECORD_DEVICE_TREE);
    const CPoint at = ScreenSession::RowPoint(m_geometry, row, child);
    return CPoint{organizer.x + client.x + at.x, organizer.y + client.y + at.y};
  }
  static std::vector<std::string> MoveTo(CPoint at) { return {"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y)}; }
  // The user's mouse presses a queued track's row and moves far enough to drag it.
  void StartDeviceTreeDrag(int row) const {
    const CPoint from = DeviceRowOnScreen(row, true);
    m_session.Xdotool({"windowfocus", "--sync", m_session.organizerWindow.front()});
    m_session.Xdotool(MoveTo(from));
    m_session.Xdotool({"mousedown", "1"});
    m_session.Xdotool(MoveTo(CPoint{from.x + 6, from.y + 2}));
    m_session.Xdotool(MoveTo(CPoint{from.x + 16, from.y + 4}));
  }
  // The button let go over a row with Ctrl held: a drag still running copies the track there.
  void CopyDropAt(CPoint at) const {
    m_session.Xdotool(MoveTo(at));
    m_session.Xdotool({"keydown", "ctrl"});
    m_session.Xdotool({"mouseup", "1"});
    m_session.Xdotool({"keyup", "ctrl"});
  }
  // A click of the user's on the spare drive, and its name in the status line: every key and
  // button before it has been handled.
  bool SelectSpareDrive() const {
    m_session.Xdotool(MoveTo(DeviceRowOnScreen(kSpareDriveRow, false)));
    m_session.Xdotool({"click", "1"});
    return m_session.WinsendUntil({ScreenSession::Control(IDC_RECORD_STATUS), "WM_GETTEXT"}, kSpareDrive) == kSpareDrive;
  }

  ScreenSession m_session;
  std::vector<std::string> m_tracks;
  recordscreen::PageGeometry m_geometry;
};

TEST_F(QueueKeptScreen, EscapeDuringADragOfAQueuedTrackEndsTheDragAndKeepsTheWindow) {
  // song1 onto the disc, song2 after it.
  const CPoint songRow1 = ScreenSession::RowPoint(m_geometry, 1, true), songRow2 = ScreenSession::RowPoint(m_geometry, 2, true);
  m_session.Drag(IDC_RECORD_TRACK_TREE, songRow1, IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(m_geometry, kFirstDriveRow, false));
  m_session.Drag(IDC_RECORD_TRACK_TREE, songRow2, IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(m_geometry, kFirstQueuedRow, true));
  ASSERT_EQ(Text(IDC_RECORD_TRACK_COUNT), "2");
  // A drag of the user's own: the queued song1 copied after song2 with Ctrl held.
  StartDeviceTreeDrag(kFirstQueuedRow);
  CopyDropAt(DeviceRowOnScreen(2, true));
  ASSERT_TRUE(SelectSpareDrive());
  ASSERT_EQ(DeviceItems(), "5") << "the user's drag of a queued track copied it";

  // The same drag, ended by Escape before the button is let go over the first drive.
  StartDeviceTreeDrag(kFirstQueuedRow);
  m_session.Xdotool({"key", "Escape"});
  CopyDropAt(DeviceRowOnScreen(kFirstDriveRow, false));
  EXPECT_TRUE(SelectSpareDrive()) << "Escape during the drag closed the window";
  EXPECT_EQ(DeviceItems(), "5") << "the drag went on after Escape";
}

TEST_F(QueueKeptScreen, TheQueueOutlivesTheWindowClosedByEscapeAndRecordWritesIt) {
  const CPoint songRow1 = ScreenSession::RowPoint(m_geometry, 1, true), songRow2 = ScreenSession::RowPoint(m_geometry, 2, true);
  m_session.Drag(IDC_RECORD_TRACK_TREE, songRow1, IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(m_geometry, kFirstDriveRow, false));
  m_session.Drag(IDC_RECORD_TRACK_TREE, songRow2, IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(m_geometry, kFirstQueuedRow, true));
  m_session.Drag(IDC_RECORD_TRACK_TREE, songRow1, IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(m_geometry, 2, true));
  ASSERT_EQ(Text(IDC_RECORD_TRACK_COUNT), "3");
  const std::string burnTime = Text(IDC_RECORD_BURN_TIME);
  ASSERT_NE(burnTime, "00:00");

  // Escape in the device tree, as the user presses it, closes the organizer.
  m_session.Xdotool({"windowfocus", "--sync", m_session.organizerWindow.front()});
  m_session.Xdotool(MoveTo(DeviceRowOnScreen(kThirdQueuedRow, true)));
  m_session.Xdotool({"click", "1"});
  m_session.Xdotool({"key", "Escape"});
  ASSERT_EQ(m_session.WinsendUntil({ScreenSession::Control(IDC_RECORD_STATUS), "WM_GETTEXT"}, ""), "") << "the organizer is still there";

  // Made again: the first drive, read again, shows its three queued tracks and their time.
  ASSERT_TRUE(m_session.OpenRecordTracks(kHpDrive, kTrackTreeItems));
  EXPECT_EQ(DeviceItems(), "5");
  EXPECT_EQ(Text(IDC_RECORD_TRACK_COUNT), "3");
  EXPECT_EQ(Text(IDC_RECORD_BURN_TIME), burnTime);

  m_session.Press(IDC_RECORD_RECORD)->Wait();
  ASSERT_TRUE(m_session.WaitForLine("answer dlg:488 1")) << testing::PrintToString(m_session.seen);
  EXPECT_EQ(m_session.WinsendUntil({ScreenSession::Control(IDC_RECORD_BURN_TIME), "WM_GETTEXT"}, "00:00"), "00:00");
  m_session.Press(IDC_RECORD_FINALIZE)->Wait();
  ASSERT_TRUE(m_session.WaitForLine("answer box:1067 1")) << testing::PrintToString(m_session.seen);
  ASSERT_TRUE(recordscreen::BurnlistDisc(m_session, "HP8100", {m_tracks[0], m_tracks[1], m_tracks[0]}));
  m_session.ClosePlayer();
  recordscreen::ExpectSameDisc(m_session.File("disc"), m_session.File("burnlist"));
}

}  // namespace
