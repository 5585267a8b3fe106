// The catalogue's clean-up of unfinished writes against the files beside it: a user's own
// copies ("MASTER.QSI.backup") survive every load and save, a killed writer's temporary file
// goes, and a list the player is saving at that moment (its rename held here) is kept.
//
// rename() is taken over in this program so that a save can be held between its temporary
// file and its rename, the moment a load must not touch.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "catalogue_fixture.h"
#include "platform/ansi_text.h"
#include "platform/unfinished_writes.h"
#include "support/child_process.h"
#include "support/ended_process.h"

namespace {

// Holds the first rename onto an armed target until released.
class RenameHold {
 public:
  void Arm(const std::string& target) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_target = target;
    m_held = m_released = false;
  }
  // Called by rename: waits (at most a minute) when to is the armed target.
  void HoldIfArmed(const char* to) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_target.empty() || m_target != to) return;
    m_target.clear();
    m_held = true;
    m_changed.notify_all();
    m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; });
  }
  bool WaitHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_held; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::string m_target;
  bool m_held = false, m_released = false;
};

RenameHold g_hold;

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  g_hold.HoldIfArmed(to);
  static const auto next = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  return next(from, to);
}

namespace {

using catalogue_test::Entry;
using catalogue_test::ListPaths;
using catalogue_test::ReadBytes;
using catalogue_test::TestCatalogue;
using catalogue_test::WriteBytes;
using catalogue_test::WriteList;

using testsupport::EndedProcess;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) names.push_back(entry.name);
  return names;
}

class CatalogueWrites : public ::testing::Test {
 protected:
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  std::string Music(const std::string& name) const { return m_folder.Path() + "Music/" + name; }
  // The catalogue tool on the folder, as another process: its exit status.
  int RunTool(const std::vector<std::string>& words) {
    std::vector<std::string> arguments = {SongLists()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    testsupport::ChildProcess child("catalogue", arguments, {"TAVORO_REGISTRY_DIR=" + m_registry.Folder()});
    child.ReadAllLines(60000);
    return testsupport::ExitCode(child.Wait());
  }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
};

// Files a person names after the catalogue's (a backup, six letters after the name) are theirs:
// loads and saves, in this process and in the tool, leave them as they are, while what a killed
// writer left is removed.
TEST_F(CatalogueWrites, TheUsersCopiesSurviveLoadsAndSavesAndAKilledWritersFileGoes) {
  const std::string wav = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("a.wav"));
  std::filesystem::create_directories(SongLists());
  WriteList(SongLists() + "Party.qsl", {Entry(wav, "A", 2500)}, "Party");
  EXPECT_EQ(RunTool({"add-list", SongLists() + "Party.qsl"}), 0);
  const std::vector<std::string> users = {"MASTER.QSI.backup", "MASTERTRACKS.QSI.backup", "Party.qsl.backup",
                                          "MASTER.QSI.aB3xY9", "Party.qsl.Zz0912"};
  for (const std::string& name : users) WriteBytes(SongLists() + name, "the user's own copy of " + name);
  const std::string dead = std::to_string(EndedProcess());
  const std::vector<std::string> leftovers = {"MASTER.QSI.tavoro-tmp-" + dead + "-aB3xY9",
                                              "Party.qsl.tavoro-tmp-" + dead + "-000000"};
  for (const std::string& name : leftovers) WriteBytes(SongLists() + name, "left by a killed write");

  {
    TestCatalogue catalogue(SongLists());
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    EXPECT_EQ(catalogue.AddPoolTrack(catalogue_test::Copy(catalogue_test::FixtureWav(), Music("b.wav"))), organizer::kAddAdded);
  }
  EXPECT_EQ(RunTool({"list"}), 0);
  EXPECT_EQ(RunTool({"add", catalogue_test::Copy(catalogue_test::FixtureWav(), Music("c.wav"))}), 0);

  std::vector<std::string> expected = {"MASTER.QSI", "MASTERTRACKS.QSI", "Party.qsl"};
  expected.insert(expected.end(), users.begin(), users.end());
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names = Names(SongLists());
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".lock") != std::string::npos; }),
              names.end());
  EXPECT_EQ(names, expected);
  for (const std::string& name : users) EXPECT_EQ(ReadBytes(SongLists() + name), "the user's own copy of " + name) << name;
}

// The player saves a track list without the catalogue's lock (an import, a resume list, Save As).
// A load in this process and one in another process run while that save is between its
// temporary file and its rename: the save still succeeds and the list holds what was saved.
TEST_F(CatalogueWrites, ALoadWhileThePlayerSavesAListKeepsTheList) {
  const std::string wav = catalogue_test::Copy(catalogue_test::FixtureWav(), Music("a.wav"));
  {
    TestCatalogue catalogue(SongLists());
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
  }
  const std::string target = SongLists() + "Imported.qsl";
  media::CSongList list;
  const media::songlist_entry entry = Entry(wav, "A", 2500);
  list.InsertEntry(0, &entry);
  const std::string name = "Imported";
  g_hold.Arm(platform::FileSystemPath(target));
  auto saved = std::async(std::launch::async, [&] { return list.Save(&target, &name); });
  ASSERT_TRUE(g_hold.WaitHeld()) << "the save never reached its rename";
  std::vector<std::string> temporaries;
  for (const std::string& file : Names(SongLists()))
    if (platform::ParseTemporaryFileName(file)) temporaries.push_back(file);
  ASSERT_EQ(temporaries.size(), 1u) << "the save's temporary file";
  {
    TestCatalogue catalogue(SongLists());
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
  }
  EXPECT_EQ(RunTool({"lists"}), 0);
  EXPECT_TRUE(platform::FileExists(SongLists() + temporaries[0])) << "a load removed a save in progress";
  g_hold.Release();
  EXPECT_EQ(saved.get(), 0) << "the save failed";
  EXPECT_EQ(ListPaths(target), std::vector<std::string>{wav});
}

}  // namespace
