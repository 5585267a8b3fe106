// A process killed at any moment while it changes the catalogue leaves files that load and that
// hold every change whose call returned (the one under way when it died may or may not be in).
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <sstream>

#include "platform/file_system.h"
#include "platform/unfinished_writes.h"
#include "support/child_process.h"
#include "catalogue_fixture.h"

namespace {

struct CatalogueState {
  std::vector<std::string> pool;               // paths in pool order
  std::map<std::string, std::string> lists;    // file -> list name
  bool operator==(const CatalogueState&) const = default;
};

// The state the files hold, read without a catalogue (whose load would write them).
CatalogueState Read(const std::string& songLists) {
  CatalogueState state;
  state.pool = catalogue_test::ListPaths(songLists + "MASTER.QSI");
  for (const std::string& path : catalogue_test::ListPaths(songLists + "MASTERTRACKS.QSI")) {
    organizer::CatalogueList list;
    list.LoadFile(path, organizer::ListFileOwner::kUser);
    state.lists[path] = list.GetName();
  }
  return state;
}

// The state after one operation that returned.
void Apply(CatalogueState& state, const std::string& songLists, const std::string& operation) {
  std::istringstream words(operation);
  std::string verb, first, second;
  words >> verb >> first >> second;
  if (verb == "add") {
    state.pool.push_back(first);
  } else if (verb == "remove") {
    std::erase(state.pool, first);
  } else if (verb == "new") {
    state.lists[songLists + first + ".qsl"] = first;
  } else if (verb == "rename") {
    state.lists.erase(first);
    state.lists[songLists + second + ".qsl"] = second;
  } else if (verb == "delete") {
    state.lists.erase(first);
  }
}

TEST(CatalogueCrashes, EveryReturnedChangeSurvivesSigkill) {
  testsupport::TempFolder folder;
  const std::string songLists = folder.Path() + "SongList/";
  const std::string music = folder.Path() + "Music/";
  constexpr int kTracks = 12;
  for (int i = 0; i < kTracks; ++i) catalogue_test::Copy(catalogue_test::FixtureWav(), music + "t" + std::to_string(i) + ".wav");
  std::filesystem::create_directories(songLists);
  std::mt19937 random(20261212);
  CatalogueState expected = Read(songLists);
  int returned = 0;
  int inFlight = 0;
  for (int round = 0; round < 200; ++round) {
    testsupport::ChildProcess child("catalogue_churn", {songLists, music, std::to_string(kTracks)});
    ASSERT_TRUE(child.Started());
    std::vector<std::string> lines;
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_TRUE(child.ReadLineBefore(line, deadline));
    ASSERT_EQ(line, "ready");
    // Killed after a chosen number of lines: the child runs on meanwhile, so it dies anywhere.
    const size_t before = random() % 12;
    while (lines.size() < before && child.ReadLineBefore(line, deadline)) lines.push_back(line);
    child.Kill();
    // What it wrote before it died is still in the pipe.
    while (child.ReadLineBefore(line, deadline)) lines.push_back(line);
    child.Wait();

    std::string begun;
    for (const std::string& text : lines) {
      if (text.rfind("begin ", 0) == 0) {
        begun = text.substr(6);
      } else if (text == "end 1") {
        Apply(expected, songLists, begun);
        begun.clear();
        ++returned;
      } else if (text == "end 0") {
        begun.clear();
      }
    }
    const CatalogueState actual = Read(songLists);
    if (actual == expected) continue;
    ASSERT_FALSE(begun.empty()) << "round " << round << ": a returned change is missing";
    Apply(expected, songLists, begun);
    ASSERT_TRUE(actual == expected) << "round " << round << ": the state is neither before nor after " << begun;
    ++inFlight;
  }
  for (const auto& entry : std::filesystem::directory_iterator(songLists)) {
    EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos) << entry.path();
  }
  EXPECT_GT(returned, 200);
  std::printf("%d changes returned before a kill; %d killed changes were found done\n", returned, inFlight);
}

struct ToolRun {
  std::vector<std::string> lines;
  bool killed = false;
  int status = -1;
};

// The catalogue tool on the folder, killed at write step killAt (none for 0).
ToolRun RunCatalogue(const std::string& songLists, const std::vector<std::string>& words, long killAt, const std::string& registry) {
  std::vector<std::string> arguments = {songLists};
  arguments.insert(arguments.end(), words.begin(), words.end());
  std::vector<std::string> environment = {"TAVORO_REGISTRY_DIR=" + registry, "ASAN_OPTIONS=verify_asan_link_order=0"};
  if (killAt > 0) {
    environment.push_back("LD_PRELOAD=" + platform::GetProgramFolder() + "libtavoro_kill_at_step.so");
    environment.push_back("TAVORO_KILL_AT_STEP=" + std::to_string(killAt));
  }
  testsupport::ChildProcess child("catalogue", arguments, environment);
  ToolRun run;
  run.lines = child.ReadAllLines(60000);
  if (child.TimedOut()) ADD_FAILURE() << "the catalogue tool did not end its output";
  const int status = child.Wait();
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  run.status = testsupport::ExitCode(status);
  return run;
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    if (platform::ParseTemporaryFileName(entry.name)) found.push_back(entry.name);
  }
  return found;
}

// Each command is killed at each of its write steps in turn, from a copy of the folder as it stood
// before the command: the next run's load leaves no temporary file behind, and a list name that
// the catalogue does not show can be taken by a new list.
TEST(CatalogueCrashes, AKillAtEveryWriteStepLeavesNoTemporaryAndRefusesNoName) {
  testsupport::TempFolder folder;
  const std::string before = folder.Path() + "before/";
  const std::string songLists = folder.Path() + "SongList/";
  const std::string registry = folder.Path() + "registry";
  const std::string music = folder.Path() + "Music/";
  for (int i = 0; i < 2; ++i) catalogue_test::Copy(catalogue_test::FixtureWav(), music + "t" + std::to_string(i) + ".wav");
  std::filesystem::create_directories(before);
  const std::vector<std::vector<std::string>> commands = {
      {"add", music + "t0.wav"}, {"new-list", "Road"}, {"add", music + "t1.wav"}, {"new-list", "Trip"}, {"delete-list", "0"}};
  int killPoints = 0;
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    for (long step = 1;; ++step) {
      ASSERT_LT(step, 400) << "the command never finished";
      std::filesystem::remove_all(songLists);
      std::filesystem::copy(before, songLists, std::filesystem::copy_options::recursive);
      const ToolRun run = RunCatalogue(songLists, command, step, registry);
      if (!run.killed) {
        EXPECT_EQ(run.status, 0);
        break;
      }
      ++killPoints;
      SCOPED_TRACE("killed at step " + std::to_string(step));
      const ToolRun lists = RunCatalogue(songLists, {"lists"}, 0, registry);
      ASSERT_EQ(lists.status, 0);
      EXPECT_EQ(Temporaries(songLists), std::vector<std::string>{});
      if (command[0] == "new-list") {
        const bool shown = std::any_of(lists.lines.begin(), lists.lines.end(),
                                       [&](const std::string& line) { return line.find(command[1]) != std::string::npos; });
        if (!shown) {
          EXPECT_EQ(RunCatalogue(songLists, command, 0, registry).status, 0) << "the name is refused";
        }
      }
    }
    // The finished command's folder is where the next command starts.
    std::filesystem::remove_all(before);
    std::filesystem::copy(songLists, before, std::filesystem::copy_options::recursive);
  }
  EXPECT_GE(killPoints, 40);
  std::printf("%d kill points\n", killPoints);
}

}  // namespace
