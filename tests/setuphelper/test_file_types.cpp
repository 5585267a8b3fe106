#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>

#include "desktop_sandbox.h"
#include "platform/registry.h"
#include "setuphelper/desktop_entry.h"
#include "setuphelper/desktop_registration.h"
#include "setuphelper/file_types.h"
#include "setuphelper/type_sets.h"
#include "support/ended_process.h"
#include "support/environment_override.h"
#include "support/run_without_root.h"
#include "support/scoped_locale.h"

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using namespace setuphelper;

constexpr const char* kProgram = "/opt/tavoro player/TavoroPlayer";
constexpr const char* kCommand = "\"/opt/tavoro player/TavoroPlayer\" \"%1\"";

std::optional<std::string> ClassesString(const std::string& key, const std::string& value) {
  auto opened = RegistryKey::Open(RegistryRoot::ClassesRoot, key);
  return opened ? opened->QueryString(value) : std::nullopt;
}

std::optional<std::string> ViewersString(const std::string& value) {
  auto opened = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Netscape\\Netscape Navigator\\Viewers");
  return opened ? opened->QueryString(value) : std::nullopt;
}

RegistryKey Viewers() {
  return *RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Netscape\\Netscape Navigator\\Viewers");
}

struct RowCase {
  const char* extension;
  const char* progId;
  const char* contentType;
  const char* description;
  const char* icon;
  bool editFlags;
};

TEST(FileTypes, RegisteringThePlayersTypesWritesEveryRowExactly) {
  setuphelpertest::DesktopSandbox sandbox;
  ASSERT_TRUE(RegisterTrackType(kProgram));
  ASSERT_TRUE(RegisterQv1Type(kProgram));
  ASSERT_TRUE(RegisterVoucherTypes(kProgram));
  ASSERT_TRUE(RegisterFileType(kMp3TypeRow, kProgram));
  sandbox.Registry().Reload();  // read back from the files, as the player would

  const RowCase rows[] = {
      {".vqt", "QVplayer.Document", "audio/x-tavoro-file", "Tavoro Player File", "/opt/tavoro player/TavoroPlayer,-366", false},
      {".qv1", "QVplayer.qv1.Document", "audio/x-tavoro-file", "Tavoro Player File", "/opt/tavoro player/TavoroPlayer,-627", false},
      {".qsl", "QVplayer.qv1.Document", "audio/x-tavoro-file", "Tavoro Player File", "/opt/tavoro player/TavoroPlayer,-627", false},
      {".mp3", "QVplayer.mp3.Document", "audio/x-tavoro-file", "Tavoro Player File", "/opt/tavoro player/TavoroPlayer,-627", false},
      {".qvv", "qvvfile", "audio/x-tavoro", "Tavoro Audio Voucher File", nullptr, true},
      {".qvvs", "qvvsfile", "audio/x-tavoro-secure", "Tavoro Audio Secure Voucher", nullptr, true},
  };
  for (const RowCase& row : rows) {
    SCOPED_TRACE(row.extension);
    EXPECT_EQ(ClassesString(row.extension, ""), row.progId);
    EXPECT_EQ(ClassesString(row.extension, "Content Type"), row.contentType);
    EXPECT_EQ(ClassesString(row.progId, ""), row.description);
    EXPECT_EQ(ClassesString(std::string(row.progId) + "\\Shell\\open\\command", ""), kCommand);
    // ".qsl" shares the ".qv1" ProgID, so it shows that ProgID's icon.
    EXPECT_EQ(ClassesString(std::string(row.progId) + "\\DefaultIcon", ""),
              row.icon ? std::optional<std::string>(row.icon) : std::nullopt);
    auto progId = RegistryKey::Open(RegistryRoot::ClassesRoot, row.progId);
    ASSERT_TRUE(progId);
    EXPECT_EQ(progId->QueryBinary("EditFlags"),
              row.editFlags ? std::optional<std::vector<uint8_t>>({0, 0, 1, 0}) : std::nullopt);
  }
  EXPECT_EQ(ClassesString("MIME\\Database\\Content Type\\audio/x-tavoro", "Extension"), ".qvv");
  EXPECT_EQ(ClassesString("MIME\\Database\\Content Type\\audio/x-tavoro-file", "Extension"), ".vqt");
  EXPECT_EQ(ClassesString("MIME\\Database\\Content Type\\audio/x-tavoro-secure", "Extension"), ".qvvs");
  EXPECT_FALSE(RegistryKey::Open(RegistryRoot::ClassesRoot, "MIME\\Database\\Content Type\\audio/mpeg"));

  auto suffixes = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Netscape\\Netscape Navigator\\Suffixes");
  ASSERT_TRUE(suffixes);
  EXPECT_EQ(suffixes->QueryString("audio/x-tavoro"), "qvv");
  EXPECT_EQ(suffixes->QueryString("audio/x-tavoro-secure"), "qvvs");
  EXPECT_EQ(suffixes->QueryString("audio/x-tavoro-file"), "vqt,qv1,qsl");
  for (const char* type : {"audio/x-tavoro", "audio/x-tavoro-secure", "audio/x-tavoro-file"}) {
    EXPECT_EQ(ViewersString(type), kCommand) << type;
  }
}

