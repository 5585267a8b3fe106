// The catalogue tool as a user runs it: one process per command over a SongList folder.
#include <sys/stat.h>
#include <sys/wait.h>

#include <map>
#include <set>
#include <sstream>

#include "support/child_process.h"
#include "catalogue_fixture.h"

namespace {

struct Result {
  std::vector<std::string> lines;
  int status = -1;
};

class CatalogueTool : public ::testing::Test {
 protected:
  Result Run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
    arguments.insert(arguments.begin(), SongLists());
    environment.push_back("TAVORO_REGISTRY_DIR=" + m_folder.Path() + "registry");
    testsupport::ChildProcess child("catalogue", arguments, environment);
    Result result;
    result.lines = child.ReadAllLines(60000);
    const int status = child.Wait();
    result.status = testsupport::ExitCode(status);
    return result;
  }
  std::string SongLists() const { return m_folder.Path() + "SongList"; }
  std::string Music(const std::string& name) const { return m_folder.Path() + "Music/" + name; }

  testsupport::TempFolder m_folder;
};

// In a UTF-8 locale the tool takes names in every script as given and prints them as they are.
TEST_F(CatalogueTool, NamesInEveryScriptGoInAndComeOutWhole) {
  const std::vector<std::string> utf8 = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  const std::string stems[] = {"Dvo\xC5\x99\xC3\xA1k", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7",
                               "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xE6\x9D\xB1\xE4\xBA\xAC"};
  std::vector<std::string> paths;
  std::vector<std::string> expectedAdded;
  for (const std::string& stem : stems) {
    paths.push_back(catalogue_test::Copy(catalogue_test::FixtureWav(), Music("\xC5\xBD/" + stem + ".wav")));
    expectedAdded.push_back("added\t" + paths.back());
  }
  std::vector<std::string> arguments = {"add"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  Result added = Run(arguments, utf8);
  ASSERT_EQ(added.status, 0);
  EXPECT_EQ(added.lines, expectedAdded);
  Result listed = Run({"list"}, utf8);
  ASSERT_EQ(listed.status, 0);
  std::set<std::string> titles, listedPaths;
  for (const std::string& line : listed.lines) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 6u) << line;
    titles.insert(fields[4]);
    listedPaths.insert(fields[5]);
  }
  EXPECT_EQ(titles, std::set<std::string>(std::begin(stems), std::end(stems)));
  EXPECT_EQ(listedPaths, std::set<std::string>(paths.begin(), paths.end()));
}

