/*
 * Tests the folder lookups. The program folder can be overridden by an environment variable and
 * has FacePlates under it. The user's folder, holding SongList, Tracks and FacePlates, comes from
 * the override, XDG_DATA_HOME or HOME, and each folder is created when named; each lookup returns
 * 1 or 0. The file also checks MakeValidFileName, FileExists, HasEnoughDiskSpace against
 * coreutils' stat, and the CD recorder factory, whose maker builds counting recorders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "foundation/app_profile.h"
#include "foundation/cd_recorder_factory.h"
#include "foundation/file_tests.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "support/run_without_root.h"

namespace {

// Sets TAVORO_PROGRAM_DIR for the lifetime of the object.
class ProgramDirOverride {
 public:
  // Overwrites any value; the destructor clears the variable instead of restoring an earlier one.
  explicit ProgramDirOverride(const std::string& folder) { setenv(foundation::kProgramDirVariable, folder.c_str(), 1); }
  ~ProgramDirOverride() { unsetenv(foundation::kProgramDirVariable); }
};

using testsupport::EnvironmentOverride;

TEST(ProgramFolders, TheProgramFolderIsTheProgramFilesFolder) {
  std::string program;
  ASSERT_EQ(foundation::GetProgramDir(program), 1);
  // The test program's own folder, as /proc tells it to any other reader.
  EXPECT_EQ(program, tavoro_program_dir().string() + "/");
  std::string faceplates;
  EXPECT_EQ(foundation::GetProgramFaceplateDir(faceplates), 1);
  EXPECT_EQ(faceplates, program + "FacePlates/");
}

// Without the override the user's folders lie in the user's data folder, apart from the program,
// and each exists once it was named.
TEST(ProgramFolders, TheUsersFoldersLieInTheDataFolderAndAreCreatedWhenNamed) {
  testsupport::TempFolder temp;
  testsupport::RegistrySandbox sandbox;
  const std::string home = temp.Path() + "home";
  const std::string data = temp.Path() + "data";
  struct Case {
    const char* xdg;  // XDG_DATA_HOME, null for unset
    std::string user;
  };
  // An absolute XDG_DATA_HOME is used with the program's subfolder appended; unset, empty or
  // relative values fall back to .local/share under HOME.
  const Case cases[] = {
      {data.c_str(), data + "/tavoro/"},
      {nullptr, home + "/.local/share/tavoro/"},
      {"", home + "/.local/share/tavoro/"},
      {"relative/data", home + "/.local/share/tavoro/"},  // not absolute: ignored
  };
  EnvironmentOverride noOverride(foundation::kProgramDirVariable, nullptr);
  EnvironmentOverride homeOverride("HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Removing both trees each round means the is_directory checks show that the lookups
    // themselves created the folders.
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(data);
    EnvironmentOverride xdg("XDG_DATA_HOME", c.xdg);
    CAppProfile profile("Tavoro Audio", "Tavoro MusicPlayer");
    std::string user, songs, tracks, faceplates;
    ASSERT_EQ(foundation::GetUserDir(user), 1);
    EXPECT_EQ(user, c.user);
    ASSERT_EQ(foundation::GetSongListDir(songs), 1);
    ASSERT_EQ(foundation::GetTracksDir(tracks), 1);
    ASSERT_EQ(foundation::GetFaceplateDir(profile, faceplates), 1);
    EXPECT_EQ(songs, c.user + "SongList/");
    EXPECT_EQ(tracks, c.user + "Tracks/");
    EXPECT_EQ(faceplates, c.user + "FacePlates/");
    for (const std::string& folder : {songs, tracks, faceplates}) EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // GetFaceplateDir stores its folder in the profile. Writing an empty value lets the next case
    // start without it, since that case still expects FacePlates under its own user folder.
    profile.WriteProfileString(kSettingsSection, "Default Faceplates path", "");
  }
}

// Without $HOME the account's home folder serves; a user without an account entry has none.
TEST(ProgramFolders, WithoutHomeOrDataFolderTheUsersFoldersCannotBeNamed) {
  EnvironmentOverride noOverride(foundation::kProgramDirVariable, nullptr);
  EnvironmentOverride noHome("HOME", nullptr);
  EnvironmentOverride noData("XDG_DATA_HOME", nullptr);
  // Gives no result unless the test runs as root. The lambda packs the three return codes and the
  // folder, so "000 none" means every lookup failed and cleared the string.
  const std::optional<std::string> named = testsupport::RunAsUserWithoutAccount([] {
    std::string folder = "untouched";
    std::string results = std::to_string(foundation::GetUserDir(folder)) + std::to_string(foundation::GetSongListDir(folder)) +
                          std::to_string(foundation::GetTracksDir(folder));
    return results + (folder.empty() ? " none" : " " + folder);
  });
  if (!named) GTEST_SKIP() << "only root can run as a user without an account entry";
  EXPECT_EQ(*named, "000 none");
}

TEST(ProgramFolders, FollowTheOverrideWithOrWithoutItsSeparator) {
  testsupport::TempFolder temp;
  const std::string root = temp.Path() + "player-home";
  EnvironmentOverride data("XDG_DATA_HOME", (temp.Path() + "data").c_str());
  // With or without the trailing separator, the override yields root plus one '/', and it also
  // serves as the user folder.
  for (const std::string& chosen : {root, root + "/"}) {
    ProgramDirOverride override(chosen);
    std::string program, user, songs, tracks;
    EXPECT_EQ(foundation::GetProgramDir(program), 1);
    EXPECT_EQ(foundation::GetUserDir(user), 1);
    EXPECT_EQ(foundation::GetSongListDir(songs), 1);
    EXPECT_EQ(foundation::GetTracksDir(tracks), 1);
    EXPECT_EQ(program, root + "/");
    EXPECT_EQ(user, root + "/");
    EXPECT_EQ(songs, root + "/SongList/");
    EXPECT_EQ(tracks, root + "/Tracks/");
    EXPECT_TRUE(std::filesystem::is_directory(songs));
  }
  // XDG_DATA_HOME was set, but the override took precedence, so no data folder appeared.
  EXPECT_FALSE(std::filesystem::exists(temp.Path() + "data"));
}

TEST(ProgramFolders, AProgramPathWithoutASeparatorGivesNoFolder) {
  // A value without any '/' names no folder: each lookup answers 0 and empties the string.
  ProgramDirOverride override("nowhere");
  std::string folder = "untouched";
  EXPECT_EQ(foundation::GetProgramDir(folder), 0);
  EXPECT_EQ(foundation::GetSongListDir(folder), 0);
  EXPECT_EQ(foundation::GetTracksDir(folder), 0);
  EXPECT_TRUE(folder.empty());
}

TEST(ProgramFolders, FaceplateFolderIsStoredOnFirstUseAndKeptAfterwards) {
  testsupport::RegistrySandbox sandbox;
  const std::string root = sandbox.Folder() + "player/";
  ProgramDirOverride override(root);
  CAppProfile profile("Tavoro Audio", "Tavoro MusicPlayer");

  std::string folder;
  // With nothing stored yet, the program's FacePlates/ is returned and written as "Default
  // Faceplates path".
  EXPECT_EQ(foundation::GetFaceplateDir(profile, folder), 1);
  EXPECT_EQ(folder, root + "FacePlates/");
  sandbox.Reload();
  EXPECT_EQ(profile.GetProfileString(kSettingsSection, "Default Faceplates path"), root + "FacePlates/");

  profile.WriteProfileString(kSettingsSection, "Default Faceplates path", "/home/user/skins/");
  // Once a path is stored, it wins over the program folder.
  EXPECT_EQ(foundation::GetFaceplateDir(profile, folder), 1);
  EXPECT_EQ(folder, "/home/user/skins/");
}

TEST(ProgramFolders, FaceplateFolderFailsOnlyWhenNothingIsStoredAndTheProgramFolderIsUnknown) {
  testsupport::RegistrySandbox sandbox;
  ProgramDirOverride override("nowhere");
  CAppProfile profile("Tavoro Audio", "Tavoro MusicPlayer");
  std::string folder;
  // With the program folder unknown and nothing stored, the lookup fails and writes nothing, yet a
  // stored path is still returned.
  EXPECT_EQ(foundation::GetFaceplateDir(profile, folder), 0);
  EXPECT_EQ(profile.GetProfileString(kSettingsSection, "Default Faceplates path", "<unset>"), "<unset>");
  profile.WriteProfileString(kSettingsSection, "Default Faceplates path", "/srv/faceplates/");
  EXPECT_EQ(foundation::GetFaceplateDir(profile, folder), 1);
  EXPECT_EQ(folder, "/srv/faceplates/");
}

TEST(FileTests, MakeValidFileNameReplacesEachForbiddenCharacter) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Live: at the Hall?", "Live_ at the Hall_"},
      {"a\\b\"c/d<e>f*g|h:i?", "a_b_c_d_e_f_g_h_i_"},
      {"plain name.qsl", "plain name.qsl"},
      {"Ünïcödé — ok", "Ünïcödé — ok"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string name = c.in;
    foundation::MakeValidFileName(name);
    EXPECT_EQ(name, c.out) << c.in;
  }
}

// Files and folders answer 1; a missing path or an empty one answers 0.
TEST(FileTests, FileExistsForFilesAndFoldersOnly) {
  testsupport::TempFolder temp;
  const std::string file = temp.Path() + "song.wav";
  std::fclose(std::fopen(file.c_str(), "wb"));
  EXPECT_EQ(foundation::FileExists(file), 1);
  EXPECT_EQ(foundation::FileExists(temp.Path()), 1);
  EXPECT_EQ(foundation::FileExists(temp.Path() + "missing.wav"), 0);
  EXPECT_EQ(foundation::FileExists(""), 0);
}

// The space free to this user and the block size, as coreutils' stat reports them.
bool FreeSpaceByStat(const std::string& path, uint64_t& freeBlocks, uint64_t& blockSize) {
  const std::string command = "stat -f -c '%a %S' '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  unsigned long long a = 0, s = 0;
  const bool read = std::fscanf(pipe, "%llu %llu", &a, &s) == 2;
  pclose(pipe);
  freeBlocks = a;
  blockSize = s;
  return read;
}

TEST(FileTests, HasEnoughDiskSpaceKeepsTwoBlocksBackAndRefusesShortPaths) {
  testsupport::TempFolder temp;
  uint64_t freeBlocks = 0, blockSize = 0;
  ASSERT_TRUE(FreeSpaceByStat(temp.Path(), freeBlocks, blockSize));
  ASSERT_GT(freeBlocks, 1000u);
  // Other programs write beside the test: stay a margin away from the edge.
  const uint64_t usable = (freeBlocks - 2) * blockSize;
  const uint64_t margin = usable / 100;
  EXPECT_EQ(foundation::HasEnoughDiskSpace(temp.Path(), usable - margin), 1);
  EXPECT_EQ(foundation::HasEnoughDiskSpace(temp.Path(), usable + margin + 2 * blockSize), 0);
  EXPECT_EQ(foundation::HasEnoughDiskSpace(temp.Path(), 0), 1);
  EXPECT_EQ(foundation::HasEnoughDiskSpace(temp.Path(), UINT64_MAX), 0);
  // A file not written yet is measured where it will be.
  EXPECT_EQ(foundation::HasEnoughDiskSpace(temp.Path() + "new/deeper/image.wav", 1), 1);
  // Paths of two characters or fewer are refused outright.
  for (const char* shortPath : {"", "C", "C:", "/a"}) EXPECT_EQ(foundation::HasEnoughDiskSpace(shortPath, 1), 0) << shortPath;
}

// A recorder that counts how it was made, loaded and destroyed.
struct RecorderLog {
  // Counters the recorders raise, plus the quiet flag of the last load and the owner handed to the
  // last make.
  int made = 0, loads = 0, destroyed = 0;
  bool lastQuiet = false;
  platform::HWND lastOwner = nullptr;
};

class CountingRecorder : public foundation::CCdRecorderBase {
 public:
  // LoadDevice answers the result fixed at construction, so a test chooses whether the device
  // seems to load.
  CountingRecorder(RecorderLog& log, bool loads) : m_log(log), m_loads(loads) { ++m_log.made; }
  ~CountingRecorder() override { ++m_log.destroyed; }
  bool LoadDevice(bool quiet) override {
    ++m_log.loads;
    m_log.lastQuiet = quiet;
    return m_loads;
  }

 private:
  RecorderLog& m_log;
  bool m_loads;
};

class CdRecorderFactoryTest : public ::testing::Test {
 protected:
  // Clearing the maker returns the factory to having no recorder for later tests.
  void TearDown() override { foundation::SetCdRecorderMaker(nullptr); }
  void Install(bool loads) {
    // The maker notes the owner window and builds a recorder that counts into this fixture's log.
    foundation::SetCdRecorderMaker([this, loads](platform::HWND owner) {
      log.lastOwner = owner;
      return std::make_unique<CountingRecorder>(log, loads);
    });
  }
  RecorderLog log;
};

TEST_F(CdRecorderFactoryTest, WithoutRecordingThereIsNoRecorder) {
  // With no maker installed, nothing is built and recording counts as unavailable.
  EXPECT_EQ(foundation::CreateCdRecorder(nullptr, true), nullptr);
  EXPECT_EQ(foundation::CreateCdRecorder(nullptr, false), nullptr);
  EXPECT_FALSE(foundation::IsCdRecorderAvailable());
}

TEST_F(CdRecorderFactoryTest, ARecorderWhoseLibraryLoadsIsHandedOut) {
  Install(true);
  const auto owner = reinterpret_cast<platform::HWND>(0x1234);
  // The second argument becomes LoadDevice's quiet flag; the recorder is handed out loaded and
  // alive.
  std::unique_ptr<foundation::CCdRecorderBase> recorder = foundation::CreateCdRecorder(owner, false);
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(log.lastOwner, owner);
  EXPECT_FALSE(log.lastQuiet);
  EXPECT_EQ(log.destroyed, 0);
  recorder.reset();
  // The availability check builds a probe of its own with no owner, loads it quietly and destroys
  // it, so both made and destroyed reach 2.
  EXPECT_TRUE(foundation::IsCdRecorderAvailable());
  EXPECT_TRUE(log.lastQuiet);
  EXPECT_EQ(log.lastOwner, nullptr);
  EXPECT_EQ(log.made, 2);
  EXPECT_EQ(log.destroyed, 2);
}

TEST_F(CdRecorderFactoryTest, ARecorderWhoseLibraryFailsIsDestroyed) {
  Install(false);
  // A recorder whose load fails is destroyed and not returned. The availability check repeats
  // this, so each count is 2.
  EXPECT_EQ(foundation::CreateCdRecorder(nullptr, true), nullptr);
  EXPECT_FALSE(foundation::IsCdRecorderAvailable());
  EXPECT_EQ(log.made, 2);
  EXPECT_EQ(log.loads, 2);
  EXPECT_EQ(log.destroyed, 2);
}

}  // namespace
