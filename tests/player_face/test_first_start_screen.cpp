// The player as a new user starts it and comes back to it, on a display of its own: the splash
// goes after its time whatever question is up; the Music Organizer's first-run question waits
// for a question open before it; a question open when the player is told to end ends as Cancel
// with the player; the window reopens where and how it was left, and on the screen. Questions
// answered "show" wait for keys pressed with xdotool, as they wait for a person.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "player_on_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/shown_window.h"

namespace {

using faceshow::Display;
using faceshow::PlayerOnDisplay;
using faceshow::ToolLines;

// The first-run question's dialog template and the Show/Hide Media command.
constexpr const char* kFirstRunQuestion = "dlg:651";
constexpr int kShowHideMedia = 32835;

// The shown window whose title matches the pattern, once it is shown (empty when none comes);
// it then has the keyboard focus.
std::string FocusedWindow(const std::string& display, const std::string& pattern) {
  const std::string found = testsupport::SearchShownWindow(display, pattern);
  if (found.empty()) return {};
  ToolLines(display, "xdotool", {"windowfocus", "--sync", found});
  return found;
}

void PressEscapeOn(const std::string& display, const std::string& pattern) {
  ASSERT_FALSE(FocusedWindow(display, pattern).empty()) << pattern;
  ToolLines(display, "xdotool", {"key", "Escape"});
}

TEST(FirstStart, TheSplashGoesAfterItsTimeWhileTheFirstRunQuestionIsUp) {
  Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  PlayerOnDisplay player(display.Name(), nullptr, false, {}, {}, true, std::string(kFirstRunQuestion) + " show\n");
  std::string seen;
  ASSERT_TRUE(player.WaitForLineStarting(std::string("shown ") + kFirstRunQuestion, PlayerOnDisplay::kLineWaitMs, &seen)) << seen;
  // Its time is 1.5 s; nothing is pressed meanwhile.
  ASSERT_TRUE(player.WaitForLineStarting("splash hidden", 10000, &seen)) << seen;
  EXPECT_EQ(seen.find("answered "), std::string::npos) << seen;
  PressEscapeOn(display.Name(), "^Scan for Tracks$");
  EXPECT_TRUE(player.WaitForLine(std::string("answered ") + kFirstRunQuestion + " 2"));
  EXPECT_TRUE(player.Close());
}

TEST(FirstStart, TheFirstKeyOnAQuestionWhileTheSplashIsUpAnswersIt) {
  Display display;
  PlayerOnDisplay player(display.Name(), nullptr, false, {}, {}, true, std::string(kFirstRunQuestion) + " show\n");
  std::string seen;
  ASSERT_TRUE(player.WaitForLineStarting(std::string("shown ") + kFirstRunQuestion, PlayerOnDisplay::kLineWaitMs, &seen)) << seen;
  // Pressed at once, while the splash is most likely still up: the key hides it and answers.
  PressEscapeOn(display.Name(), "^Scan for Tracks$");
  EXPECT_TRUE(player.WaitForLine(std::string("answered ") + kFirstRunQuestion + " 2", 10000));
  EXPECT_TRUE(player.Close());
}

// Started with an M3U file, the new user is asked whether to import it; the organizer's
// first-run question comes only once that question is answered, never beside it.
TEST(FirstStart, AnM3uFileAsksItsQuestionBeforeTheFirstRunQuestionNeverBesideIt) {
  Display display;
  testsupport::TempFolder media;
  const std::string m3u = media.Path() + "mix.m3u";
  std::ofstream(m3u) << "#EXTM3U\n" << TAVORO_TEST_DATA << "/wav/sine_s16_mono_11025.wav\n";
  PlayerOnDisplay player(display.Name(), nullptr, false, {m3u}, {}, true, std::string("box:0 show\n") + kFirstRunQuestion + " show\n");
  std::string seen;
  ASSERT_TRUE(player.WaitForLine("shown box:0")) << seen;
  // The splash has gone after its time, long after the first-run question's 100 ms.
  ASSERT_TRUE(player.WaitForLineStarting("splash hidden", 10000, &seen)) << seen;
  EXPECT_EQ(seen.find("shown dlg:"), std::string::npos) << seen;
  PressEscapeOn(display.Name(), "^Tavoro MusicPlayer$");
  ASSERT_TRUE(player.WaitForLineStarting("answered box:0 ", PlayerOnDisplay::kLineWaitMs, &seen)) << seen;
  EXPECT_EQ(seen.find("shown dlg:"), std::string::npos) << seen;
  ASSERT_TRUE(player.WaitForLine(std::string("shown ") + kFirstRunQuestion));
  PressEscapeOn(display.Name(), "^Scan for Tracks$");
  EXPECT_TRUE(player.WaitForLine(std::string("answered ") + kFirstRunQuestion + " 2"));
  EXPECT_TRUE(player.Close());
}

// The import of an M3U file runs in a dialog of its own, which shows itself as it starts: the
// first-run question waits until the user has closed it too.
TEST(FirstStart, TheFirstRunQuestionWaitsForTheImportDialogToClose) {
  Display display;
  testsupport::TempFolder media;
  const std::string m3u = media.Path() + "mix.m3u";
  std::ofstream(m3u) << "#EXTM3U\n" << TAVORO_TEST_DATA << "/wav/sine_s16_mono_11025.wav\n";
  // Yes to the import and Save for its list's name come from the script; the import dialog
  // itself and the first-run question wait for keys.
  PlayerOnDisplay player(display.Name(), nullptr, false, {m3u}, {}, true,
                         std::string("box:0 6\ndlg:463 1\ndlg:591 show\n") + kFirstRunQuestion + " show\n");
  std::string seen;
  ASSERT_TRUE(player.WaitForLineStarting("shown dlg:591", PlayerOnDisplay::kLineWaitMs, &seen)) << seen;
  // The splash has gone after its time, long after the first-run question's 100 ms.
  ASSERT_TRUE(player.WaitForLineStarting("splash hidden", 10000, &seen)) << seen;
  EXPECT_EQ(seen.find(std::string("shown ") + kFirstRunQuestion), std::string::npos) << seen;
  PressEscapeOn(display.Name(), "^Import Track List$");
  ASSERT_TRUE(player.WaitForLineStarting("answered dlg:591 ", PlayerOnDisplay::kLineWaitMs, &seen)) << seen;
  EXPECT_EQ(seen.find(std::string("shown ") + kFirstRunQuestion), std::string::npos) << seen;
  ASSERT_TRUE(player.WaitForLine(std::string("shown ") + kFirstRunQuestion));
  PressEscapeOn(display.Name(), "^Scan for Tracks$");
  EXPECT_TRUE(player.WaitForLine(std::string("answered ") + kFirstRunQuestion + " 2"));
  EXPECT_TRUE(player.Close());
}

// "exitPlayer" while the first-run question is up ends the question as Cancel and the player.
TEST(FirstStart, ExitPlayerWithAQuestionUpEndsItAndThePlayer) {
  Display display;
  PlayerOnDisplay player(display.Name(), nullptr, false, {}, {}, false, std::string(kFirstRunQuestion) + " show\n");
  ASSERT_TRUE(player.WaitForLine(std::string("shown ") + kFirstRunQuestion));
  ASSERT_FALSE(FocusedWindow(display.Name(), "^Scan for Tracks$").empty());
  EXPECT_EQ(testsupport::ExitCode(player.HandOver({"exitPlayer"})), 0);
  const std::vector<std::string> last = player.Process().ReadAllLines(PlayerOnDisplay::kHandOverBoundMs);
  std::string output;
  for (const std::string& line : last) output += line + "\n";
  EXPECT_NE(output.find(std::string("answered ") + kFirstRunQuestion + " 2"), std::string::npos) << output;
  EXPECT_TRUE(testsupport::EndedCleanly(player.Process().Wait(), last)) << output;
}

// One user's settings store, runtime and program folders kept across several sessions of the
// player on one display; its questions are answered by the (empty) script.
class KeptProfile {
 public:
  explicit KeptProfile(const std::string& display) : m_display(display) {
    std::filesystem::create_directories(Root() + "runtime");
    std::ofstream(Root() + "answers") << "";
  }
  std::string Root() const { return m_registry.Folder(); }
  std::vector<std::string> Environment() const {
    return {"DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + Root() + "runtime", "TAVORO_REGISTRY_DIR=" + Root(),
            "TAVORO_PROGRAM_DIR=" + Root(), "TAVORO_TEST_ANSWERS=" + Root() + "answers", "TAVORO_AUDIO=null"};
  }
  std::unique_ptr<testsupport::ChildProcess> Start(const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> words{"-nologo"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return std::make_unique<testsupport::ChildProcess>(PLAYER_PATH, words, Environment());
  }
  // The player's place as the settings store keeps it, written before a session.
  void StorePlacement(const std::string& text) const {
    m_registry.Reload();
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
    ASSERT_TRUE(key);
    key->SetString("Player Window", text);
    EXPECT_TRUE(key->Flush());
    m_registry.Reload();
  }
  // Ends the running player through the hand-over; whether it ended cleanly.
  bool Exit(testsupport::ChildProcess& player) const {
    testsupport::ChildProcess closer(PLAYER_PATH, {"-nologo", "exitPlayer"}, Environment());
    closer.Wait();
    const std::vector<std::string> last = player.ReadAllLines(PlayerOnDisplay::kHandOverBoundMs);
    return testsupport::EndedCleanly(player.Wait(), last);
  }

 private:
  testsupport::RegistrySandbox m_registry;
  std::string m_display;
};

// The faceplate the player starts with (the default one, stored or not) is a file it cannot use:
// the box that says so shows and waits for the user at start, before the player's window, as it
// does when the faceplate is chosen later; it never only reaches the terminal.
TEST(FirstStart, AFaceplateThatCannotBeUsedIsToldInABoxAtStart) {
  Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  KeptProfile profile(display.Name());
  std::filesystem::create_directories(profile.Root() + "FacePlates");
  std::ofstream(profile.Root() + "FacePlates/TavoroMusicPlayer.fpt") << "";  // cut off to nothing
  std::ofstream(profile.Root() + "answers") << "box:1391 show\n";
  auto player = profile.Start();
  std::string seen;
  const auto record = [&](const std::string& line) {
    seen += line + "\n";
    return line == "shown box:1391";
  };
  ASSERT_TRUE(player->ReadLinesUntil(record, PlayerOnDisplay::kLineWaitMs)) << seen;
  // The box, captioned with the program's name; the player's window is not there yet.
  ASSERT_FALSE(FocusedWindow(display.Name(), "^Tavoro MusicPlayer$").empty()) << "the box is on the screen";
  ToolLines(display.Name(), "xdotool", {"key", "Return"});
  ASSERT_TRUE(player->ReadLinesUntil([&](const std::string& line) {
    seen += line + "\n";
    return line.starts_with("painted ");
  }, PlayerOnDisplay::kLineWaitMs)) << "the player goes on with its built-in face\n" << seen;
  EXPECT_NE(seen.find("answered box:1391 1"), std::string::npos) << seen;
  EXPECT_TRUE(profile.Exit(*player));
}

// A palette display (8 bits a pixel), on which the toolkit paints nothing: the player does not
// stand there as a black window but ends at once, having said why on the terminal.
TEST(FirstStart, OnAPaletteDisplayThePlayerEndsInsteadOfShowingABlackWindow) {
  screentest::VirtualDisplay display("800x600", 8);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  KeptProfile profile(display.Name());
  auto player = profile.Start();
  const std::vector<std::string> lines = player->ReadAllLines(PlayerOnDisplay::kLineWaitMs);
  player->Kill();  // one still running after the bound is a fault; it is ended here
  std::string seen;
  for (const std::string& line : lines) seen += line + "\n";
  EXPECT_EQ(testsupport::ExitCode(player->Wait()), 1) << seen;
  EXPECT_EQ(seen.find("instance first"), std::string::npos) << "no window was made\n" << seen;
}

// A display of 15 bits a pixel is direct colour, as one of 16 is: the player draws there.
TEST(FirstStart, OnAFifteenBitDisplayThePlayerDraws) {
  screentest::VirtualDisplay display("800x600", 15);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  KeptProfile profile(display.Name());
  auto player = profile.Start();
  std::string seen;
  ASSERT_TRUE(player->ReadLinesUntil([&](const std::string& line) {
    seen += line + "\n";
    return line.starts_with("painted ");
  }, PlayerOnDisplay::kLineWaitMs)) << seen;
  EXPECT_TRUE(profile.Exit(*player));
}

struct Paint {
  int x = 0, y = 0, width = 0, height = 0;
};

// Reads the player's lines up to a paint that found holds for; false when none came.
bool WaitForPaint(testsupport::ChildProcess& player, Paint* paint, const std::function<bool(const Paint&)>& found) {
  return player.ReadLinesUntil(
      [&](const std::string& line) {
        Paint p;
        if (std::sscanf(line.c_str(), "painted %d %d %d %d", &p.x, &p.y, &p.width, &p.height) != 4 || !found(p)) return false;
        *paint = p;
        return true;
      },
      PlayerOnDisplay::kLineWaitMs);
}

bool AnyPaint(const Paint&) { return true; }

TEST(WindowPlacement, TheWindowReopensWhereAndHowItWasLeftAndOnTheScreen) {
  Display display("800x700");
  ASSERT_FALSE(display.Name().empty());
  KeptProfile profile(display.Name());
  const std::string track = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";

  // A new user's player opens expanded; moved to 100,50, a hand-over keeps it there.
  auto player = profile.Start();
  Paint expanded;
  ASSERT_TRUE(WaitForPaint(*player, &expanded, AnyPaint));
  const std::string window = FocusedWindow(display.Name(), "^Tavoro Player");
  ASSERT_FALSE(window.empty());
  ToolLines(display.Name(), "xdotool", {"windowmove", "--sync", window, "100", "50"});
  std::string placeText;
  for (const std::string& line : ToolLines(display.Name(), "xdotool", {"getwindowgeometry", window})) placeText += line + "\n";
  int frameX = 0, frameY = 0;
  ASSERT_EQ(std::sscanf(placeText.substr(placeText.find("Position: ")).c_str(), "Position: %d,%d", &frameX, &frameY), 2) << placeText;
  ASSERT_EQ(frameX, 100);
  ASSERT_EQ(frameY, 50);
  testsupport::ChildProcess handOver(PLAYER_PATH, {"-nologo", track}, profile.Environment());
  handOver.Wait();
  ASSERT_TRUE(player->ReadLinesUntil([&](const std::string& line) { return line == "open 0 " + track; }, PlayerOnDisplay::kLineWaitMs));
  Paint moved;
  ASSERT_TRUE(WaitForPaint(*player, &moved, AnyPaint));
  EXPECT_EQ(moved.width, expanded.width);
  EXPECT_EQ(moved.height, expanded.height);
  ASSERT_TRUE(profile.Exit(*player));
  const int clientX = moved.x, clientY = moved.y;

  // Reopened where it was left, expanded; collapsed before the end.
  player = profile.Start();
  Paint reopened;
  ASSERT_TRUE(WaitForPaint(*player, &reopened, AnyPaint));
  EXPECT_EQ(reopened.x, clientX);
  EXPECT_EQ(reopened.y, clientY);
  EXPECT_EQ(reopened.width, expanded.width);
  EXPECT_EQ(reopened.height, expanded.height);
  testsupport::ChildProcess collapse(WINSEND_PATH, {"--wait", "20", "Tavoro Player", "WM_COMMAND", std::to_string(kShowHideMedia)},
                                     {"DISPLAY=" + display.Name(), "TAVORO_REGISTRY_DIR=" + profile.Root(), "XDG_RUNTIME_DIR=" + profile.Root() + "runtime"});
  EXPECT_EQ(testsupport::ExitCode(collapse.Wait()), 0);
  Paint collapsed;
  ASSERT_TRUE(WaitForPaint(*player, &collapsed, [&](const Paint& p) { return p.height != expanded.height; }));
  ASSERT_TRUE(profile.Exit(*player));

  // Reopened collapsed, at its place.
  player = profile.Start();
  Paint again;
  ASSERT_TRUE(WaitForPaint(*player, &again, AnyPaint));
  EXPECT_EQ(again.width, collapsed.width);
  EXPECT_EQ(again.height, collapsed.height);
  EXPECT_EQ(again.x, clientX);
  EXPECT_EQ(again.y, clientY);
  ASSERT_TRUE(profile.Exit(*player));

  // A place kept from a larger screen: the window comes back onto this one, whole.
  profile.StorePlacement("0,1,0,0,0,0,1500,1200,1820,1500");
  player = profile.Start();
  Paint placed;
  ASSERT_TRUE(WaitForPaint(*player, &placed, AnyPaint));
  EXPECT_GE(placed.x, 0);
  EXPECT_GE(placed.y, 0);
  EXPECT_LE(placed.x + placed.width, 800);
  EXPECT_LE(placed.y + placed.height, 700);
  ASSERT_TRUE(profile.Exit(*player));
}

}  // namespace