// Files of other kinds named .mp3 stay out of the pool, as a file of text does: none joins it
// with a length made up from bytes that happen to look like a frame header. An MP3 file added
// with them still joins, with its own length.
TEST_F(CatalogueTool, FilesOfOtherKindsNamedMp3StayOutOfThePool) {
  const std::string data = std::string(TAVORO_TEST_DATA) + "/";
  const std::string m4a = catalogue_test::Copy(data + "mp3file/other/aac_lc.m4a", Music("song.mp3"));
  const std::string flac = catalogue_test::Copy(data + "mp3file/other/sweep.flac", Music("sweep.mp3"));
  const std::string wav = catalogue_test::Copy(data + "wav/sine_s16_stereo_44100.wav", Music("sine.mp3"));
  std::string noise;
  for (uint32_t i = 0, x = 12345; i < 200000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  const std::string random = Music("noise.mp3");
  catalogue_test::WriteBytes(random, noise);
  const std::string mp3 = catalogue_test::Copy(data + "mp3file/cbr_m1_44k_128.mp3", Music("real.mp3"));

  Result added = Run({"add", m4a, flac, wav, random, mp3});
  ASSERT_EQ(added.status, 0);
  EXPECT_EQ(added.lines, (std::vector<std::string>{"refused\t" + m4a, "refused\t" + flac, "refused\t" + wav,
                                                   "refused\t" + random, "added\t" + mp3}));
  Result listed = Run({"list"});
  ASSERT_EQ(listed.lines.size(), 1u);
  // N STATE KIND MS TITLE PATH: the MP3 file's 3.4 seconds in whole seconds, its ID3v1 title.
  EXPECT_EQ(listed.lines[0], "0\t11\tmp3\t3000\tTitle\t" + mp3);
}

TEST_F(CatalogueTool, AddsListsSortsAndRemovesTracksOfEveryKind) {
  const std::string mp3 = catalogue_test::Copy(std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_44k_switched_blocks.mp3", Music("Drive/Beta.MP3"));
  const std::string wav = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("alpha\ttab.wav"));
  const std::string track = catalogue_test::Copy(catalogue_test::FixtureTrack(), Music("intro.qv1"));
  const std::string bad = Music("broken.mp3");
  catalogue_test::WriteBytes(bad, "no frames here");

  Result added = Run({"add", mp3, wav, track, bad, Music("absent.wav"), mp3});
  ASSERT_EQ(added.status, 0);
  EXPECT_EQ(added.lines, (std::vector<std::string>{"added\t" + mp3, "added\t" + Music("alpha\\ttab.wav"), "added\t" + track,
                                                   "refused\t" + bad, "refused\t" + Music("absent.wav"), "known\t" + mp3}));

  Result listed = Run({"list", "--sort", "title"});
  ASSERT_EQ(listed.status, 0);
  ASSERT_EQ(listed.lines.size(), 3u);
  // N STATE KIND MS TITLE PATH; N is the pool index, the rows in title order.
  auto fields = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
    return out;
  };
  const auto first = fields(listed.lines[0]);
  const auto second = fields(listed.lines[1]);
  const auto third = fields(listed.lines[2]);
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[0], "1");
  EXPECT_EQ(first[1], "14");
  EXPECT_EQ(first[2], "wav");
  EXPECT_EQ(first[4], "alpha\\ttab");
  EXPECT_EQ(second[0], "0");
  EXPECT_EQ(second[1], "11");
  EXPECT_EQ(second[2], "mp3");
  EXPECT_EQ(second[4], "Beta");
  EXPECT_EQ(third[1], "0");
  EXPECT_EQ(third[2], "track");
  EXPECT_EQ(third[4], "Welcome");

  // A drive that is not there (its mount point left empty) keeps its tracks, shown as missing,
  // and prune leaves them; once the folder holds other files, the track is still listed,
  // missing, until the user prunes it.
  std::filesystem::rename(Music("Drive"), Music("Unplugged"));
  std::filesystem::create_directory(Music("Drive"));
  Result missing = Run({"list"});
  ASSERT_EQ(missing.lines.size(), 3u);
  EXPECT_EQ(fields(missing.lines[0])[1], "3");
  EXPECT_EQ(fields(missing.lines[0])[2], "missing");
  EXPECT_TRUE(Run({"prune"}).lines.empty());
  catalogue_test::WriteBytes(Music("Drive/other.txt"), "x");
  EXPECT_EQ(Run({"list"}).lines.size(), 3u);
  EXPECT_EQ(Run({"prune"}).lines, std::vector<std::string>{"removed\t" + mp3});
  EXPECT_EQ(Run({"list"}).lines.size(), 2u);

  Result removed = Run({"--events", "remove", "0", Music("nothing.wav")});  // alpha is first now
  EXPECT_EQ(removed.lines, (std::vector<std::string>{"event\tTRACK_REMOVED\t0\t" + Music("alpha\\ttab.wav"),
                                                     "removed\t" + Music("alpha\\ttab.wav"), "absent\t" + Music("nothing.wav")}));
  EXPECT_EQ(Run({"list"}).lines.size(), 1u);
}

// Every file of a folder and the folder itself: names, bytes and modification times (ns).
std::map<std::string, std::pair<std::string, int64_t>> FolderState(const std::string& folder) {
  std::map<std::string, std::pair<std::string, int64_t>> state;
  auto modified = [](const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return int64_t{-1};
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  };
  state["."] = {std::string(), modified(folder)};
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    state[entry.path().filename().string()] = {catalogue_test::ReadBytes(path), modified(path)};
  }
  return state;
}

