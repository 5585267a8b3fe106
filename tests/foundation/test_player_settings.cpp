/*
 * Tests CPlayerSettings, which keeps player preferences behind the CPlayerPrefs getters and
 * setters and moves them to and from the profile's Settings section with Load and Save. Each
 * fixture test uses a registry sandbox and a temporary program folder. Each also restores the
 * current folder, because Load enters the download folder. The kIntegers table drives the integer
 * checks through member pointers. IsChanged compares with the copy Load took and reports one
 * differing value per call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "foundation/player_settings.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "support/generated_locale.h"
#include "support/registry_sandbox.h"

namespace {

class PlayerSettingsTest : public ::testing::Test {
 protected:
  // Load changes the current folder, so the folder in force before the test is restored in
  // TearDown.
  void SetUp() override { m_previousFolder = platform::GetCurrentFolder(); }
  void TearDown() override { platform::SetCurrentFolder(m_previousFolder); }

  // A false answer from the getter, for an unset text or a buffer too small, shows as "<unset>",
  // which keeps unset apart from empty in comparisons.
  std::string Text(bool (CPlayerPrefs::*getter)(char*, size_t) const, const CPlayerPrefs& prefs) {
    char buffer[512];
    return (prefs.*getter)(buffer, sizeof buffer) ? buffer : "<unset>";
  }

  testsupport::RegistrySandbox sandbox;
  testsupport::TempFolder program;
  CAppProfile profile{"Tavoro Audio", "Tavoro MusicPlayer"};
  std::string m_previousFolder;
};

// Per integer setting: the name printed with a failing check, its getter and setter, the value
// right after construction and the value Load gives when nothing is stored.
struct IntegerSetting {
  const char* name;
  int (CPlayerPrefs::*get)() const;
  void (CPlayerPrefs::*set)(int);
  int constructed;
  int loadDefault;
};

// Only Protocol (1, then 2) and Continuous Play (1, then 0) differ between the two columns,
// showing that Load applies defaults of its own.
const IntegerSetting kIntegers[] = {
    {"Streaming Bandwidth", &CPlayerPrefs::GetStreamingBandwidth, &CPlayerPrefs::SetStreamingBandwidth, 20, 20},
    {"Use Proxy", &CPlayerPrefs::GetUseProxy, &CPlayerPrefs::SetUseProxy, 0, 0},
    {"Protocol", &CPlayerPrefs::GetProtocol, &CPlayerPrefs::SetProtocol, 1, 2},
    {"UDP Port", &CPlayerPrefs::GetUdpPort, &CPlayerPrefs::SetUdpPort, 18888, 18888},
    {"Proxy Port", &CPlayerPrefs::GetProxyPort, &CPlayerPrefs::SetProxyPort, 18888, 18888},
    {"Buffer MS", &CPlayerPrefs::GetBufferMs, &CPlayerPrefs::SetBufferMs, 2000, 2000},
    {"Performance Tradeoff", &CPlayerPrefs::GetPerformanceTradeoff, &CPlayerPrefs::SetPerformanceTradeoff, 1, 1},
    {"viewMode", &CPlayerPrefs::GetViewMode, &CPlayerPrefs::SetViewMode, 2, 2},
    {"demoMode", &CPlayerPrefs::GetDemoMode, &CPlayerPrefs::SetDemoMode, 0, 0},
    {"Upgrade Prompt", &CPlayerPrefs::GetUpgradePrompt, &CPlayerPrefs::SetUpgradePrompt, 1, 1},
    {"Prompt Faceplate download", &CPlayerPrefs::GetPromptFaceplateDownload,
     &CPlayerPrefs::SetPromptFaceplateDownload, 1, 1},
    {"Continuous Play", &CPlayerPrefs::GetContinuousPlay, &CPlayerPrefs::SetContinuousPlay, 1, 0},
    {"Shuffle Play", &CPlayerPrefs::GetShufflePlay, &CPlayerPrefs::SetShufflePlay, 0, 0},
    {"CDR_SIM_WRITE_SETTING", &CPlayerPrefs::GetCdrSimWriteSetting, &CPlayerPrefs::SetCdrSimWriteSetting, 0, 0},
};

TEST_F(PlayerSettingsTest, AFirstStartLoadsTheLoadDefaults) {
  CPlayerSettings settings(profile, program.Path());
  for (const auto& item : kIntegers) EXPECT_EQ((settings.*item.get)(), item.constructed) << item.name;
  EXPECT_EQ(Text(&CPlayerPrefs::GetDownloadPath, settings), "<unset>");

  // On an empty profile Load still succeeds. It sets the download path to the program path plus
  // "Tracks", creates Tracks and FacePlates, and enters Tracks, whose current-folder form ends in
  // '/'.
  ASSERT_TRUE(settings.Load());
  for (const auto& item : kIntegers) EXPECT_EQ((settings.*item.get)(), item.loadDefault) << item.name;
  EXPECT_EQ(settings.GetUpgradePromptDate(), 0u);
  EXPECT_EQ(Text(&CPlayerPrefs::GetDownloadPath, settings), program.Path() + "Tracks");
  EXPECT_EQ(Text(&CPlayerPrefs::GetProxyName, settings), "");
  EXPECT_EQ(Text(&CPlayerPrefs::GetCdImagePath, settings), "");
  EXPECT_TRUE(platform::FolderExists(program.Path() + "Tracks"));
  EXPECT_TRUE(platform::FolderExists(program.Path() + "FacePlates"));
  EXPECT_EQ(platform::GetCurrentFolder(), program.Path() + "Tracks/");
  // Values filled in by Load become the compared copy, so they count as unchanged.
  EXPECT_FALSE(settings.IsChanged());
}

TEST_F(PlayerSettingsTest, SavedValuesComeBackAfterAReload) {
  testsupport::TempFolder downloads;
  CPlayerSettings settings(profile, program.Path());
  settings.Load();
  // Adding 7 moves every integer off its default. For example, Streaming Bandwidth goes from 20 to
  // 27, the number the raw key check below expects.
  for (const auto& item : kIntegers) (settings.*item.set)(item.loadDefault + 7);
  // This lies above the largest signed 32-bit value, so the date must survive storage as an
  // unsigned number.
  settings.SetUpgradePromptDate(4000000000u);
  settings.SetDownloadPath(downloads.Path().c_str());
  settings.SetProxyName("proxy.example");
  settings.SetCdImagePath("/var/tmp/images");
  ASSERT_TRUE(settings.Save());

  sandbox.Reload();
  CPlayerSettings reloaded(profile, program.Path());
  ASSERT_TRUE(reloaded.Load());
  for (const auto& item : kIntegers) EXPECT_EQ((reloaded.*item.get)(), item.loadDefault + 7) << item.name;
  EXPECT_EQ(reloaded.GetUpgradePromptDate(), 4000000000u);
  EXPECT_EQ(Text(&CPlayerPrefs::GetDownloadPath, reloaded), downloads.Path());
  EXPECT_EQ(Text(&CPlayerPrefs::GetProxyName, reloaded), "proxy.example");
  EXPECT_EQ(Text(&CPlayerPrefs::GetCdImagePath, reloaded), "/var/tmp/images");
  EXPECT_EQ(platform::GetCurrentFolder(), downloads.Path());

  // Integers are stored as DWORDs, so other programs reading the key find the type they expect.
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, profile.SectionKeyPath("Settings"));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryDword("Streaming Bandwidth"), 27u);
  EXPECT_EQ(key->QueryString("Proxy Name"), "proxy.example");
}

// Save on a constructed object skips unset texts, keeping the existing Proxy Name and writing no
// Download Path. It still writes the integers, so Protocol is stored as its constructed 1.
TEST_F(PlayerSettingsTest, UnsetTextsAreNotWritten) {
  profile.WriteProfileString(kSettingsSection, "Proxy Name", "kept");
  CPlayerSettings settings(profile, program.Path());
  settings.Save();  // constructed: every text unset
  EXPECT_EQ(profile.GetProfileString(kSettingsSection, "Proxy Name", ""), "kept");
  EXPECT_EQ(profile.GetProfileString(kSettingsSection, "Download Path", "none"), "none");
  EXPECT_EQ(profile.GetProfileInt(kSettingsSection, "Protocol", 0), 1);
}

// For a stored folder that does not exist, Load falls back to Tracks, creates and enters it, and
// does not count the substitution as a change.
TEST_F(PlayerSettingsTest, AVanishedDownloadFolderFallsBackToTracks) {
  profile.WriteProfileString(kSettingsSection, "Download Path", (program.Path() + "gone/away").c_str());
  CPlayerSettings settings(profile, program.Path());
  settings.Load();
  EXPECT_EQ(Text(&CPlayerPrefs::GetDownloadPath, settings), program.Path() + "Tracks");
  EXPECT_TRUE(platform::FolderExists(program.Path() + "Tracks"));
  EXPECT_EQ(platform::GetCurrentFolder(), program.Path() + "Tracks/");
  EXPECT_FALSE(settings.IsChanged());
}

// A download folder whose letters the user's code page lacks reads with '?' for them: no folder
// this run can enter, not even one whose name is that text, so downloads go to the Tracks folder
// meanwhile. The stored folder stays the setting until the user picks another.
TEST_F(PlayerSettingsTest, ADownloadFolderTheCodePageCannotHoldIsKeptWhileTracksStandsIn) {
  // Skipped, with the reason Missing gives, when the system has no generated ISO-8859-1 locale.
  const testsupport::GeneratedLocale legacyLocale("de_DE", "ISO-8859-1");
  if (!legacyLocale.Missing().empty()) GTEST_SKIP() << legacyLocale.Missing();
  const std::string cyrillic = program.Path() + "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB8";
  ASSERT_TRUE(platform::CreateFolderTree(cyrillic));
  const std::string readAs = program.Path() + "?????";  // the folder as the legacy run reads it
  testsupport::TempFolder chosen;
  const auto nothing = [](CPlayerSettings&) {};
  // Per case: the trace name, whether a folder literally named as the read text is created, the
  // action between Load and Save, and the Download Path expected afterwards.
  const struct {
    const char* what;
    bool folderNamedAsRead;
    std::function<void(CPlayerSettings&)> use;
    std::string stored;
  } cases[] = {
      {"a start and exit", false, nothing, cyrillic},
      {"a start and exit beside a folder named as the path reads", true, nothing, cyrillic},
      {"Preferences closed unchanged", false, [](CPlayerSettings& s) {
         const std::string shown = s.DownloadPathText().value_or("");
         s.SetDownloadPath(shown.c_str());
       }, cyrillic},
      {"another folder chosen", false, [&](CPlayerSettings& s) { s.SetDownloadPath(chosen.Path().c_str()); }, chosen.Path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.folderNamedAsRead) {
      ASSERT_TRUE(platform::CreateFolderTree(readAs));
    }
    {
      // Written under UTF-8 so the profile holds the name's original bytes.
      testsupport::ScopedLocale utf8("C.UTF-8");
      profile.WriteProfileString(kSettingsSection, "Download Path", cyrillic.c_str());
      sandbox.Reload();
    }
    {
      testsupport::ScopedCLocale legacy(legacyLocale);
      ASSERT_TRUE(legacy.Set());
      CPlayerSettings settings(profile, program.Path());
      ASSERT_TRUE(settings.Load());
      EXPECT_EQ(Text(&CPlayerPrefs::GetDownloadPath, settings), program.Path() + "Tracks");
      EXPECT_EQ(platform::GetCurrentFolder(), program.Path() + "Tracks/");
      EXPECT_FALSE(settings.IsChanged());
      c.use(settings);
      ASSERT_TRUE(settings.Save());
      sandbox.Reload();
    }
    // Read back under UTF-8 so the stored bytes are compared with the original name.
    testsupport::ScopedLocale utf8("C.UTF-8");
    EXPECT_EQ(profile.GetProfileString(kSettingsSection, "Download Path", ""), c.stored);
    platform::RemoveFolder(readAs);
  }
}

TEST_F(PlayerSettingsTest, IsChangedReportsOneChangedValuePerCall) {
  CPlayerSettings settings(profile, program.Path());
  settings.Load();
  // Two values now differ, so IsChanged answers true twice and then false: one true per changed
  // value.
  settings.SetBufferMs(3000);
  settings.SetCdImagePath("/images");
  EXPECT_TRUE(settings.IsChanged());
  EXPECT_TRUE(settings.IsChanged());
  EXPECT_FALSE(settings.IsChanged());

  // Texts compare as text, and an unset text counts as empty.
  settings.SetProxyName("");
  EXPECT_FALSE(settings.IsChanged());
  settings.SetProxyName(nullptr);
  EXPECT_FALSE(settings.IsChanged());
  settings.SetProxyName("host");
  EXPECT_TRUE(settings.IsChanged());
  // Once the earlier "host" has been reported, equal text in another buffer is no change.
  settings.SetProxyName(std::string("host").c_str());
  EXPECT_FALSE(settings.IsChanged());
}

// These four have no copy taken at Load, so setting them leaves IsChanged false.
TEST_F(PlayerSettingsTest, ValuesWithoutASavedCopyNeverCountAsChanged) {
  CPlayerSettings settings(profile, program.Path());
  settings.Load();
  settings.SetDemoMode(1);
  settings.SetUpgradePrompt(0);
  settings.SetContinuousPlay(1);
  settings.SetShufflePlay(1);
  EXPECT_FALSE(settings.IsChanged());
}

// Text getters answer false and write nothing for an unset text, a null buffer, or a size with no
// room for the terminator; "abcdef" needs 7 bytes.
TEST(PlayerPrefs, TextGettersCheckTheBuffer) {
  CPlayerPrefs prefs;
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(prefs.GetProxyName(buffer, sizeof buffer));  // unset

  ASSERT_TRUE(prefs.SetProxyName("abcdef"));
  EXPECT_FALSE(prefs.GetProxyName(buffer, 6));  // one byte too short for the terminator
  // The 'x' fill is untouched.
  EXPECT_EQ(std::string(buffer, sizeof buffer), "xxxxxxxx");
  EXPECT_FALSE(prefs.GetProxyName(nullptr, 100));
  EXPECT_TRUE(prefs.GetProxyName(buffer, 7));
  EXPECT_STREQ(buffer, "abcdef");

  EXPECT_TRUE(prefs.SetProxyName(nullptr));
  EXPECT_FALSE(prefs.GetProxyName(buffer, sizeof buffer));
}

// LowerStreamingRate drops to the next level below among 112, 56, 40, 20, 18 and 14. For example,
// 1000 and 113 go to 112, and 57 goes to 56. Values of 14 and below, such as -3, stay, and it
// answers true only when the value changed.
TEST(PlayerSettings, LowerStreamingRateStepsDownOneLevel) {
  const struct {
    int from;
    int to;
  } steps[] = {{1000, 112}, {113, 112}, {112, 56}, {57, 56}, {56, 40}, {41, 40}, {40, 20},
               {21, 20},    {20, 18},   {19, 18}, {18, 14}, {15, 14}, {14, 14}, {-3, -3}};
  CPlayerSettings settings;
  for (const auto& step : steps) {
    settings.SetStreamingBandwidth(step.from);
    EXPECT_EQ(settings.LowerStreamingRate(), step.from != step.to) << step.from;
    EXPECT_EQ(settings.GetStreamingBandwidth(), step.to) << step.from;
  }

  settings.SetStreamingBandwidth(100);
  std::vector<int> seen;
  while (settings.LowerStreamingRate()) seen.push_back(settings.GetStreamingBandwidth());
  // Starting from 100, the calls walk every lower level and stop at 14.
  EXPECT_EQ(seen, (std::vector<int>{56, 40, 20, 18, 14}));
}

}  // namespace
