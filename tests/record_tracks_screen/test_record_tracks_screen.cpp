// The Record Tracks page of the real player under Xvfb, over simulated recorders, driven from
// outside as a user drives it (screen_session.h): the Make CD command opens the organizer on
// the page at the template's rectangles with the buttons' icons; drags onto a disc and onto a
// queued track queue the tracks; Scan reads each listed drive; Record writes the disc burnlist
// writes for the same tracks; Finalize closes it. Then the whole trial of a new user: a list of
// five pool tracks dragged onto the disc, recorded with the progress shown and the player
// stopped, and the disc closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/record_tracks_screen/screen_session.h"

namespace {

using framework::CPoint;
using framework::CRect;
using recordscreen::ScreenSession;

using recordscreen::kHpDrive;

// The drive as the page shows it: its padded inquiry strings with single blanks.
constexpr char kYamahaWithoutDisc[] = "YAMAHA CRW4260 (No Valid Disc)";

// A 16x16 icon file of the organizer's buttons (32 bits a pixel, rows bottom up after the
// directory and the bitmap header): each pixel, alpha 0 where the icon is transparent.
std::array<std::array<uint32_t, 16>, 16> IconPixels(const std::string& path) {
  std::array<std::array<uint32_t, 16>, 16> pixels{};
  const std::string bytes = dravtest::ReadWhole(path);
  constexpr size_t kPixelsAt = 6 + 16 + 40;
  if (bytes.size() < kPixelsAt + 16 * 16 * 4) return pixels;
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 16; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + kPixelsAt + (static_cast<size_t>(15 - row) * 16 + static_cast<size_t>(x)) * 4);
      pixels[static_cast<size_t>(row)][static_cast<size_t>(x)] = uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
  return pixels;
}


TEST(RecordTracksScreen, TheMakeCdCommandOpensThePageAtTheTemplatesRectanglesWithTheButtonsIcons) {
  ScreenSession session;
  ASSERT_FALSE(session.Display().empty()) << "Xvfb is installed by scripts/setup";
  std::vector<std::string> tracks;
  for (int i = 0; i < 5; ++i) tracks.push_back(session.Track("song" + std::to_string(i + 1), dravtest::kChunk + 100u * static_cast<size_t>(i), static_cast<uint32_t>(40 + i)));
  ASSERT_TRUE(session.WriteCatalogue(tracks, {{"A first", {tracks[0], tracks[1], tracks[2]}}, {"B second", {tracks[3], tracks[4]}}}));
  const recordscreen::PageGeometry geometry = recordscreen::MeasurePage(session.File("measure/"));
  ASSERT_GT(geometry.controls.at(IDC_RECORD_DEVICE_TREE).Width(), 0);
  const std::string tone = session.Tone();
  ASSERT_TRUE(session.StartPlaying(tone, "HP8100@0.1:" + session.File("disc"))) << testing::PrintToString(session.seen);

  // "All Tracks" with the five and the tone, then the two lists with theirs; the simulated drive
  // named.
  ASSERT_TRUE(session.OpenRecordTracks(kHpDrive, 14));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_DEVICE_TREE), "TVM_GETCOUNT"}), "1");

  const CPoint organizer = session.ScreenCorner(session.organizerWindow.front());
  auto onScreen = [&organizer](int x, int y) { return CPoint{organizer.x + x, organizer.y + y}; };
  const QImage screen = session.Capture();
  ASSERT_FALSE(screen.isNull());
  auto pixel = [&screen](CPoint at) { return screentest::PixelAt(screen, at.x, at.y); };
  // The trees' borders lie where the template's dialog units put them: the border is the
  // rectangle's first column and last row, the page's face lies just outside.
  for (int id : {IDC_RECORD_TRACK_TREE, IDC_RECORD_DEVICE_TREE}) {
    SCOPED_TRACE(id);
    const CRect tree = geometry.controls.at(id);
    const framework::COLORREF face = pixel(onScreen(tree.left - 1, tree.top - 1));
    EXPECT_NE(pixel(onScreen(tree.left, tree.top + 5)), face);
    EXPECT_EQ(pixel(onScreen(tree.left - 1, tree.top + 5)), face);
    EXPECT_NE(pixel(onScreen(tree.right - 1, tree.bottom - 6)), pixel(onScreen(tree.right, tree.bottom - 6)));
    EXPECT_NE(pixel(onScreen(tree.left + 1, tree.top + 1)), face);
  }
  // Each enabled button shows its icon file pixel for pixel one pixel in from its left edge,
  // centred from top to bottom: the button's rectangle and its picture both where they belong.
  // (Remove is disabled while nothing is selected, and Finalize while the disc is blank: their
  // pictures are greyed.)
  const std::pair<int, const char*> buttons[] = {{IDC_RECORD_RECORD, "button_record.ico"}, {IDC_RECORD_SCAN, "button_scan.ico"}};
  for (const auto& [id, file] : buttons) {
    SCOPED_TRACE(file);
    const CRect button = geometry.controls.at(id);
    const auto icon = IconPixels(std::string(ICON_FOLDER) + file);
    const CPoint origin = onScreen(button.left + 1, button.top + (button.Height() - 16) / 2);
    int opaque = 0, same = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint32_t argb = icon[static_cast<size_t>(y)][static_cast<size_t>(x)];
        if ((argb >> 24) != 0xFF) continue;
        ++opaque;
        same += pixel(CPoint{origin.x + x, origin.y + y}) == framework::RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      }
    EXPECT_GT(opaque, 40);
    EXPECT_EQ(same, opaque);
  }
  // The labels' texts lie inside their rectangles: the status line's text is drawn, and the
  // column just left of it is the face.
  const CRect status = geometry.controls.at(IDC_RECORD_STATUS);
  const framework::COLORREF face = pixel(onScreen(status.left - 1, status.top));
  int inked = 0;
  for (int y = status.top; y < status.bottom; ++y) {
    EXPECT_EQ(pixel(onScreen(status.left - 1, y)), face);
    for (int x = status.left; x < status.right; ++x) inked += pixel(onScreen(x, y)) != face;
  }
  EXPECT_GT(inked, 30);
}

