// On a machine without any SCSI or ATAPI device, the Make CD command of the real player under
// Xvfb opens the organizer on Record Tracks and the page says "No CD recorder found" in a box
// that belongs to the organizer, as the window system reads it (the box is transient for the
// organizer) and centred over it, not over the player's window; answered, the page says it has
// no devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "framework/message_box.h"
#include "resources/cd_recording_ids.h"
#include "tests/record_tracks_screen/screen_session.h"

namespace {

using framework::CPoint;
using framework::CRect;
using recordscreen::ScreenSession;

const std::string kBoxKey = "box:" + std::to_string(IDS_CDR_NO_RECORDER);

CPoint Centre(const CRect& rect) { return CPoint{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The window ids xdotool finds shown under a title pattern.
std::set<unsigned long> ShownWindows(const ScreenSession& session, const std::string& pattern) {
  std::set<unsigned long> ids;
  for (const std::string& line : session.Xdotool({"search", "--onlyvisible", "--name", pattern})) ids.insert(std::strtoul(line.c_str(), nullptr, 10));
  return ids;
}

TEST(NoRecorderBoxScreen, TheNoRecorderBoxBelongsToTheOrganizerAndSitsCentredOverIt) {
  ScreenSession session;
  ASSERT_FALSE(session.Display().empty()) << "Xvfb is installed by scripts/setup";
  ASSERT_TRUE(session.WriteCatalogue({session.Track("song", dravtest::kChunk, 5)}, {}));
  // The box is shown and waits for the user.
  session.Answers(kBoxKey + " show\n");
  const std::string tone = session.Tone();
  ASSERT_TRUE(session.StartPlayingWithoutDevices(tone)) << testing::PrintToString(session.seen);
  // The player's window, once it is shown (a search that meets a window going asks again).
  const std::vector<std::string> playerFound = session.ShownWindow("^Tavoro Player - ");
  ASSERT_FALSE(playerFound.empty()) << "the player's window was never shown";
  const unsigned long player = std::strtoul(playerFound.front().c_str(), nullptr, 10);
  // Boxes are captioned with the program's name; the windows of that caption before the box.
  const std::string boxCaption = "^Tavoro MusicPlayer$";
  const std::set<unsigned long> before = ShownWindows(session, boxCaption);

  ASSERT_EQ(session.Winsend({"Tavoro Player", "WM_COMMAND", "32851"}), "0");
  ASSERT_TRUE(session.WaitForLine("shown " + kBoxKey)) << testing::PrintToString(session.seen);
  const std::vector<std::string> organizerFound = session.ShownWindow("^Music Organizer$");
  ASSERT_FALSE(organizerFound.empty());
  const unsigned long organizer = std::strtoul(organizerFound.front().c_str(), nullptr, 10);
  // The box: the window of the program's name that came with it.
  std::set<unsigned long> boxes;
  for (int attempt = 0; attempt < 600 && boxes.empty(); ++attempt) {
    boxes = ShownWindows(session, boxCaption);
    for (unsigned long id : before) boxes.erase(id);
  }
  ASSERT_EQ(boxes.size(), 1u);
  const std::string box = std::to_string(*boxes.begin());

  const std::vector<std::string> transient = recordscreen::ToolOutput(session.Display(), "xprop", {"-id", box, "WM_TRANSIENT_FOR"});
  ASSERT_FALSE(transient.empty());
  const size_t mark = transient.front().find("# ");
  ASSERT_NE(mark, std::string::npos) << transient.front();
  const unsigned long transientFor = std::strtoul(transient.front().c_str() + mark + 2, nullptr, 16);
  EXPECT_EQ(transientFor, organizer) << "player " << player;

  // Centred over the organizer, whose middle is not the player's.
  const CPoint organizerCentre = Centre(session.ScreenRect(std::to_string(organizer)));
  const CPoint playerCentre = Centre(session.ScreenRect(std::to_string(player)));
  ASSERT_GT(std::abs(organizerCentre.x - playerCentre.x) + std::abs(organizerCentre.y - playerCentre.y), 20);
  const CPoint boxCentre = Centre(session.ScreenRect(box));
  EXPECT_LE(std::abs(boxCentre.x - organizerCentre.x), 1);
  EXPECT_LE(std::abs(boxCentre.y - organizerCentre.y), 1);

  session.Xdotool({"windowfocus", "--sync", box, "key", "Return"});
  ASSERT_TRUE(session.WaitForLine("answered " + kBoxKey + " " + std::to_string(framework::IDOK))) << testing::PrintToString(session.seen);
  EXPECT_EQ(session.WinsendUntil({ScreenSession::Control(IDC_RECORD_STATUS), "WM_GETTEXT"}, "No devices"), "No devices");
}

}  // namespace
