// The Music Organizer window of the real player under Xvfb, driven from outside with winsend
// and xdotool and measured with xwininfo: it opens beside the player or flush inside the
// screen's right edge at the player's top, closing hides it, each Tools command shows it on its
// page, and the space bar pressed in it stops and starts the player. Both windows carry an icon
// of their own for the desktop's task bar (read with xprop).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "face_fixture.h"
#include "player_on_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/shown_window.h"

namespace {

using faceshow::PlayerOnDisplay;
using faceshow::ToolLines;

struct ScreenWindow {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// A window as xwininfo describes it.
ScreenWindow Described(const std::string& display, const std::string& id) {
  ScreenWindow window;
  for (const std::string& line : ToolLines(display, "xwininfo", {"-id", id})) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    const std::string value = line.substr(colon + 1);
    if (key == "Absolute upper-left X") window.x = std::atoi(value.c_str());
    if (key == "Absolute upper-left Y") window.y = std::atoi(value.c_str());
    if (key == "Width") window.width = std::atoi(value.c_str());
    if (key == "Height") window.height = std::atoi(value.c_str());
    if (key == "Map State") window.viewable = value.find("IsViewable") != std::string::npos;
  }
  return window;
}

// The first visible window whose name matches, waiting for it.
std::string FindWindow(const std::string& display, const std::string& pattern) { return testsupport::SearchShownWindow(display, pattern); }

// The top-level windows in stacking order as xwininfo lists them, topmost first.
std::vector<std::string> Stacking(const std::string& display) {
  std::vector<std::string> ids;
  for (const std::string& line : ToolLines(display, "xwininfo", {"-root", "-children"})) {
    const size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.compare(start, 2, "0x") == 0) ids.push_back(line.substr(start, line.find(' ', start) - start));
  }
  return ids;
}

std::string Hex(const std::string& decimal) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%lx", std::strtoul(decimal.c_str(), nullptr, 10));
  return text;
}