TEST(RecordTracksScreen, DragsQueueOnADiscAndAfterAQueuedTrackScanReadsEachDriveRecordWritesBurnlistsDiscAndFinalizeClosesIt) {
  ScreenSession session;
  ASSERT_FALSE(session.Display().empty()) << "Xvfb is installed by scripts/setup";
  std::vector<std::string> tracks;
  for (int i = 0; i < 5; ++i) tracks.push_back(session.Track("song" + std::to_string(i + 1), dravtest::kChunk + 700u * static_cast<size_t>(i), static_cast<uint32_t>(60 + i)));
  ASSERT_TRUE(session.WriteCatalogue(tracks, {{"A first", {tracks[0], tracks[1], tracks[2]}}}));
  const recordscreen::PageGeometry geometry = recordscreen::MeasurePage(session.File("measure/"));
  ASSERT_GT(geometry.rowHeight, 0);
  const std::string fifth = recordscreen::ItemKey(geometry, "All Tracks/", "song5");
  ASSERT_FALSE(fifth.empty()) << testing::PrintToString(geometry.trackItems.size());
  ASSERT_EQ(geometry.trackItems.count("A first"), 1u);
  std::ofstream(session.File("spare/medium")) << "disc none\n";
  // The recording warning is answered OK, the question whether to close the disc Yes.
  session.Answers("dlg:488 1\nbox:1066 6\nbox:1067 1\n");
  const std::string tone = session.Tone();
  ASSERT_TRUE(session.StartPlaying(tone, "HP8100@0.1:" + session.File("disc") + ";YamahaCRW4260@0.2:" + session.File("spare")))
      << testing::PrintToString(session.seen);
  ASSERT_TRUE(session.OpenRecordTracks(kHpDrive, 11));
  session.ExpandAllTracks(geometry);
  const std::string devices = ScreenSession::Control(IDC_RECORD_DEVICE_TREE);
  EXPECT_EQ(session.Winsend({devices, "TVM_GETCOUNT"}), "2");

  // song5 onto the recorder's item, then the list onto the queued song5: its three tracks
  // follow song5.
  session.Drag(IDC_RECORD_TRACK_TREE, ScreenSession::LabelPoint(geometry.trackItems.at(fifth)), IDC_RECORD_DEVICE_TREE,
               ScreenSession::RowPoint(geometry, 0, false));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "1");
  EXPECT_EQ(session.Winsend({devices, "TVM_GETCOUNT"}), "3");
  session.Drag(IDC_RECORD_TRACK_TREE, ScreenSession::LabelPoint(geometry.trackItems.at("A first")), IDC_RECORD_DEVICE_TREE,
               ScreenSession::RowPoint(geometry, 1, true));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "4");
  EXPECT_EQ(session.Winsend({devices, "TVM_GETCOUNT"}), "6");
  // A drop beside the device tree queues nothing.
  session.Drag(IDC_RECORD_TRACK_TREE, ScreenSession::LabelPoint(geometry.trackItems.at(fifth)), IDC_RECORD_TRACK_TREE,
               ScreenSession::LabelPoint(geometry.trackItems.at("A first")));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "4");

  // The second drive, below the first's four queued tracks, has no disc; Scan reads it again.
  session.Click(IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(geometry, 5, false));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_STATUS), "WM_GETTEXT"}), kYamahaWithoutDisc);
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_SCAN), "BM_CLICK"}), "0");
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_STATUS), "WM_GETTEXT"}), kYamahaWithoutDisc);
  session.Click(IDC_RECORD_DEVICE_TREE, ScreenSession::RowPoint(geometry, 0, false));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_STATUS), "WM_GETTEXT"}), kHpDrive);

  // Record: the recording warning answered OK; the queue becomes the disc's tracks.
  const std::string burn = ScreenSession::Control(IDC_RECORD_BURN_TIME);
  ASSERT_NE(session.Winsend({burn, "WM_GETTEXT"}), "00:00");
  session.Press(IDC_RECORD_RECORD)->Wait();
  ASSERT_TRUE(session.WaitForLine("answer dlg:488 1")) << testing::PrintToString(session.seen);
  EXPECT_EQ(session.WinsendUntil({burn, "WM_GETTEXT"}, "00:00"), "00:00");
  // Scan reads the recorded disc: its four tracks.
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_SCAN), "BM_CLICK"}), "0");
  EXPECT_EQ(session.Winsend({devices, "TVM_GETCOUNT"}), "6");
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "4");
  // Finalize, confirmed: the table of contents is written.
  session.Press(IDC_RECORD_FINALIZE)->Wait();
  ASSERT_TRUE(session.WaitForLine("answer box:1067 1")) << testing::PrintToString(session.seen);

  ASSERT_TRUE(recordscreen::BurnlistDisc(session, "HP8100", {tracks[4], tracks[0], tracks[1], tracks[2]}));
  // The player lets the drive go before the disc is read.
  session.ClosePlayer();
  recordscreen::ExpectSameDisc(session.File("disc"), session.File("burnlist"));
  EXPECT_NE(dravtest::ReadWhole(session.File("disc/disc.cue")).find("REM SESSION COMPLETE"), std::string::npos);
}

