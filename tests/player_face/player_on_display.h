#pragma once
// The real player on a display of its own: an Xvfb server, and the program started on it in a
// sandbox (registry, runtime and program folders) whose faceplate folder holds a test faceplate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "face_fixture.h"
#include "framework_screen/virtual_display.h"
#include "platform/registry.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

namespace faceshow {

class Display : public screentest::VirtualDisplay {
 public:
  explicit Display(const std::string& size = "800x700") : VirtualDisplay(size) {}
};

// A WAV file of a quiet tone lasting that many seconds, written by Python's wave module.
inline void WriteToneWav(const std::string& path, int seconds) {
  const std::string script =
      "import math,struct,sys,wave\n"
      "w=wave.open(sys.argv[1],'wb');w.setnchannels(2);w.setsampwidth(2);w.setframerate(22050)\n"
      "f=b''.join(struct.pack('<hh',int(3000*math.sin(i*0.05)),int(3000*math.sin(i*0.05))) for i in range(22050))\n"
      "[w.writeframes(f) for _ in range(int(sys.argv[2]))];w.close()\n";
  const std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + path + "' " + std::to_string(seconds);
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// The lines a tool (xdotool, xwininfo) prints on the display.
inline std::vector<std::string> ToolLines(const std::string& display, const std::string& program,
                                          const std::vector<std::string>& arguments) {
  return testsupport::ProgramLines(program, arguments, {"DISPLAY=" + display});
}

// The player on the display, in a sandbox whose faceplate folder holds the faceplate.
class PlayerOnDisplay {
 public:
  // How long a wait for one of the player's lines takes at most, and the whole run of a second
  // start and of winsend (whose own bounds, --wait and the answer's, end it sooner).
  static constexpr int kLineWaitMs = 30000;
  static constexpr int kHandOverBoundMs = 30000;
  static constexpr int kWinsendBoundMs = 60000;

  // environment: further "NAME=VALUE" entries (a locale, an audio device).
  // splash: start without "-nologo", so that the splash window shows.
  // answers: the lines of the answer script the player's questions take (test_answers.h).
  // answerFile: false starts the player with no answer script at all, so that its dialogs show
  // and wait as they do for a user (it then writes no trace lines: WaitForLine finds nothing).
  PlayerOnDisplay(const std::string& display, const facefixture::Faceplate* faceplate, bool expanded,
                  const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {},
                  bool splash = false, const std::string& answers = {}, bool answerFile = true) {
    const std::string root = m_registry.Folder();
    m_display = display;
    // The view mode the player starts in: 2 expanded, 1 collapsed.
    auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
    if (key) key->SetDword("viewMode", expanded ? 2 : 1), key->Flush();
    m_registry.Reload();
    std::filesystem::create_directories(root + "runtime");
    std::filesystem::create_directories(root + "FacePlates");
    std::filesystem::create_directories(root + "images");
    if (faceplate) m_packed = faceplate->Pack(root + "images/", root + "FacePlates/TavoroMusicPlayer.fpt", FPTPACK_PATH) == 0;
    std::ofstream(root + "answers") << answers;
    std::vector<std::string> entries{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + root + "runtime",
                                     "TAVORO_REGISTRY_DIR=" + root, "TAVORO_PROGRAM_DIR=" + root};
    if (answerFile) entries.push_back("TAVORO_TEST_ANSWERS=" + root + "answers");
    entries.insert(entries.end(), environment.begin(), environment.end());
    const bool audioGiven = std::any_of(environment.begin(), environment.end(), [](const std::string& e) { return e.starts_with("TAVORO_AUDIO="); });
    if (!audioGiven) entries.push_back("TAVORO_AUDIO=null");
    std::vector<std::string> words = arguments;
    if (!splash) words.insert(words.begin(), "-nologo");
    m_process = std::make_unique<testsupport::ChildProcess>(PLAYER_PATH, words, entries);
    m_entries = std::move(entries);
  }
  bool Packed() const { return m_packed; }

  // Starts the program a second time with these arguments, as a user does while it runs: the
  // second start hands them to this player and ends. Its wait status; a second start that is
  // still running after 30 s is killed.
  int HandOver(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words{"-nologo"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    testsupport::ChildProcess second(PLAYER_PATH, words, m_entries);
    second.ReadAllLines(kHandOverBoundMs);
    return second.Wait();
  }
  // Closes the player's window as a user does and waits for the program's end: whether it ended
  // cleanly (testsupport::EndedCleanly); lastLines, when given, receives what it printed meanwhile.
  // A program that has not ended 30 s after the close is killed.
  bool Close(std::vector<std::string>* lastLines = nullptr) {
    Winsend({"Tavoro Player", "WM_CLOSE"});
    const std::vector<std::string> last = m_process->ReadAllLines(kHandOverBoundMs);
    if (lastLines) *lastLines = last;
    return testsupport::EndedCleanly(m_process->Wait(), last);
  }
  testsupport::ChildProcess& Process() { return *m_process; }
  std::string Folder() const { return m_registry.Folder(); }

  // What winsend needs to find this player's windows.
  std::vector<std::string> WinsendEnvironment() const {
    return {"DISPLAY=" + m_display, "TAVORO_REGISTRY_DIR=" + Folder(), "XDG_RUNTIME_DIR=" + Folder() + "runtime"};
  }
  // winsend's answer (its lines joined), or "status N" when it failed.
  std::string Winsend(const std::vector<std::string>& arguments) const {
    testsupport::ChildProcess tool(WINSEND_PATH, arguments, WinsendEnvironment());
    std::string output;
    for (const std::string& line : tool.ReadAllLines(kWinsendBoundMs)) output += line;
    const int status = tool.Wait();
    const int code = testsupport::ExitCode(status);
    return code == 0 ? output : "status " + std::to_string(code);
  }

  // The waits below read the player's lines under one bound for the whole wait (totalMs): a
  // player that keeps printing (a paint a second while it plays) cannot stretch it. Each line
  // read is appended to seen when it is given.

  // Reads the player's lines until one for which found is true.
  bool WaitForLineWhere(const std::function<bool(const std::string&)>& found, int totalMs = kLineWaitMs, std::string* seen = nullptr) {
    return m_process->ReadLinesUntil(
        [&](const std::string& line) {
          if (seen) *seen += line + "\n";
          return found(line);
        },
        totalMs);
  }
  // Reads the player's lines until one equals expected.
  bool WaitForLine(const std::string& expected, int totalMs = kLineWaitMs) {
    return WaitForLineWhere([&](const std::string& line) { return line == expected; }, totalMs);
  }
  // Reads the player's lines until one begins with prefix.
  bool WaitForLineStarting(const std::string& prefix, int totalMs = kLineWaitMs, std::string* seen = nullptr) {
    return WaitForLineWhere([&](const std::string& line) { return line.starts_with(prefix); }, totalMs, seen);
  }

  // Waits for a paint of the given client size; its place on the screen.
  bool WaitForPaint(int width, int height, int* x, int* y, std::string* seen) {
    return WaitForLineWhere(
        [&](const std::string& line) {
          int w = 0, h = 0;
          return std::sscanf(line.c_str(), "painted %d %d %d %d", x, y, &w, &h) == 4 && w == width && h == height;
        },
        kLineWaitMs, seen);
  }

 private:
  testsupport::RegistrySandbox m_registry;
  std::string m_display;
  bool m_packed = true;
  std::vector<std::string> m_entries;  // the player's environment
  std::unique_ptr<testsupport::ChildProcess> m_process;
};

}  // namespace faceshow