TEST(FileTypes, NetscapeViewerListScans) {
  struct ScanCase {
    const char* name;
    std::vector<std::string> before;     // TYPE1, TYPE2, ...
    std::vector<std::string> after;
  };
  const std::string link = "audio/x-tavoro";
  const std::string secure = "audio/x-tavoro-secure";
  const ScanCase cases[] = {
      {"no keys at all", {}, {link, secure}},
      {"other types first", {"video/x-a", "audio/x-b"}, {"video/x-a", "audio/x-b", link, secure}},
      {"both present", {"video/x-a", link, secure}, {"video/x-a", link, secure}},
      // The second scan starts after the first type's slot, so the secure entry standing below
      // it is not seen and is entered again.
      {"reversed", {secure, link}, {secure, link, secure}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    setuphelpertest::DesktopSandbox sandbox;
    for (size_t n = 0; n < c.before.size(); ++n) Viewers().SetString("TYPE" + std::to_string(n + 1), c.before[n]);
    ASSERT_TRUE(RegisterWithNetscape(kProgram));
    ASSERT_TRUE(RegisterWithNetscape(kProgram));  // a second call adds nothing
    sandbox.Registry().Reload();
    for (size_t n = 0; n < c.after.size(); ++n) EXPECT_EQ(ViewersString("TYPE" + std::to_string(n + 1)), c.after[n]);
    EXPECT_EQ(ViewersString("TYPE" + std::to_string(c.after.size() + 1)), std::nullopt);
  }
}

TEST(FileTypes, AFullViewerListIsLeftAloneAndTheCallSucceeds) {
  setuphelpertest::DesktopSandbox sandbox;
  RegistryKey viewers = Viewers();
  for (int n = 1; n <= kNetscapeTypeSlots; ++n) viewers.SetString("TYPE" + std::to_string(n), "video/x-" + std::to_string(n));
  ASSERT_TRUE(RegisterWithNetscape(kProgram));
  sandbox.Registry().Reload();
  for (int n = 1; n <= kNetscapeTypeSlots; ++n) ASSERT_EQ(ViewersString("TYPE" + std::to_string(n)), "video/x-" + std::to_string(n));
  EXPECT_EQ(ViewersString("TYPE999"), std::nullopt);
  EXPECT_EQ(ViewersString("audio/x-tavoro"), kCommand);
}

TEST(FileTypes, OwnershipNeedsTheExactRowThePlayersCommandAndTheDesktopDefault) {
  struct OwnerCase {
    const char* name;
    const char* progId;
    const char* contentType;
    const char* command;
    const char* mimeapps;
    bool ours;
  };
  const char* ourDefault = "[Default Applications]\naudio/x-tavoro-file=tavoro-player.desktop;\n";
  const OwnerCase cases[] = {
      {"ours", "QVplayer.Document", "audio/x-tavoro-file", "\"/opt/TavoroPlayer\" \"%1\"", ourDefault, true},
      {"old Windows command, any case", "QVplayer.Document", "audio/x-tavoro-file",
       "\"C:\\Program Files\\Tavoro\\tavoroplayer.EXE\" \"%1\"", ourDefault, true},
      {"another program", "QVplayer.Document", "audio/x-tavoro-file", "\"/usr/bin/vlc\" \"%1\"", ourDefault, false},
      {"ProgID differs in case", "qvplayer.document", "audio/x-tavoro-file", "\"/opt/TavoroPlayer\" \"%1\"", ourDefault, false},
      {"type differs in case", "QVplayer.Document", "audio/X-tavoro-file", "\"/opt/TavoroPlayer\" \"%1\"", ourDefault, false},
      {"default changed to another program", "QVplayer.Document", "audio/x-tavoro-file", "\"/opt/TavoroPlayer\" \"%1\"",
       "[Default Applications]\naudio/x-tavoro-file=vlc.desktop;tavoro-player.desktop;\n", false},
      {"no default", "QVplayer.Document", "audio/x-tavoro-file", "\"/opt/TavoroPlayer\" \"%1\"", "", false},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    setuphelpertest::DesktopSandbox sandbox;
    auto extension = RegistryKey::Create(RegistryRoot::ClassesRoot, ".vqt");
    extension->SetString("", c.progId);
    extension->SetString("Content Type", c.contentType);
    RegistryKey::Create(RegistryRoot::ClassesRoot, std::string(c.progId) + "\\Shell\\open\\command")->SetString("", c.command);
    setuphelpertest::WriteFileText(sandbox.Config() + "/mimeapps.list", c.mimeapps);
    EXPECT_EQ(IsTrackTypeOurs(), c.ours);
  }
}

// The user's mimeapps.list kept elsewhere through a link (a dotfiles folder): the registration
// writes the list where it is, keeps its other lines, and the link stays a link.
TEST(FileTypes, AMimeappsListBehindALinkIsWrittenWhereTheLinkLeads) {
  setuphelpertest::DesktopSandbox sandbox;
  const std::string kept = sandbox.Root() + "dotfiles/mimeapps.list";
  const std::string list = sandbox.Config() + "/mimeapps.list";
  setuphelpertest::WriteFileText(kept, "[Default Applications]\ntext/plain=editor.desktop;\n");
  std::filesystem::create_directories(sandbox.Config());
  std::filesystem::create_symlink(kept, list);
  ASSERT_TRUE(RegisterTrackFileTypes(kProgram));
  EXPECT_TRUE(std::filesystem::is_symlink(list));
  const std::string text = setuphelpertest::ReadFileText(kept);
  EXPECT_NE(text.find("text/plain=editor.desktop;"), std::string::npos) << text;
  EXPECT_NE(text.find("audio/x-tavoro-file=tavoro-player.desktop;"), std::string::npos) << text;
  EXPECT_TRUE(IsTrackTypeOurs());
}

// A registration killed before its rename left its temporary file beside the user's list, in a
// folder other programs share: the next registration takes it away, and nothing of anyone else's.
TEST(FileTypes, ARegistrationRemovesWhatAKilledOneLeftBesideTheUsersList) {
  setuphelpertest::DesktopSandbox sandbox;
  std::filesystem::create_directories(sandbox.Config());
  const pid_t ended = testsupport::EndedProcess();
  const std::string left = "mimeapps.list.tavoro-tmp-" + std::to_string(ended) + "-aB3xY9";
  const std::vector<std::string> others = {"mimeapps.list.backup", "other.list.tavoro-tmp-" + std::to_string(ended) + "-aB3xY9"};
  for (const std::string& name : others) setuphelpertest::WriteFileText(sandbox.Config() + "/" + name, "someone else's\n");
  setuphelpertest::WriteFileText(sandbox.Config() + "/" + left, "left by a killed registration\n");
  ASSERT_TRUE(RegisterTrackFileTypes(kProgram));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.Config())) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"mimeapps.list", others[0], others[1]}));
}