// A new user's trial: five pool tracks in a list of their own are dragged onto the blank disc
// while a track plays; Record stops the player, shows the progress of each track's writing and
// writes the disc burnlist writes for the same five; Finalize closes it.
TEST(RecordTracksScreen, ANewUserRecordsAListOfFivePoolTracksWithTheProgressShownAndThePlayerStoppedAndClosesTheDisc) {
  ScreenSession session;
  ASSERT_FALSE(session.Display().empty()) << "Xvfb is installed by scripts/setup";
  // Six tracks of two seconds and a bit in the pool; the list holds five of them.
  constexpr size_t kTwoSeconds = 2 * 176400;
  std::vector<std::string> pool;
  for (int i = 0; i < 6; ++i) pool.push_back(session.Track("tune" + std::to_string(i + 1), kTwoSeconds + 1000u * static_cast<size_t>(i), static_cast<uint32_t>(80 + i)));
  const std::vector<std::string> five = {pool[2], pool[0], pool[5], pool[1], pool[4]};
  ASSERT_TRUE(session.WriteCatalogue(pool, {{"For the car", five}}));
  const recordscreen::PageGeometry geometry = recordscreen::MeasurePage(session.File("measure/"));
  ASSERT_EQ(geometry.trackItems.count("For the car"), 1u);
  // Each write to the disc takes a while, so that the writing can be watched.
  std::ofstream(session.File("disc/medium")) << "delay 2a 60\n";
  session.Answers("dlg:488 1\nbox:1066 6\nbox:1067 1\n");
  const std::string tone = session.Tone();
  ASSERT_TRUE(session.StartPlaying(tone, "HP8100@0.1:" + session.File("disc"))) << testing::PrintToString(session.seen);
  ASSERT_TRUE(session.OpenRecordTracks(kHpDrive, 1 + 6 + 1 + 1 + 5));
  session.ExpandAllTracks(geometry);

  session.Drag(IDC_RECORD_TRACK_TREE, ScreenSession::LabelPoint(geometry.trackItems.at("For the car")), IDC_RECORD_DEVICE_TREE,
               ScreenSession::RowPoint(geometry, 0, false));
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "5");

  const size_t beforeRecord = session.seen.size();
  auto press = session.Press(IDC_RECORD_RECORD);
  // The progress window shows a track being written, its bar moving, on the screen.
  EXPECT_EQ(session.WinsendUntil({"Writing to Disc/1092", "WM_GETTEXT"}, "Writing song to disc."), "Writing song to disc.");
  // Shown on the screen once the window system has mapped it, which a busy machine may take a
  // moment longer to do than the dialog takes to set its text.
  EXPECT_FALSE(session.ShownWindow("^Writing to Disc$").empty());
  int position = 0;
  for (int attempt = 0; attempt < 60 && position == 0; ++attempt) position = std::atoi(session.Winsend({"Writing to Disc/1090", "PBM_GETPOS"}).c_str());
  EXPECT_GT(position, 0);
  press->Wait();
  EXPECT_EQ(session.WinsendUntil({ScreenSession::Control(IDC_RECORD_BURN_TIME), "WM_GETTEXT"}, "00:00"), "00:00");
  session.Press(IDC_RECORD_FINALIZE)->Wait();
  ASSERT_TRUE(session.WaitForLine("answer box:1067 1")) << testing::PrintToString(session.seen);

  // The player stopped when the writing began and did not play again.
  const std::vector<std::string> after(session.seen.begin() + static_cast<long>(beforeRecord), session.seen.end());
  std::vector<std::string> statuses;
  for (const std::string& line : after)
    if (line.rfind("status ", 0) == 0) statuses.push_back(line);
  ASSERT_FALSE(statuses.empty()) << testing::PrintToString(after);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "status Playing"), 0) << testing::PrintToString(statuses);

  ASSERT_TRUE(recordscreen::BurnlistDisc(session, "HP8100", five));
  session.ClosePlayer();
  recordscreen::ExpectSameDisc(session.File("disc"), session.File("burnlist"));
  EXPECT_NE(dravtest::ReadWhole(session.File("disc/disc.cue")).find("REM SESSION COMPLETE"), std::string::npos);
}

