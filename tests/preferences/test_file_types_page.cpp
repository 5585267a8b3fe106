// The Music File Types page over a scratch registry store and scratch desktop folders: what each
// box writes (compared with what Porlan's export writes for the same program), that the boxes
// show the types the player owns, and when the browser must be restarted.
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/dde.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "resources/preferences_ids.h"
#include "setuphelper/file_types.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "tests/preferences/preferences_fixture.h"

namespace {

using preferencestest::Keys;
using preferencestest::PreferencesTest;
namespace fs = std::filesystem;

constexpr int kFileTypesPage = 4;

// A registry store and desktop folders of their own, and a runtime folder for DDE, for the
// object's lifetime; the fixture's store comes back afterwards.
class ScratchDesk {
 public:
  explicit ScratchDesk(const testsupport::RegistrySandbox& previous) : m_previous(previous) {
    fs::create_directories(Runtime());
    chmod(Runtime().c_str(), 0700);
    fs::create_directories(Registry());
    for (const auto& [name, value] : Variables()) setenv(name.c_str(), value.c_str(), 1);
    platform::CloseRegistryStore();
  }
  ~ScratchDesk() {
    for (const auto& [name, value] : Variables()) unsetenv(name.c_str());
    setenv("TAVORO_REGISTRY_DIR", m_previous.Folder().c_str(), 1);
    platform::CloseRegistryStore();
  }
  std::string Root() const { return m_folder.Path(); }
  std::string Registry() const { return Root() + "registry/"; }
  std::string Runtime() const { return Root() + "run"; }
  std::map<std::string, std::string> Variables() const {
    return {{"TAVORO_REGISTRY_DIR", Registry()}, {"XDG_DATA_HOME", Root() + "data"}, {"XDG_CONFIG_HOME", Root() + "config"},
            {"XDG_RUNTIME_DIR", Runtime()}, {"XDG_DATA_DIRS", Root() + "system:/usr/share"}, {"XDG_CONFIG_DIRS", Root() + "system-config"}};
  }
  // What the type registration wrote: the classes root and the desktop folders, by path below the
  // scratch folder.
  std::map<std::string, std::string> Written() const {
    platform::CloseRegistryStore();
    std::map<std::string, std::string> files;
    for (const char* folder : {"data", "config"})
      if (fs::exists(Root() + folder))
        for (const auto& entry : fs::recursive_directory_iterator(Root() + folder))
          if (entry.is_regular_file()) files[entry.path().string().substr(Root().size())] = Read(entry.path().string());
    files["HKEY_CLASSES_ROOT.ini"] = Read(Registry() + "HKEY_CLASSES_ROOT.ini");
    return files;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  const testsupport::RegistrySandbox& m_previous;
  testsupport::TempFolder m_folder;
};

// Runs Porlan's export over the desk's store and folders, as a setup program runs it.
void RunPorlanCall(const ScratchDesk& desk, const std::string& function, const std::string& program) {
  std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
  for (const auto& [name, value] : desk.Variables()) environment.push_back(name + "=" + value);
  testsupport::ChildProcess call(platform::GetProgramFolder() + "porlan-call", {function, program}, environment);
  std::string line, result;
  while (call.ReadLine(line, 60000)) result = line;
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_EQ(result, "1");
}

// What the export writes for this program.
std::map<std::string, std::string> WrittenByPorlan(const std::string& function) {
  testsupport::RegistrySandbox unused;
  ScratchDesk desk(unused);
  RunPorlanCall(desk, function, platform::GetProgramFile());
  return desk.Written();
}

class FileTypesPageTest : public PreferencesTest {
 protected:
  // Opens the page, ticks the boxes and presses OK; the questions asked.
  std::vector<std::string> Tick(const std::vector<unsigned>& boxes) {
    Open(kFileTypesPage);
    for (unsigned box : boxes)
      if (!Field(box)->GetCheck()) Field(box)->Click();
    std::vector<std::string> asked;
    EXPECT_TRUE(PressOkAndApply(&asked));
    return asked;
  }
  std::map<unsigned, int> Shown() {
    Open(kFileTypesPage);
    std::map<unsigned, int> shown;
    for (unsigned box : {IDC_TYPE_MP3, IDC_TYPE_TRACKS, IDC_TYPE_LINKS}) shown[box] = Field(box)->GetCheck();
    m_sheet.reset();
    return shown;
  }
};

TEST_F(FileTypesPageTest, TheBoxesShowTheTypesThatTheSetupMadeThePlayers) {
  const struct {
    const char* function;
    std::map<unsigned, int> shown;
  } cases[] = {{nullptr, {{IDC_TYPE_MP3, 0}, {IDC_TYPE_TRACKS, 0}, {IDC_TYPE_LINKS, 0}}},
               {"SetMp3Type", {{IDC_TYPE_MP3, 1}, {IDC_TYPE_TRACKS, 0}, {IDC_TYPE_LINKS, 0}}},
               {"SetQVTypes", {{IDC_TYPE_MP3, 0}, {IDC_TYPE_TRACKS, 1}, {IDC_TYPE_LINKS, 1}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function ? c.function : "nothing");
    ScratchDesk desk(m_sandbox);
    if (c.function) RunPorlanCall(desk, c.function, PLAYER_PATH);
    platform::CloseRegistryStore();
    EXPECT_EQ(Shown(), c.shown);
  }
  // Another program registered for the same types: not the player's.
  ScratchDesk desk(m_sandbox);
  RunPorlanCall(desk, "SetMp3Type", "/usr/bin/other-player");
  platform::CloseRegistryStore();
  EXPECT_EQ(Shown().at(IDC_TYPE_MP3), 0);
}

TEST_F(FileTypesPageTest, MusicFilesAreWrittenExactlyAsPorlansExportWritesThem) {
  const auto reference = WrittenByPorlan("SetMp3Type");
  ScratchDesk desk(m_sandbox);
  Tick({IDC_TYPE_MP3});
  const auto written = desk.Written();
  EXPECT_EQ(written.size(), reference.size());
  for (const auto& [path, bytes] : reference) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(written.count(path));
    EXPECT_EQ(written.at(path), bytes);
  }
}

TEST_F(FileTypesPageTest, TheBrowserIsToldToRestartWhenItAnswersOrCannotBeNamed) {
  const struct {
    const char* name;
    bool named;     // the registry names the browser
    bool answers;   // a stand-in answers on "WWW_OpenURL" under its name
    bool told;
  } cases[] = {{"silent browser", true, false, false}, {"answering browser", true, true, true}, {"no browser", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDesk desk(m_sandbox);
    // Only the scratch folders can name a desktop browser.
    setenv("XDG_DATA_DIRS", (desk.Root() + "system").c_str(), 1);
    if (c.named) {
      platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\.htm")->SetString("", "WebDocument");
      platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\WebDocument\\shell\\open\\command")
          ->SetString("", "\"/opt/web/NETSCAPE.EXE\" -url %1");
    }
    platform::DdeService::Handlers handlers;
    handlers.connect = [](const std::string& topic) { return topic == "WWW_OpenURL"; };
    std::unique_ptr<platform::DdeService> browser;
    if (c.answers) {
      browser = platform::DdeService::Register("NETSCAPE", handlers);
      ASSERT_NE(browser, nullptr);
    }
    EXPECT_EQ(Keys(Tick({IDC_TYPE_LINKS})), c.told ? std::vector<std::string>{"box:1105"} : std::vector<std::string>{});
  }
}

TEST_F(FileTypesPageTest, AStoreThatCannotBeWrittenNamesEachFailedTypeOnce) {
  ScratchDesk desk(m_sandbox);
  // The store's folder is a plain file: nothing can be written there, not even by root.
  fs::remove_all(desk.Registry());
  std::ofstream(desk.Registry().substr(0, desk.Registry().size() - 1)) << "x";
  platform::CloseRegistryStore();
  const auto asked = Tick({IDC_TYPE_MP3, IDC_TYPE_TRACKS});
  EXPECT_EQ(Keys(asked), (std::vector<std::string>{"box:3071", "box:3071"}));
}

}  // namespace