// Listing is a read: with a track and a list whose files are away, the SongList folder keeps
// every byte and every time, and the missing track is listed each time.
TEST_F(CatalogueTool, ListingLeavesTheFolderAsItWas) {
  const std::string kept = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("kept.wav"));
  const std::string away = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("away.wav"));
  ASSERT_EQ(Run({"add", kept, away}).status, 0);
  ASSERT_EQ(Run({"new-list", "Gone"}).status, 0);
  ASSERT_EQ(Run({"new-list", "Kept"}).status, 0);
  std::filesystem::remove(SongLists() + "/Gone.qsl");
  std::filesystem::rename(away, m_folder.Path() + "away.wav");
  const auto before = FolderState(SongLists());
  for (const std::vector<std::string>& command : {std::vector<std::string>{"list"}, {"list", "--sort", "title"}, {"lists"}}) {
    const Result result = Run(command);
    EXPECT_EQ(result.status, 0) << command[0];
    if (command[0] == "list") {
      EXPECT_EQ(result.lines.size(), 2u);
    }
    EXPECT_EQ(FolderState(SongLists()), before) << command[0];
  }
}

TEST_F(CatalogueTool, TrackListCommandsAndTheirEvents) {
  Result created = Run({"--events", "new-list", "Road Trip"});
  ASSERT_EQ(created.status, 0);
  const std::string file = SongLists() + "/Road Trip.qsl";
  EXPECT_EQ(created.lines, (std::vector<std::string>{"created\tRoad Trip\t" + file, "event\tLIST_ADDED\t1\t" + file}));
  EXPECT_EQ(Run({"lists"}).lines, std::vector<std::string>{"0\t0\t0\tRoad Trip\t" + file});
  Result renamed = Run({"rename-list", "0", "Tour"});
  EXPECT_EQ(renamed.lines, std::vector<std::string>{"renamed\t" + file + "\t" + SongLists() + "/Tour.qsl"});
  EXPECT_EQ(Run({"add-list", SongLists() + "/Tour.qsl"}).lines, std::vector<std::string>{"known\t" + SongLists() + "/Tour.qsl"});
  EXPECT_EQ(Run({"delete-list", "0"}).lines, std::vector<std::string>{"deleted\t" + SongLists() + "/Tour.qsl"});
  EXPECT_TRUE(Run({"lists"}).lines.empty());
  EXPECT_EQ(Run({"add-list", SongLists() + "/Tour.qsl"}).lines, std::vector<std::string>{"added\t" + SongLists() + "/Tour.qsl"});
}

