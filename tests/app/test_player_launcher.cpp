// The player's launcher: a start that hands its file to the running player ends before Qt or the
// player's program module is loaded (the dynamic loader's own log says what each start loaded),
// a hand-over that fails is still told to the user, and a launcher without its module says so
// and leaves the single-instance lock free.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_system.h"
#include "tests/app/player_process.h"

namespace {

using testsupport::ExitCode;
using apptest::ExitPlayer;
using apptest::PlayerSandbox;
using apptest::WaitForLine;

// Everything the dynamic loader logged (LD_DEBUG=files) for the processes that wrote
// LD_DEBUG_OUTPUT=prefix, one file prefix.PID each.
std::string LoaderLogOf(const std::string& folder, const std::string& prefix) {
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix + ".", 0) != 0) continue;
    std::ifstream in(entry.path());
    log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return log;
}

std::vector<std::string> LoaderLogging(const PlayerSandbox& sandbox, const std::string& prefix) {
  return {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + sandbox.File(prefix)};
}

TEST(PlayerLauncher, OnlyTheFirstInstanceLoadsQtAndTheProgramModule) {
  PlayerSandbox sandbox;
  auto first = sandbox.Start({}, {}, LoaderLogging(sandbox, "first"));
  ASSERT_TRUE(WaitForLine(*first, "instance first", nullptr));
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  auto second = sandbox.Start({wav}, {}, LoaderLogging(sandbox, "second"));
  EXPECT_TRUE(WaitForLine(*second, "instance handed-over", nullptr));
  EXPECT_EQ(ExitCode(second->Wait()), 0);
  ASSERT_TRUE(WaitForLine(*first, "open 0 " + wav, nullptr));
  ExitPlayer(sandbox, *first);

  struct Case {
    const char* start;
    bool loadsProgram;
  };
  for (const Case& c : {Case{"first", true}, Case{"second", false}}) {
    SCOPED_TRACE(c.start);
    const std::string log = LoaderLogOf(sandbox.File(""), c.start);
    // The log is there: every start loads the platform library.
    EXPECT_NE(log.find("libtavoro_platform.so"), std::string::npos);
    EXPECT_EQ(log.find("libtavoro_player_program.so") != std::string::npos, c.loadsProgram);
    EXPECT_EQ(log.find("libQt6Widgets.so") != std::string::npos, c.loadsProgram);
    EXPECT_EQ(log.find("libQt6Core.so") != std::string::npos, c.loadsProgram);
  }
}

// The queue cannot be written (its lock file is a folder): the user is told, the running player
// opens nothing, and the start ends without becoming a player of its own.
TEST(PlayerLauncher, AHandOverThatCannotBeWrittenIsToldAndTheStartEnds) {
  PlayerSandbox sandbox;
  auto player = sandbox.Start({});
  std::vector<std::string> seen;
  ASSERT_TRUE(WaitForLine(*player, "instance first", &seen));
  // The queue's lock, which the first start took as it began, becomes a folder: nothing can take it.
  const std::string lockFolder = sandbox.Runtime() + "/tavoro/Tavoro MusicPlayer2.handover-lock";
  std::filesystem::remove(lockFolder);
  ASSERT_EQ(mkdir(lockFolder.c_str(), 0700), 0);
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  auto second = sandbox.Start({wav});
  std::vector<std::string> secondSeen;
  std::string line;
  while (second->ReadLine(line, 30000)) secondSeen.push_back(line);
  EXPECT_EQ(ExitCode(second->Wait()), 0);
  EXPECT_NE(std::find(secondSeen.begin(), secondSeen.end(), "instance handed-over"), secondSeen.end());
  EXPECT_NE(std::find_if(secondSeen.begin(), secondSeen.end(),
                         [](const std::string& l) { return l.rfind("answer box:1414", 0) == 0; }),
            secondSeen.end());
  EXPECT_EQ(std::find(secondSeen.begin(), secondSeen.end(), "instance first"), secondSeen.end());
  // The closing start hands its word over through the same queue.
  ASSERT_EQ(rmdir(lockFolder.c_str()), 0);
  const std::vector<std::string> rest = ExitPlayer(sandbox, *player);
  seen.insert(seen.end(), rest.begin(), rest.end());
  for (const std::string& l : seen) EXPECT_NE(l, "open 0 " + wav);
}

// A launcher copied alone into a folder has no program module beside it: a first start says so,
// ends with a failure, and leaves the lock free for the next start.
TEST(PlayerLauncher, ALauncherWithoutItsModuleSaysSoAndLeavesTheLockFree) {
  PlayerSandbox sandbox;
  const std::string lone = sandbox.File("lone/");
  std::filesystem::create_directories(lone);
  const std::string bin = platform::GetProgramFolder();
  std::filesystem::copy_file(PLAYER_PATH, lone + "TavoroPlayer");
  std::filesystem::copy_file(bin + "libtavoro_platform.so", lone + "libtavoro_platform.so");
  auto launcher = sandbox.Start({}, {}, {}, lone + "TavoroPlayer");
  std::vector<std::string> seen;
  EXPECT_TRUE(WaitForLine(*launcher, "TavoroPlayer: the program module", &seen, true));
  EXPECT_EQ(ExitCode(launcher->Wait()), 1);
  auto player = sandbox.Start({});
  ASSERT_TRUE(WaitForLine(*player, "instance first", nullptr));
  ExitPlayer(sandbox, *player);
}

}  // namespace
