// The player as a new user meets it, on a real display: the properties of a track that carries
// Sealtone marks, read back from the sheet the player shows (no scripted answers: the sheet waits
// as it does for a person), and a track from a delivery server that names a faceplate the player
// does not have, fetched from a loopback server that TAVORO_WEB_BASE puts in place of the
// program's faceplate service.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "faceplate_naming_track.h"
#include "player_on_display.h"
#include "resources/preferences_ids.h"
#include "resources/resource.h"
#include "resources/song_properties_ids.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/http_file_server.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

using faceshow::PlayerOnDisplay;

// The text of a control, asked again until the sheet has filled it (the sheet gathers shortly
// after it shows); each ask waits for winsend's answer.
std::string FilledText(const PlayerOnDisplay& player, const std::string& control) {
  std::string text;
  for (int ask = 0; ask < 50 && (text.empty() || text.rfind("status ", 0) == 0 || text.rfind("Reading ", 0) == 0 || text.rfind("Checking ", 0) == 0); ++ask)
    text = player.Winsend({"--wait", "20", control, "WM_GETTEXT"});
  return text;
}

// A new user's first start asks, 100 ms after the window is made, whether to scan for tracks.
// The question is modal and comes from a timer, so a window opened before it would lie beneath
// it: that window's modal loop cannot end before the question's does, however its buttons are
// pressed. The trials answer it first (No), as the user has to.
void AnswerTheFirstRunQuestion(const PlayerOnDisplay& player) {
  EXPECT_EQ(player.Winsend({"--wait", "20", "Scan for Tracks/2", "BM_CLICK"}), "0");
}

// After a press that ends a modal window: the winsend that sent the command showing it was
// answered (0, as the command returns) once the window was gone, and no window has its title.
void ExpectModalClosedAndCommandAnswered(const PlayerOnDisplay& player, testsupport::ChildProcess& command, const std::string& title) {
  std::string answer;
  for (const std::string& line : command.ReadAllLines(PlayerOnDisplay::kWinsendBoundMs)) answer += line;
  const int status = command.Wait();
  EXPECT_EQ(testsupport::ExitCode(status), 0) << "winsend's status " << status;
  EXPECT_EQ(answer, "0");
  EXPECT_EQ(player.Winsend({"--wait", "0", title, "WM_GETTEXTLENGTH"}), "status 1");
}

TEST(NewUserTrial, AMarkedTracksPropertiesShowWhatTheTrackCarries) {
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder media;
  const std::string track = media.Path() + "marked.vqt";
  const std::string make = std::string(TRACKGEN_PATH) + " --song " + tavoro_test_data("aac/sine_stereo_24000.aac") +
                           " --text 5=Plain --mark 'audio=0;text=1=Sealed Title;text=2=Sealed Album;text=4=Sealed Artist;"
                           "text=6=www.artist.example' '" + track + "' > /dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  PlayerOnDisplay player(display.Name(), nullptr, false, {track}, {}, false, {}, false);
  ASSERT_NE(player.Winsend({"--wait", "30", "Tavoro Player", "WM_GETTEXTLENGTH"}).rfind("status ", 0), 0u);
  AnswerTheFirstRunQuestion(player);

  // View > Song Properties: the sheet is modal, so the command's answer comes once it closes.
  testsupport::ChildProcess command(WINSEND_PATH, {"Tavoro Player", "WM_COMMAND", "40005"}, player.WinsendEnvironment());
  const auto control = [](int id) { return "Song Properties/" + std::to_string(id); };
  const std::string summary = FilledText(player, control(IDC_SONG_SUMMARY));
  EXPECT_EQ(summary.rfind("Sealed Title (", 0), 0u) << summary;
  const struct {
    int id;
    std::string expected;
  } songPage[] = {{IDC_SONG_ARTIST, "Sealed Artist"}, {IDC_SONG_ALBUM, "Sealed Album"}, {IDC_SONG_PATH, track},
                  {IDC_SONG_COMPRESSION, "AAC (MPEG-2 Advanced Audio Coding)"}};
  for (const auto& c : songPage) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(FilledText(player, control(c.id)), c.expected);
  }

  ASSERT_EQ(player.Winsend({"Song Properties", "PSM_SETCURSEL", "1"}), "1");
  const struct {
    int id;
    std::string expected;
  } sealPage[] = {{IDC_SEAL_TITLE, "Sealed Title"}, {IDC_SEAL_ARTIST, "Sealed Artist"}, {IDC_SEAL_ALBUM, "Sealed Album"},
                  {IDC_SEAL_SITE, "www.artist.example"}};
  for (const auto& c : sealPage) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(FilledText(player, control(c.id)), c.expected);
  }
  // The certificate tree: the signer, its authorities and what it validated.
  const std::string items = player.Winsend({control(IDC_SEAL_CERT_TREE), "TVM_GETCOUNT"});
  EXPECT_GE(std::atoi(items.c_str()), 4) << items;

  EXPECT_EQ(player.Winsend({"Song Properties/2", "BM_CLICK"}), "0");
  ExpectModalClosedAndCommandAnswered(player, command, "Song Properties");
}

