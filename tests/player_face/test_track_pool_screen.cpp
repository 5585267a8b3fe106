// The Track Pool page of the real player under Xvfb, its audio written to a WAV file: the Play
// button plays the current row; Ctrl+A and Enter in the list play every row as one list, in
// list order; the Delete button asks for each selected row and deletes the files answered Yes;
// the right button's row menu removes a track from the pool and leaves its file. The WAV the
// player wrote is measured by another program (Python's wave module): its tones, in order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "player_on_display.h"
#include "support/child_process.h"
#include "support/shown_window.h"

namespace {

using faceshow::PlayerOnDisplay;

// Where the Track Pool page's rows lie in the organizer window: in the genre column (the
// player, raised when it plays, covers the organizer's left part), the first row's middle and
// the rows' pitch, in pixels.
constexpr int kRowLeft = 400;
constexpr int kFirstRowTop = 95;
constexpr int kRowHeight = 17;

// A track file of a stereo tone of that frequency lasting a second, titled title.
void WriteToneTrack(const std::string& folder, const std::string& title, int frequency) {
  const std::string wav = folder + title + ".wav";
  const std::string script =
      "import math,struct,sys,wave\n"
      "w=wave.open(sys.argv[1],'wb');w.setnchannels(2);w.setsampwidth(2);w.setframerate(22050)\n"
      "f=float(sys.argv[2])\n"
      "w.writeframes(b''.join(struct.pack('<hh',*(2*[int(8000*math.sin(2*math.pi*f*i/22050))])) for i in range(22050)));w.close()\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" '" + wav + "' " + std::to_string(frequency)).c_str()), 0);
  const std::string command = std::string(TRACKGEN_PATH) + " --text 5='" + title + "' --song '" + wav + "' '" + folder + title + ".qv1' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::filesystem::remove(wav);
}

// The tones of a WAV file, as another program hears them: for each tenth of a second that is
// not silent, its frequency from the zero crossings of the left channel rounded to 10 Hz; a run
// of tenths of one tone (silence between left out) as {tone, tenths}.
std::vector<std::pair<int, int>> TonesOf(const std::string& wav) {
  const std::string script =
      "import struct,sys,wave\n"
      "w=wave.open(sys.argv[1]);r=w.getframerate();c=w.getnchannels();n=w.getnframes()\n"
      "d=struct.unpack('<%dh'%(n*c),w.readframes(n))[0::c];s=r//10;out=[]\n"
      "for k in range(0,len(d)-s,s):\n"
      " p=d[k:k+s]\n"
      " if max(abs(x) for x in p)<1000: continue\n"
      " z=sum(1 for a,b in zip(p,p[1:]) if (a<0)!=(b<0))\n"
      " t=int(round(z*10/2/10.0))*10\n"
      " if out and out[-1][0]==t: out[-1][1]+=1\n"
      " else: out.append([t,1])\n"
      "print(' '.join('%d %d'%(t,n) for t,n in out))\n";
  testsupport::ChildProcess python("/usr/bin/python3", {"-c", script, wav}, {});
  std::string line;
  python.ReadLine(line, 30000);
  python.Wait();
  std::vector<std::pair<int, int>> tones;
  std::istringstream in(line);
  for (int tone, tenths; in >> tone >> tenths;) tones.emplace_back(tone, tenths);
  return tones;
}

// About a second of one tone and nothing else (the last tenth may be cut short).
void ExpectOneSecondOf(const std::vector<std::pair<int, int>>& tones, int frequency) {
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].first, frequency);
  EXPECT_NEAR(tones[0].second, 10, 1);
}

// The title the player showed when each track started playing, until that many finished, all
// within 30 s a track (each is a second long).
std::vector<std::string> TracksPlayed(PlayerOnDisplay& player, int tracks) {
  std::vector<std::string> played;
  std::string title;
  int finished = 0;
  player.WaitForLineWhere(
      [&](const std::string& line) {
        if (line.starts_with("title ")) title = line.substr(6);
        if (line == "status Playing") played.push_back(title);
        return line == "finished" && ++finished == tracks;
      },
      tracks * PlayerOnDisplay::kLineWaitMs);
  return played;
}