// The icons a window gives the desktop (_NET_WM_ICON): each is its width, its height and its
// pixels as 32-bit ARGB, one after another.
struct WindowIcon {
  unsigned long width = 0, height = 0;
  std::vector<unsigned long> pixels;
};
std::vector<WindowIcon> IconsOf(const std::string& display, const std::string& id) {
  std::string text;
  for (const std::string& line : ToolLines(display, "xprop", {"-id", id, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"})) text += line + " ";
  std::vector<unsigned long> values;
  const size_t equals = text.find('=');
  if (equals == std::string::npos) return {};
  for (const char* at = text.c_str() + equals + 1; *at;) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(at, &end, 0);
    if (end == at) {
      ++at;
      continue;
    }
    values.push_back(value);
    at = end;
  }
  std::vector<WindowIcon> icons;
  for (size_t i = 0; i + 2 <= values.size();) {
    WindowIcon icon{values[i], values[i + 1], {}};
    const size_t count = icon.width * icon.height;
    if (icon.width == 0 || icon.height == 0 || count > values.size() - i - 2) break;
    icon.pixels.assign(values.begin() + static_cast<std::ptrdiff_t>(i + 2), values.begin() + static_cast<std::ptrdiff_t>(i + 2 + count));
    icons.push_back(std::move(icon));
    i += 2 + count;
  }
  return icons;
}

// The 16 by 16 icon among them, when its pixels show something: some opaque, not all one colour.
std::optional<WindowIcon> SmallIconShown(const std::vector<WindowIcon>& icons) {
  for (const WindowIcon& icon : icons) {
    if (icon.width != 16 || icon.height != 16) continue;
    const bool opaque = std::any_of(icon.pixels.begin(), icon.pixels.end(), [](unsigned long p) { return (p >> 24) == 0xFF; });
    const bool varied = std::any_of(icon.pixels.begin(), icon.pixels.end(), [&](unsigned long p) { return p != icon.pixels[0]; });
    if (opaque && varied) return icon;
  }
  return std::nullopt;
}

struct OrganizerRun {
  const char* name;
  const char* screen;
  int width;
  bool besideExpected;
};

class OrganizerScreen : public ::testing::TestWithParam<OrganizerRun> {};

TEST_P(OrganizerScreen, OpensBesideThePlayerHidesOnCloseShowsEachPageAndTakesTheSpaceBar) {
  const OrganizerRun run = GetParam();
  faceshow::Display display(run.screen);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  const facefixture::Faceplate faceplate = facefixture::MakeFaceplate();
  testsupport::TempFolder media;
  const std::string wav = media.Path() + "tone.wav", track = media.Path() + "tone.qv1";
  faceshow::WriteToneWav(wav, 60);
  ASSERT_EQ(std::system((std::string(TRACKGEN_PATH) + " --text 5='Tone' --song '" + wav + "' '" + track + "' > /dev/null").c_str()), 0);
  PlayerOnDisplay player(display.Name(), &faceplate, false, {track});
  ASSERT_TRUE(player.WaitForLine("status Playing"));
  const std::string playerId = FindWindow(display.Name(), "^Tavoro Player");
  ASSERT_FALSE(playerId.empty());
  const ScreenWindow shownPlayer = Described(display.Name(), playerId);

  EXPECT_EQ(player.Winsend({"Tavoro Player", "WM_COMMAND", "32833"}), "0");
  const std::string organizerId = FindWindow(display.Name(), "^Music Organizer$");
  ASSERT_FALSE(organizerId.empty());
  const ScreenWindow opened = Described(display.Name(), organizerId);
  EXPECT_EQ(opened.y, shownPlayer.y);
  const int playerRight = shownPlayer.x + shownPlayer.width;
  EXPECT_EQ(run.besideExpected, run.width >= opened.width + playerRight) << "the run's screen is chosen for its case";
  EXPECT_EQ(opened.x, run.besideExpected ? playerRight : run.width - opened.width - 2);
  EXPECT_EQ(player.Winsend({"Music Organizer/12320", "TCM_GETCURSEL"}), "0");

  // Each window shows its own small icon.
  const std::optional<WindowIcon> playerIcon = SmallIconShown(IconsOf(display.Name(), playerId));
  const std::optional<WindowIcon> organizerIcon = SmallIconShown(IconsOf(display.Name(), organizerId));
  ASSERT_TRUE(playerIcon) << "the player's window icon";
  ASSERT_TRUE(organizerIcon) << "the organizer's window icon";
  EXPECT_NE(playerIcon->pixels, organizerIcon->pixels);

  // Closed, it is hidden; each Tools command shows the same window on its page.
  const struct {
    const char* command;
    const char* page;
  } commands[] = {{"32830", "1"}, {"32851", "2"}, {"32833", "0"}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(player.Winsend({"Music Organizer", "WM_CLOSE"}), "0");
    EXPECT_FALSE(Described(display.Name(), organizerId).viewable);
    EXPECT_EQ(player.Winsend({"Tavoro Player", "WM_COMMAND", c.command}), "0");
    EXPECT_EQ(FindWindow(display.Name(), "^Music Organizer$"), organizerId);
    EXPECT_TRUE(Described(display.Name(), organizerId).viewable);
    EXPECT_EQ(player.Winsend({"Music Organizer/12320", "TCM_GETCURSEL"}), c.page);
  }

  // Activating the organizer brings the player up directly behind it: the player is active and
  // on top first.
  ToolLines(display.Name(), "xdotool", {"windowfocus", "--sync", playerId});
  ToolLines(display.Name(), "xdotool", {"windowraise", playerId});
  ASSERT_EQ(Stacking(display.Name()).front(), Hex(playerId));
  ToolLines(display.Name(), "xdotool", {"windowfocus", "--sync", organizerId});
  // The player handles the activation on its own time: the order is read until it changed.
  std::vector<std::string> order = Stacking(display.Name());
  for (int reading = 0; reading < 200 && !order.empty() && order[0] == Hex(playerId); ++reading) order = Stacking(display.Name());
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], Hex(organizerId));
  EXPECT_EQ(order[1], Hex(playerId));

  // The space bar in the organizer itself (a click beside its tabs) stops and starts the player.
  const ScreenWindow now = Described(display.Name(), organizerId);
  ToolLines(display.Name(), "xdotool", {"mousemove", std::to_string(now.x + now.width / 2), std::to_string(now.y + now.height - 2), "click", "1"});
  ToolLines(display.Name(), "xdotool", {"key", "space"});
  EXPECT_TRUE(player.WaitForLine("status Ready"));
  ToolLines(display.Name(), "xdotool", {"key", "space"});
  EXPECT_TRUE(player.WaitForLine("status Playing"));
}

INSTANTIATE_TEST_SUITE_P(Screens, OrganizerScreen,
                         ::testing::Values(OrganizerRun{"narrow", "800x700", 800, false}, OrganizerRun{"wide", "1600x900", 1600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