// Opening a modal window and closing it again at once: the Song Properties sheet by either of
// its buttons (Cancel is hidden under OK, yet a press still cancels), and About by its OK.
TEST(NewUserTrial, ModalWindowsCloseByTheirButtonsAndAnswerTheCommand) {
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder media;
  const std::string wav = media.Path() + "short.wav";
  faceshow::WriteToneWav(wav, 1);
  PlayerOnDisplay player(display.Name(), nullptr, false, {wav}, {}, false, {}, false);
  ASSERT_NE(player.Winsend({"--wait", "30", "Tavoro Player", "WM_GETTEXTLENGTH"}).rfind("status ", 0), 0u);
  AnswerTheFirstRunQuestion(player);
  const struct {
    const char* command;
    const char* title;
    const char* button;
  } cases[] = {{"40005", "Song Properties", "1"}, {"40005", "Song Properties", "2"}, {"57664", "About Tavoro Player", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + c.button);
    testsupport::ChildProcess command(WINSEND_PATH, {"Tavoro Player", "WM_COMMAND", c.command}, player.WinsendEnvironment());
    const std::string button = std::string(c.title) + "/" + c.button;
    ASSERT_NE(player.Winsend({"--wait", "20", button, "WM_GETTEXTLENGTH"}).rfind("status ", 0), 0u);
    EXPECT_EQ(player.Winsend({button, "BM_CLICK"}), "0");
    ExpectModalClosedAndCommandAnswered(player, command, c.title);
  }
}

// The General page's "Open Player in expanded view", unticked while the player is expanded, is
// the view of the next start: the exit keeps the user's choice and does not write the view the
// window happens to show over it. Show or Hide Media chosen afterwards is the newer choice.
TEST(NewUserTrial, TheExpandedViewBoxUntickedIsTheNextStartsView) {
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder media;
  const std::string wav = media.Path() + "short.wav";
  faceshow::WriteToneWav(wav, 1);
  const std::string profile = [&] {
    PlayerOnDisplay player(display.Name(), nullptr, true, {wav}, {}, false, {}, false);
    EXPECT_NE(player.Winsend({"--wait", "30", "Tavoro Player", "WM_GETTEXTLENGTH"}).rfind("status ", 0), 0u);
    AnswerTheFirstRunQuestion(player);
    testsupport::ChildProcess command(WINSEND_PATH, {"Tavoro Player", "WM_COMMAND", std::to_string(ID_PREFERENCES)}, player.WinsendEnvironment());
    const std::string box = "Preferences/" + std::to_string(IDC_EXPANDED_VIEW);
    EXPECT_EQ(player.Winsend({"--wait", "20", box, "BM_GETCHECK"}), "1");
    EXPECT_EQ(player.Winsend({box, "BM_CLICK"}), "0");
    EXPECT_EQ(player.Winsend({box, "BM_GETCHECK"}), "0");
    EXPECT_EQ(player.Winsend({"Preferences/1", "BM_CLICK"}), "0");
    ExpectModalClosedAndCommandAnswered(player, command, "Preferences");
    EXPECT_TRUE(player.Close());
    return testsupport::ReadFileText(player.Folder() + "HKEY_CURRENT_USER.ini");
  }();
  EXPECT_NE(profile.find("viewMode=dword:00000001"), std::string::npos) << profile;
}

TEST(NewUserTrial, AServerTrackNamingAFaceplateFetchesItFromTheServiceTheProgramNames) {
  const faceshow::FaceplateNamingTrack track("Stepped", "named", 4);
  ASSERT_TRUE(track.Ready());
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";

  // Once the track's texts arrive the player offers the faceplate and the user takes it (OK).
  // The track's end waits for the fetch, so the end is the moment to look.
  PlayerOnDisplay player(display.Name(), nullptr, false, {track.Address()}, {track.ServiceEnvironment()}, false, "dlg:537 1\n");
  ASSERT_TRUE(player.WaitForLine("title Tone"));
  ASSERT_TRUE(player.WaitForLine("finished"));
  EXPECT_EQ(testsupport::ReadFileText(player.Folder() + "FacePlates/Stepped.fpt"), testsupport::ReadFileText(tavoro_test_data("faceplates/Stepped.fpt")));
  const std::string requests = testsupport::HttpFileServerRequests(track.Service());
  EXPECT_NE(requests.find("GET /cgi-bin/faceplate?Stepped HTTP/1.0"), std::string::npos) << requests;
}

}  // namespace
