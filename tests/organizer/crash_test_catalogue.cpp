// A process killed at any moment while it changes the catalogue leaves files that load and that
// hold every change whose call returned (the one under way when it died may or may not be in).
#include <map>
#include <random>
#include <sstream>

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
    list.LoadFile(path);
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
    ASSERT_TRUE(child.ReadLine(line, 20000));
    ASSERT_EQ(line, "ready");
    // Killed after a chosen number of lines: the child runs on meanwhile, so it dies anywhere.
    const size_t before = random() % 12;
    while (lines.size() < before && child.ReadLine(line, 20000)) lines.push_back(line);
    child.Kill();
    // What it wrote before it died is still in the pipe.
    while (child.ReadLine(line, 20000)) lines.push_back(line);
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

}  // namespace
