// The real player: the Preferences command sent to its window from another process, the sheet
// answered from the script (controls clicked, then OK). Music File Types' types are then tested
// with the store and desktop folders the player wrote, and a second opening, which shows the
// boxes of the types the player owns, changes no byte and mentions no browser. Choices made as a
// new user would make them outlive a restart.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/app_profile.h"
#include "foundation/program_folders.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "setuphelper/file_types.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "tests/app/player_process.h"
#include "tests/preferences/preferences_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kPreferencesCommand = 32797;

class PlayerDesk {
 public:
  PlayerDesk() {
    fs::create_directories(Root() + "run");
    chmod((Root() + "run").c_str(), 0700);
    fs::create_directories(Root() + "registry");
  }
  std::string Root() const { return m_folder.Path(); }
  std::map<std::string, std::string> Variables() const {
    return {{"TAVORO_REGISTRY_DIR", Root() + "registry/"}, {"XDG_DATA_HOME", Root() + "data"}, {"XDG_CONFIG_HOME", Root() + "config"},
            {"XDG_RUNTIME_DIR", Root() + "run"}, {"XDG_DATA_DIRS", Root() + "system:/usr/share"}, {"XDG_CONFIG_DIRS", Root() + "system-config"}};
  }
  std::vector<std::string> Environment() const {
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "TAVORO_AUDIO=null", "TAVORO_TEST_ANSWERS=" + Root() + "answers",
                                         "TAVORO_PROGRAM_DIR=" + Root()};
    for (const auto& [name, value] : Variables()) environment.push_back(name + "=" + value);
    return environment;
  }
  void Answers(const std::string& text) const { std::ofstream(Root() + "answers") << text; }
  std::unique_ptr<testsupport::ChildProcess> Start() const {
    return std::make_unique<testsupport::ChildProcess>("/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" 2>&1", PLAYER_PATH},
                                                       Environment());
  }
  // Sends the Preferences command to the player's window, as a menu choice would.
  int Command() const { return Send({"WM_COMMAND", std::to_string(kPreferencesCommand)}); }
  int Close() const { return Send({"WM_CLOSE"}); }
  int Send(const std::vector<std::string>& message) const {
    std::vector<std::string> arguments{"--wait", "20", "Tavoro Player"};
    arguments.insert(arguments.end(), message.begin(), message.end());
    testsupport::ChildProcess tool(platform::GetProgramFolder() + "winsend", arguments, Environment());
    return tool.Wait();
  }
  // Every file the registration may write, with its bytes.
  std::map<std::string, std::string> Written() const {
    std::map<std::string, std::string> files;
    for (const char* folder : {"data", "config", "registry"})
      if (fs::exists(Root() + folder))
        for (const auto& entry : fs::recursive_directory_iterator(Root() + folder))
          if (entry.is_regular_file() && entry.path().filename() != "HKEY_CURRENT_USER.ini.guard") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[entry.path().string()] = text.str();
          }
    return files;
  }
  // Runs the ownership test in this process over the player's store and folders.
  bool Owned(bool (*test)()) const {
    bool owned = false;
    Look([&] { owned = test(); });
    return owned;
  }
  // Runs look in this process over the player's store and folders.
  void Look(const std::function<void()>& look) const {
    for (const auto& [name, value] : Variables()) setenv(name.c_str(), value.c_str(), 1);
    platform::CloseRegistryStore();
    look();
    platform::CloseRegistryStore();
    for (const auto& [name, value] : Variables()) unsetenv(name.c_str());
  }

 private:
  testsupport::TempFolder m_folder;
};

TEST(PlayerFileTypes, EachBoxMakesItsTypesThePlayersAndASecondOkChangesNothing) {
  testsupport::RegistrySandbox outside;  // this process's own store, between the looks at the player's
  const struct {
    unsigned box;
    bool (*ours)();
  } boxes[] = {{1293, setuphelper::IsMp3TypeOurs},
               {1294, [] { return setuphelper::IsTrackTypeOurs() && setuphelper::IsQv1TypeOurs(); }},
               {1296, setuphelper::IsVoucherTypeOurs}};
  for (const auto& c : boxes) {
    SCOPED_TRACE(c.box);
    PlayerDesk desk;
    const std::string box = std::to_string(c.box);
    // The second opening clicks the box twice: a box shown ticked stays ticked.
    desk.Answers("sheet:Preferences " + box + " 1\nsheet:Preferences " + box + " " + box + " 1\n");
    auto player = desk.Start();
    std::vector<std::string> seen;
    ASSERT_TRUE(apptest::WaitForLine(*player, "instance first", &seen)) << testing::PrintToString(seen);
    ASSERT_EQ(desk.Command(), 0);
    ASSERT_TRUE(apptest::WaitForLine(*player, "answer sheet:Preferences 1", &seen)) << testing::PrintToString(seen);
    for (const auto& other : boxes) EXPECT_EQ(desk.Owned(other.ours), other.box == c.box) << other.box;
    const auto first = desk.Written();

    seen.clear();
    ASSERT_EQ(desk.Command(), 0);
    ASSERT_TRUE(apptest::WaitForLine(*player, "answer sheet:Preferences 1", &seen)) << testing::PrintToString(seen);
    for (const std::string& line : seen) EXPECT_EQ(line.find("box:"), std::string::npos) << line;
    EXPECT_EQ(desk.Written(), first);
    EXPECT_TRUE(desk.Owned(c.ours));
    player->Kill();
  }
}

TEST(PlayerPreferences, ChoicesMadeAsANewUserWouldAreKeptAfterARestart) {
  testsupport::RegistrySandbox outside;
  PlayerDesk desk;
  const std::string faceplates = desk.Root() + "My Faceplates/", tracks = desk.Root() + "My Tracks/";
  fs::create_directories(faceplates);
  fs::create_directories(tracks);
  // Both Browse buttons, the HTTP proxy and the faster playback, then OK.
  desk.Answers("folder " + faceplates + "\nfolder " + tracks + "\nsheet:Preferences 1041 1040 1170 1299 1\n");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto player = desk.Start();
    std::vector<std::string> seen;
    ASSERT_TRUE(apptest::WaitForLine(*player, "instance first", &seen)) << testing::PrintToString(seen);
    if (run == 0) {
      ASSERT_EQ(desk.Command(), 0);
      ASSERT_TRUE(apptest::WaitForLine(*player, "answer sheet:Preferences 1", &seen)) << testing::PrintToString(seen);
    }
    ASSERT_EQ(desk.Close(), 0);
    EXPECT_EQ(testsupport::ExitCode(player->Wait()), 0);
  }
  desk.Look([&] {
    CAppProfile& profile = CAppProfile::Program();
    EXPECT_EQ(profile.GetProfileString("Settings", foundation::kFaceplatesPathValue), faceplates);
    EXPECT_EQ(profile.GetProfileString("Settings", "Download Path"), tracks);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Use Proxy", -1), 1);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Performance Tradeoff", -1), 0);
  });
}

}  // namespace