TEST(TrackPoolScreen, PlaysTheCurrentRowThenEveryRowAsAListAndDeletesWithItsQuestion) {
  faceshow::Display display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
  const facefixture::Faceplate faceplate = facefixture::MakeFaceplate();
  testsupport::TempFolder work;
  const std::string tracks = work.Path() + "tracks/";
  std::filesystem::create_directories(tracks);
  WriteToneTrack(tracks, "Alpha", 440);
  WriteToneTrack(tracks, "Beta", 880);
  const std::string heard = work.Path() + "heard.wav";
  // The first run walks the Tracks folder; the Delete questions are answered Yes, then No; the row
  // menu chooses Remove Track from Pool, whose question is answered Yes.
  PlayerOnDisplay player(display.Name(), &faceplate, false, {}, {"TAVORO_AUDIO=wav:" + heard}, false,
                         "dlg:651 1\ndlg:588 1\ndlg:581 1\ndlg:581 2\nmenu 32976\ndlg:581 1\n");
  const std::string sandbox = player.Folder();
  std::filesystem::rename(tracks, sandbox + "Tracks");
  ASSERT_TRUE(player.WaitForLineStarting("painted ")) << "the player never painted";

  EXPECT_EQ(player.Winsend({"Tavoro Player", "WM_COMMAND", "32833"}), "0");
  std::string listed;
  for (int reading = 0; reading < 100 && listed != "2"; ++reading)
    listed = player.Winsend({"Music Organizer/1008", "LVM_GETITEMCOUNT"});
  ASSERT_EQ(listed, "2");
  EXPECT_EQ(player.Winsend({"Music Organizer/1008", "LVM_GETITEMTEXT", "0", "1"}), "Alpha");

  // The Play button: the current row, the first after the load.
  EXPECT_EQ(player.Winsend({"Music Organizer/1010", "BM_CLICK"}), "0");
  EXPECT_EQ(TracksPlayed(player, 1), std::vector<std::string>{"Alpha"});
  ExpectOneSecondOf(TonesOf(heard), 440);

  // Every row: a click on the first row, Ctrl+A and Enter in the list. The rows lie where the
  // page's template puts the list, below its header.
  const std::string found = testsupport::SearchShownWindow(display.Name(), "^Music Organizer$");
  ASSERT_FALSE(found.empty());
  int left = 0, top = 0;
  for (const std::string& line : faceshow::ToolLines(display.Name(), "xwininfo", {"-id", found})) {
    std::sscanf(line.c_str(), "  Absolute upper-left X: %d", &left);
    std::sscanf(line.c_str(), "  Absolute upper-left Y: %d", &top);
  }
  const auto rowPoint = [&](int row) { return std::vector<std::string>{"mousemove", std::to_string(left + kRowLeft), std::to_string(top + kFirstRowTop + row * kRowHeight)}; };
  faceshow::ToolLines(display.Name(), "xdotool", rowPoint(0));
  faceshow::ToolLines(display.Name(), "xdotool", {"click", "1"});
  faceshow::ToolLines(display.Name(), "xdotool", {"key", "ctrl+a", "Return"});
  EXPECT_EQ(TracksPlayed(player, 2), (std::vector<std::string>{"Alpha", "Beta"}));
  // The device is opened anew for each track: the file holds the last one.
  ExpectOneSecondOf(TonesOf(heard), 880);

  // The pool's selection follows the tracks as they open, to Beta; a Ctrl+click adds Alpha.
  // Delete with both rows selected: a question for each, Yes for Alpha, No for Beta. The
  // organizer is told of each opened track by a message of its own, which may come after the
  // track has finished (the WAV device does not play in real time): the click waits for it.
  const auto selectedTitle = [&] {
    const std::string row = player.Winsend({"Music Organizer/1008", "LVM_GETNEXTITEM", "-1", "2"});
    return player.Winsend({"Music Organizer/1008", "LVM_GETITEMTEXT", row, "1"});
  };
  std::string followed;
  const auto followBound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (followed != "Beta" && std::chrono::steady_clock::now() < followBound) followed = selectedTitle();
  EXPECT_EQ(followed, "Beta");
  EXPECT_EQ(player.Winsend({"Music Organizer/1008", "LVM_GETSELECTEDCOUNT"}), "1");
  // The player's window came up with each track; the organizer is brought back above it.
  faceshow::ToolLines(display.Name(), "xdotool", {"windowraise", found});
  faceshow::ToolLines(display.Name(), "xdotool", rowPoint(1));
  faceshow::ToolLines(display.Name(), "xdotool", rowPoint(0));
  faceshow::ToolLines(display.Name(), "xdotool", {"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
  std::string selected;
  for (int reading = 0; reading < 100 && selected != "2"; ++reading)
    selected = player.Winsend({"Music Organizer/1008", "LVM_GETSELECTEDCOUNT"});
  ASSERT_EQ(selected, "2");
  EXPECT_EQ(player.Winsend({"Music Organizer/1076", "BM_CLICK"}), "0");
  EXPECT_EQ(player.Winsend({"Music Organizer/1008", "LVM_GETITEMCOUNT"}), "1");
  EXPECT_FALSE(std::filesystem::exists(sandbox + "Tracks/Alpha.qv1"));
  EXPECT_TRUE(std::filesystem::exists(sandbox + "Tracks/Beta.qv1"));
  // Remove from the row menu of a right click: the row leaves the pool, its file stays.
  faceshow::ToolLines(display.Name(), "xdotool", rowPoint(0));
  faceshow::ToolLines(display.Name(), "xdotool", {"click", "3"});
  std::string rows;
  for (int reading = 0; reading < 100 && rows != "0"; ++reading)
    rows = player.Winsend({"Music Organizer/1008", "LVM_GETITEMCOUNT"});
  EXPECT_EQ(rows, "0");
  EXPECT_TRUE(std::filesystem::exists(sandbox + "Tracks/Beta.qv1"));

  std::vector<std::string> last;
  EXPECT_TRUE(player.Close(&last)) << testing::PrintToString(last);
}

}  // namespace