// The "Writing to Disc" window comes with the keyboard, the organizer under it being disabled:
// Escape, as a person presses it, cancels the recording as its Cancel button does, and the user
// is told in which track it stopped.
TEST(RecordTracksScreen, TheWritingWindowHasTheKeyboardAndEscapeCancelsTheRecording) {
  ScreenSession session;
  ASSERT_FALSE(session.Display().empty()) << "Xvfb is installed by scripts/setup";
  const std::string track = session.Track("tune", 20 * 176400, 91);
  ASSERT_TRUE(session.WriteCatalogue({track}, {}));
  const recordscreen::PageGeometry geometry = recordscreen::MeasurePage(session.File("measure/"));
  ASSERT_EQ(geometry.trackItems.size(), 3u) << "All Tracks, the track and the tone";
  // Each write to the disc takes a while: the recording lasts long enough to be cancelled.
  std::ofstream(session.File("disc/medium")) << "delay 2a 60\n";
  session.Answers("dlg:488 1\nbox:1241 1\n");
  const std::string tone = session.Tone();
  ASSERT_TRUE(session.StartPlaying(tone, "HP8100@0.1:" + session.File("disc"))) << testing::PrintToString(session.seen);
  ASSERT_TRUE(session.OpenRecordTracks(kHpDrive, 3));
  session.ExpandAllTracks(geometry);
  const std::string tune = recordscreen::ItemKey(geometry, "All Tracks/", "tune");
  ASSERT_FALSE(tune.empty());
  session.Drag(IDC_RECORD_TRACK_TREE, ScreenSession::LabelPoint(geometry.trackItems.at(tune)), IDC_RECORD_DEVICE_TREE,
               ScreenSession::RowPoint(geometry, 0, false));
  ASSERT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_TRACK_COUNT), "WM_GETTEXT"}), "1");

  auto press = session.Press(IDC_RECORD_RECORD);
  ASSERT_EQ(session.WinsendUntil({"Writing to Disc/1092", "WM_GETTEXT"}, "Writing song to disc."), "Writing song to disc.");
  const std::vector<std::string> shown = session.ShownWindow("^Writing to Disc$");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(session.Xdotool({"getwindowfocus"}), shown) << "the keyboard is not with the writing window";
  session.Xdotool({"key", "Escape"});
  EXPECT_TRUE(session.WaitForLine("answer box:1241 1")) << "Escape did not cancel the recording: " << testing::PrintToString(session.seen);
  press->Wait();
  // The track stays queued for another try: its 20 seconds and the pause after the cut track now
  // on the disc.
  EXPECT_EQ(session.Winsend({ScreenSession::Control(IDC_RECORD_BURN_TIME), "WM_GETTEXT"}), "00:22");
  session.ClosePlayer();
}

}  // namespace
