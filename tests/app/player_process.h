#pragma once
// The player program as a test runs it: a sandbox of its own (settings store, runtime folder for
// the single-instance lock and hand-over, scripted answers), headless, playing to a WAV file.
// The lines it traces for tests and its message-box answers arrive on one pipe.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/registry_sandbox.h"

namespace apptest {

class PlayerSandbox {
 public:
  PlayerSandbox() {
    mkdir(Runtime().c_str(), 0700);
    WriteAnswers("");
  }
  std::string Runtime() const { return m_folder.Path() + "runtime"; }
  std::string File(const std::string& name) const { return m_folder.Path() + name; }
  void WriteAnswers(const std::string& text) const {
    FILE* file = std::fopen(File("answers").c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
  // Plays to this device ("alsa:NAME") instead of the WAV file or the null device.
  void UseAudioDevice(const std::string& device) { m_audioDevice = device; }
  std::vector<std::string> Environment(const std::string& played) const {
    const std::string audio = !m_audioDevice.empty() ? m_audioDevice : played.empty() ? std::string("null") : "wav:" + played;
    return {"XDG_RUNTIME_DIR=" + Runtime(), "TAVORO_REGISTRY_DIR=" + File(""), "QT_QPA_PLATFORM=offscreen",
            "TAVORO_AUDIO=" + audio,
            "TAVORO_TEST_ANSWERS=" + File("answers"), "TAVORO_PROGRAM_DIR=" + File("")};
  }
  // Starts the player (or another program) with the arguments, its standard error joined to its
  // output; extra entries "NAME=VALUE" join the sandbox's environment.
  std::unique_ptr<testsupport::ChildProcess> Start(const std::vector<std::string>& arguments,
                                                   const std::string& played = {},
                                                   const std::vector<std::string>& extra = {},
                                                   const std::string& program = PLAYER_PATH) const {
    // No splash: a press meant for the player would only hide it.
    std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" 2>&1", program, "-nologo"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = Environment(played);
    environment.insert(environment.end(), extra.begin(), extra.end());
    return std::make_unique<testsupport::ChildProcess>("/bin/sh", words, environment);
  }

 private:
  testsupport::TempFolder m_folder;
  std::string m_audioDevice;
};

// Reads lines until one equals (or, with prefix, starts with) the expected text; the lines read
// are kept in seen. False when the output ended or boundMs passed first: the bound holds from
// the call, however many other lines the program prints meanwhile.
inline bool WaitForLine(testsupport::ChildProcess& process, const std::string& expected, std::vector<std::string>* seen,
                        bool prefix = false, int boundMs = 30000) {
  return process.ReadLinesUntil(
      [&](const std::string& line) {
        if (seen) seen->push_back(line);
        return prefix ? line.starts_with(expected) : line == expected;
      },
      boundMs);
}

// How a program's run ended, for a failure message: its exit code or the signal that ended it.
inline std::string EndText(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

// Closes the running player through the hand-over and waits for it to end; returns the lines it
// printed after taking the word. They (a sanitizer's report among them) are shown when it did
// not end cleanly. extra: the entries the player was started with beyond the sandbox's.
inline std::vector<std::string> ExitPlayer(const PlayerSandbox& sandbox, testsupport::ChildProcess& player,
                                           const std::vector<std::string>& extra = {}) {
  auto closer = sandbox.Start({"exitPlayer"}, {}, extra);
  EXPECT_EQ(testsupport::ExitCode(closer->Wait()), 0);
  EXPECT_TRUE(WaitForLine(player, "hand-over exitPlayer", nullptr));
  const std::vector<std::string> last = player.ReadAllLines(60000);
  const int status = player.Wait();
  if (!testsupport::EndedCleanly(status, last)) {
    std::string output;
    for (const std::string& line : last) output += line + "\n";
    ADD_FAILURE() << "the player did not end cleanly after exitPlayer (" << EndText(status)
                  << (player.TimedOut() ? ", killed at the bound" : "") << "); its last output:\n" << output;
  }
  return last;
}

}  // namespace apptest