// A list's file name is cut to fit a long SongList folder at a letter's end, never inside one;
// a folder that leaves no room for a name makes no file named ".qsl".
TEST_F(CatalogueTool, AListNameCutForALongFolderKeepsWholeLetters) {
  const std::vector<std::string> utf8 = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  std::string name;
  for (int i = 0; i < 19; ++i) name += "\xC4\xB0";  // İ, two bytes each
  const struct {
    const char* what;
    size_t room;  // bytes of the folder and name limit left for the name
    std::string file;
  } cases[] = {
      {"an odd number of bytes left", 21, name.substr(0, 20)},
      {"an even number left", 22, name.substr(0, 22)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder as the catalogue writes it, with its closing separator, then the room.
    std::string folder = m_folder.Path() + "deep" + c.what[0] + "/";
    folder += std::string(254 - c.room - folder.size() - 1, 'f') + "/";
    ASSERT_EQ(folder.size() + c.room, 254u);
    testsupport::ChildProcess child("catalogue", {folder, "new-list", name}, utf8);
    const std::vector<std::string> lines = child.ReadAllLines(60000);
    EXPECT_EQ(testsupport::ExitCode(child.Wait()), 0) << testing::PrintToString(lines);
    EXPECT_TRUE(std::filesystem::exists(folder + c.file + ".qsl")) << testing::PrintToString(lines);
  }
  std::string full = m_folder.Path() + "full/";
  full += std::string(253 - full.size(), 'f') + "/";
  testsupport::ChildProcess child("catalogue", {full, "new-list", name}, utf8);
  child.ReadAllLines(60000);
  EXPECT_EQ(testsupport::ExitCode(child.Wait()), 1);
  EXPECT_FALSE(std::filesystem::exists(full + ".qsl"));
}

// Two processes adding to one SongList folder at once (two tools, or the player and a tool):
// each write takes in the other's, so no addition is lost.
TEST_F(CatalogueTool, ProcessesAddingAtOnceLoseNoneOfEachOthersAdditions) {
  constexpr int kEach = 500;
  std::vector<std::string> arguments[2];
  std::vector<std::string> all;
  for (int process = 0; process < 2; ++process) {
    arguments[process] = {SongLists(), "add"};
    for (int i = 0; i < kEach; ++i) {
      const std::string path = catalogue_test::Copy(catalogue_test::FixtureWav(), Music(std::to_string(process) + "/" + std::to_string(i) + ".wav"));
      arguments[process].push_back(path);
      all.push_back(path);
    }
  }
  const std::vector<std::string> environment = {"TAVORO_REGISTRY_DIR=" + m_folder.Path() + "registry"};
  testsupport::ChildProcess first("catalogue", arguments[0], environment);
  testsupport::ChildProcess second("catalogue", arguments[1], environment);
  int added = 0;
  for (testsupport::ChildProcess* child : {&first, &second}) {
    for (const std::string& line : child->ReadAllLines(120000)) added += line.rfind("added\t", 0) == 0;
    const int status = child->Wait();
    EXPECT_EQ(testsupport::ExitCode(status), 0);
  }
  EXPECT_EQ(added, 2 * kEach);
  std::vector<std::string> pool = catalogue_test::ListPaths(SongLists() + "/MASTER.QSI");
  std::sort(pool.begin(), pool.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(pool, all);

  // New track lists made at once by several processes are all named in the list of lists.
  std::vector<std::unique_ptr<testsupport::ChildProcess>> makers;
  for (int i = 0; i < 8; ++i)
    makers.push_back(std::make_unique<testsupport::ChildProcess>("catalogue", std::vector<std::string>{SongLists(), "new-list", "List" + std::to_string(i)}, environment));
  for (auto& maker : makers) {
    const int status = maker->Wait();
    EXPECT_EQ(testsupport::ExitCode(status), 0);
  }
  std::vector<std::string> lists = catalogue_test::ListPaths(SongLists() + "/MASTERTRACKS.QSI");
  std::sort(lists.begin(), lists.end());
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(SongLists() + "/List" + std::to_string(i) + ".qsl");
  EXPECT_EQ(lists, expected);
}

TEST_F(CatalogueTool, MistakesEndWithStatusOne) {
  const std::vector<std::vector<std::string>> mistakes = {
      {"list", "--sort", "colour"}, {"frobnicate"}, {"rename-list", "7", "X"}, {"delete-list", "x"}, {"new-list"}, {"prune", "extra"},
  };
  for (const auto& arguments : mistakes) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, 1) << arguments[0];
    EXPECT_TRUE(result.lines.empty()) << arguments[0];
  }
}

}  // namespace

namespace {

// Paths given relative to the folder the tool runs in (as `find . | xargs catalogue` gives
// them) go into the pool whole, under the folder's own path, each one of several.
TEST_F(CatalogueTool, RelativePathsAreTakenFromTheFolderTheToolRunsIn) {
  const std::string wav = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("one.wav"));
  const std::string other = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("Disc 2/two.wav"));
  const std::string tool = platform::GetProgramFolder() + "catalogue";
  testsupport::ChildProcess child("sh", {"-c", "cd \"$1\" && exec \"$2\" \"$3\" add one.wav 'Disc 2/two.wav'", "sh", Music(""), tool, SongLists()},
                                  {"TAVORO_REGISTRY_DIR=" + m_folder.Path() + "registry"});
  const std::vector<std::string> lines = child.ReadAllLines(60000);
  EXPECT_EQ(testsupport::ExitCode(child.Wait()), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"added\t" + wav, "added\t" + other}));
}

}  // namespace