TEST(FileTypes, NothingRegisteredIsNotOurs) {
  setuphelpertest::DesktopSandbox sandbox;
  EXPECT_FALSE(IsTrackTypeOurs());
  EXPECT_FALSE(IsQv1TypeOurs());
  EXPECT_FALSE(IsVoucherTypeOurs());
  EXPECT_FALSE(IsMp3TypeOurs());
}

TEST(FileTypes, DesktopExecQuotesThePathOnlyWhereTheEntryRulesAskForIt) {
  struct ExecCase {
    const char* path;
    const char* exec;
  };
  const ExecCase cases[] = {
      {"/opt/TavoroPlayer", "/opt/TavoroPlayer %f"},
      {"/usr/lib/tavoro-1.0/Tavoro_Player+x=y", "/usr/lib/tavoro-1.0/Tavoro_Player+x=y %f"},
      {"/opt/100%/TavoroPlayer", "/opt/100%%/TavoroPlayer %f"},
      {"/a b/TavoroPlayer", R"("/a b/TavoroPlayer" %f)"},
      {"/a b/\"q\"/TavoroPlayer", R"("/a b/\\"q\\"/TavoroPlayer" %f)"},
      {"/a$`/100%/x\\y", R"("/a\\$\\`/100%%/x\\\\y" %f)"},
      {"/opt/it's/TavoroPlayer", R"("/opt/it's/TavoroPlayer" %f)"},
      {"/opt/a;b/TavoroPlayer", R"("/opt/a;b/TavoroPlayer" %f)"},
  };
  for (const ExecCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::string exec;
    ASSERT_TRUE(DesktopExecValue(c.path, exec));
    EXPECT_EQ(exec, c.exec);
  }
  for (const char* bad : {"/a\nb", "", "TavoroPlayer", "./TavoroPlayer", "bin/TavoroPlayer", "~/TavoroPlayer"}) {
    std::string exec;
    EXPECT_FALSE(DesktopExecValue(bad, exec)) << bad;
  }
}

// The Music File Types page registers the program it runs from; a path that is empty (the
// system did not tell it) or relative would make commands that run whatever the folder of the
// moment holds.
TEST(FileTypes, TheTypeSetsRefuseAnEmptyOrRelativeProgramPathAndWriteNothing) {
  setuphelpertest::DesktopSandbox sandbox;
  const auto files = setuphelpertest::Contents(sandbox.Root());
  const auto store = setuphelpertest::Contents(sandbox.Registry().Folder());
  for (const char* bad : {"", "TavoroPlayer", "./TavoroPlayer", "bin/TavoroPlayer"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RegisterMp3Types(bad));
    EXPECT_FALSE(RegisterTrackFileTypes(bad));
    EXPECT_FALSE(RegisterLinkTypes(bad));
    EXPECT_FALSE(RegisterSongListType(bad));
    EXPECT_FALSE(RegisterWithNetscape(bad));
  }
  for (const char* key : {".mp3", ".vqt", ".qv1", ".qsl", ".qvv", ".qvvs", "MIME"})
    EXPECT_FALSE(RegistryKey::Open(RegistryRoot::ClassesRoot, key)) << key;
  EXPECT_FALSE(RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Netscape"));
  EXPECT_EQ(setuphelpertest::Contents(sandbox.Root()), files);
  EXPECT_EQ(setuphelpertest::Contents(sandbox.Registry().Folder()), store);
}

// A home folder whose name is not UTF-8 under a UTF-8 locale cannot be held in the code page:
// read back through it, it would name a folder beside it. Without another home (an account with
// no entry) the registration fails and writes nothing, there or anywhere beside it.
TEST(FileTypes, AHomeTheCodePageCannotHoldIsNeverWrittenBeside) {
  setuphelpertest::DesktopSandbox sandbox;
  testsupport::ScopedLocale locale("C.UTF-8");
  const std::string home = sandbox.Root() + "pl\xE9home";
  ASSERT_TRUE(std::filesystem::create_directory(home));
  // Open to the user without an account, so that a stray folder could be made.
  for (const std::string& folder : {sandbox.Root(), home}) std::filesystem::permissions(folder, std::filesystem::perms::all);
  testsupport::EnvironmentOverride homeOverride("HOME", home.c_str());
  testsupport::EnvironmentOverride noData("XDG_DATA_HOME", nullptr);
  testsupport::EnvironmentOverride noConfig("XDG_CONFIG_HOME", nullptr);
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox.Root())) names.insert(entry.path().string());
    return names;
  };
  const auto before = listing();
  const std::optional<std::string> registered =
      testsupport::RunAsUserWithoutAccount([] { return RegisterDesktopTypes(kProgram, {"audio/mpeg"}) ? "1" : "0"; });
  if (!registered) GTEST_SKIP() << "only root can run as a user without an account entry";
  EXPECT_EQ(*registered, "0");
  EXPECT_EQ(listing(), before);
}

// Runs the call on a thread of its own and gives it 30 s. A call still running then is stuck on
// the fifo: a writer that opens and closes it lets the call go, so the test ends either way.
template <typename Call>
bool EndsBesideFifo(const std::string& fifo, Call call) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return true;
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  return false;
}

// The page asks whether each type is the player's, and the browser probe which program the
// desktop runs for web addresses: a fifo as the user's mimeapps.list must hold neither up. It
// is no list, so the next list in the desktop's order answers.
TEST(FileTypes, AFifoAsTheUsersListIsPassedOverWithoutWaiting) {
  setuphelpertest::DesktopSandbox sandbox;
  const std::string fifo = sandbox.Config() + "/mimeapps.list";
  std::filesystem::create_directories(sandbox.Config());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string systemConfig = sandbox.Root() + "system-config";
  setuphelpertest::WriteFileText(systemConfig + "/mimeapps.list",
                                 "[Default Applications]\naudio/mpeg=tavoro-player.desktop;\nx-scheme-handler/http=webby.desktop;\n");
  setenv("XDG_CONFIG_DIRS", systemConfig.c_str(), 1);

  bool ours = true;
  EXPECT_TRUE(EndsBesideFifo(fifo, [&] { ours = IsDesktopDefault("audio/mpeg"); }));
  EXPECT_FALSE(ours);  // the user's own list decides that, and there is none
  std::optional<std::string> browser;
  EXPECT_TRUE(EndsBesideFifo(fifo, [&] { browser = DesktopDefaultFor("x-scheme-handler/http"); }));
  EXPECT_EQ(browser, "webby.desktop");
  unsetenv("XDG_CONFIG_DIRS");

  struct stat info {};
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
