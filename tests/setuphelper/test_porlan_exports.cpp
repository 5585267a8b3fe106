// The exports of libporlan.so, called through porlan-call the way a setup program calls them,
// and what they wrote read back by the desktop's own tools (gio, xdg-mime,
// desktop-file-validate) and by the player's side of the registry.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "desktop_sandbox.h"
#include "platform/named_mutex.h"
#include "setuphelper/file_types.h"
#include "setuphelper/player_probe.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

namespace {

using setuphelpertest::Contents;
using setuphelpertest::DesktopSandbox;
using setuphelpertest::ReadFileText;
using setuphelpertest::WriteFileText;

struct Outcome {
  int status = -1;  // exit status, -1 when it did not end normally
  std::string output;
};

Outcome RunTool(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment) {
  testsupport::ChildProcess child(program, arguments, environment);
  Outcome outcome;
  if (!child.Started()) return outcome;
  for (const std::string& line : child.ReadAllLines(60000)) outcome.output += line + "\n";
  const int status = child.Wait();
  outcome.status = testsupport::ExitCode(status);
  return outcome;
}

// In the sandbox, and in a UTF-8 locale as on a desktop: gio's answers quote the type with
// typographic quotes there, and with plain ones in the C locale a bare machine may have.
Outcome RunTool(const std::string& program, const std::vector<std::string>& arguments, const DesktopSandbox& sandbox) {
  std::vector<std::string> environment = sandbox.Environment();
  environment.push_back("LC_ALL=C.UTF-8");
  return RunTool(program, arguments, environment);
}

std::string ContentType(const std::string& path, const DesktopSandbox& sandbox) {
  const Outcome info = RunTool("gio", {"info", "-a", "standard::content-type", path}, sandbox);
  const size_t at = info.output.find("standard::content-type: ");
  if (at == std::string::npos) return "";
  const size_t start = at + 24;
  return info.output.substr(start, info.output.find('\n', start) - start);
}

// A stand-in player program, by default in a folder whose name holds a blank and a quote: it
// writes its own path and its arguments, one a line, into the fifo beside it.
struct FakePlayer {
  explicit FakePlayer(const DesktopSandbox& sandbox, const std::string& folderName = "my \"player dir")
      : folder(sandbox.Root() + folderName + "/"), path(folder + "TavoroPlayer"), fifo(sandbox.Root() + "launched") {
    std::filesystem::create_directories(folder);
    WriteFileText(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + fifo + "'\n");
    chmod(path.c_str(), 0755);
    mkfifo(fifo.c_str(), 0600);
  }
  std::string folder, path, fifo;
};

// The lines the fake player wrote, read until it closed the fifo or 30 s passed.
std::vector<std::string> ReadLaunch(int fifo) {
  std::string text;
  for (;;) {
    pollfd ready{fifo, POLLIN, 0};
    if (poll(&ready, 1, 30000) <= 0) break;
    char buffer[4096];
    const ssize_t got = read(fifo, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 || !text.empty()) break;
      continue;  // no writer yet
    }
    text.append(buffer, static_cast<size_t>(got));
    if (std::count(text.begin(), text.end(), '\n') >= 2) break;
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(PorlanExports, SetQVTypesRegistersWithTheRegistryAndTheDesktop) {
  DesktopSandbox sandbox;
  FakePlayer player(sandbox);
  const std::string mimeapps = sandbox.Config() + "/mimeapps.list";
  WriteFileText(mimeapps, "[Default Applications]\ntext/html=firefox.desktop;\n\n[Added Associations]\naudio/x-tavoro=vlc.desktop;\n");

  const Outcome first = RunTool("porlan-call", {"SetQVTypes", player.path}, sandbox);
  ASSERT_EQ(first.status, 0);
  EXPECT_EQ(first.output, "1\n");

  struct TypeCase {
    const char* name;
    const char* type;
  };
  for (const TypeCase& c : {TypeCase{"a.vqt", "audio/x-tavoro-file"}, TypeCase{"a.qv1", "audio/x-tavoro-file"},
                            TypeCase{"a.qsl", "audio/x-tavoro-file"}, TypeCase{"a.qvv", "audio/x-tavoro"},
                            TypeCase{"a.qvvs", "audio/x-tavoro-secure"}}) {
    WriteFileText(sandbox.Root() + c.name, "some content");
    EXPECT_EQ(ContentType(sandbox.Root() + c.name, sandbox), c.type) << c.name;
    EXPECT_EQ(RunTool("xdg-mime", {"query", "default", c.type}, sandbox).output, "tavoro-player.desktop\n") << c.type;
    const std::string gio = RunTool("gio", {"mime", c.type}, sandbox).output;
    EXPECT_NE(gio.find(std::string(c.type) + "”: tavoro-player.desktop"), std::string::npos) << gio;
    // Listed for the type as well, where a file manager's "Open With" and a reset default look.
    EXPECT_NE(gio.find("Registered applications:\n\ttavoro-player.desktop\n"), std::string::npos) << gio;
  }
  const std::string entry = sandbox.Data() + "/applications/tavoro-player.desktop";
  const Outcome validated = RunTool("desktop-file-validate", {entry}, sandbox);
  EXPECT_EQ(validated.status, 0) << validated.output;
  EXPECT_EQ(validated.output, "");
  const std::string text = ReadFileText(mimeapps);
  EXPECT_NE(text.find("text/html=firefox.desktop;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Added Associations]\naudio/x-tavoro=vlc.desktop;\n"), std::string::npos) << text;

  // The entry starts the program with the document as its one argument.
  const int fifo = open(player.fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  EXPECT_EQ(RunTool("gio", {"launch", entry, sandbox.Root() + "a.vqt"}, sandbox).status, 0);
  EXPECT_EQ(ReadLaunch(fifo), (std::vector<std::string>{player.path, sandbox.Root() + "a.vqt"}));
  close(fifo);

  // The player's side reads the same rows as its own.
  sandbox.Registry().Reload();
  EXPECT_TRUE(setuphelper::IsTrackTypeOurs());
  EXPECT_TRUE(setuphelper::IsQv1TypeOurs());
  EXPECT_TRUE(setuphelper::IsVoucherTypeOurs());
  EXPECT_FALSE(setuphelper::IsMp3TypeOurs());

  const auto before = Contents(sandbox.Root());
  EXPECT_EQ(RunTool("porlan-call", {"SetQVTypes", player.path}, sandbox).output, "1\n");
  EXPECT_EQ(Contents(sandbox.Root()), before);
}

TEST(PorlanExports, SetMp3TypeMakesThePlayerTheDefaultButLeavesMp3FilesTyped) {
  DesktopSandbox sandbox;
  FakePlayer player(sandbox);
  EXPECT_EQ(RunTool("porlan-call", {"SetMp3Type", player.path}, sandbox).output, "1\n");
  WriteFileText(sandbox.Root() + "a.mp3", "some content");
  EXPECT_EQ(ContentType(sandbox.Root() + "a.mp3", sandbox), "audio/mpeg");
  EXPECT_EQ(RunTool("xdg-mime", {"query", "default", "audio/mpeg"}, sandbox).output, "tavoro-player.desktop\n");
  sandbox.Registry().Reload();
  EXPECT_TRUE(setuphelper::IsMp3TypeOurs());
  EXPECT_FALSE(setuphelper::IsTrackTypeOurs());

  // Registering the player's own types later keeps audio/mpeg in the entry.
  EXPECT_EQ(RunTool("porlan-call", {"SetQVTypes", player.path}, sandbox).output, "1\n");
  EXPECT_NE(ReadFileText(sandbox.Data() + "/applications/tavoro-player.desktop").find("audio/mpeg;"), std::string::npos);
  EXPECT_EQ(RunTool("xdg-mime", {"query", "default", "audio/mpeg"}, sandbox).output, "tavoro-player.desktop\n");
}

// A menu editor may delete the player's entry or rewrite its list of types, while the package
// and the user's defaults still name the player's types and the Music File Types page shows
// them as its own. A later registration of MP3 files keeps every one of them.
TEST(PorlanExports, ALostOrEditedEntryLosesNoTypeOnTheNextRegistration) {
  enum class Loss { kEntryDeleted, kEntryTypesEdited, kEntryAndPackageDeleted };
  struct LossCase {
    const char* name;
    Loss loss;
  };
  const LossCase cases[] = {
      {"entry deleted", Loss::kEntryDeleted},
      {"entry's types edited away", Loss::kEntryTypesEdited},
      {"entry and package deleted", Loss::kEntryAndPackageDeleted},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopSandbox sandbox;
    FakePlayer player(sandbox, "opt/tavoro");
    const std::string entry = sandbox.Data() + "/applications/tavoro-player.desktop";
    const std::string package = sandbox.Data() + "/mime/packages/tavoro-player.xml";
    ASSERT_EQ(RunTool("porlan-call", {"SetQVTypes", player.path}, sandbox).output, "1\n");
    switch (c.loss) {
      case Loss::kEntryAndPackageDeleted:
        ASSERT_TRUE(std::filesystem::remove(package));
        [[fallthrough]];
      case Loss::kEntryDeleted:
        ASSERT_TRUE(std::filesystem::remove(entry));
        break;
      case Loss::kEntryTypesEdited:
        WriteFileText(entry, "[Desktop Entry]\nType=Application\nName=My Music\nExec=" + player.path + " %f\nMimeType=\n");
        break;
    }

    ASSERT_EQ(RunTool("porlan-call", {"SetMp3Type", player.path}, sandbox).output, "1\n");
    struct TypeCase {
      const char* file;
      const char* type;
    };
    for (const TypeCase& t : {TypeCase{"a.vqt", "audio/x-tavoro-file"}, TypeCase{"a.qvv", "audio/x-tavoro"},
                              TypeCase{"a.qvvs", "audio/x-tavoro-secure"}, TypeCase{"a.mp3", "audio/mpeg"}}) {
      WriteFileText(sandbox.Root() + t.file, "some content");
      EXPECT_EQ(ContentType(sandbox.Root() + t.file, sandbox), t.type) << t.file;
      EXPECT_EQ(RunTool("xdg-mime", {"query", "default", t.type}, sandbox).output, "tavoro-player.desktop\n") << t.type;
    }
    const Outcome validated = RunTool("desktop-file-validate", {entry}, sandbox);
    EXPECT_EQ(validated.output, "");
    EXPECT_NE(ReadFileText(entry).find("MimeType=audio/x-tavoro-file;audio/x-tavoro;audio/x-tavoro-secure;audio/mpeg;\n"),
              std::string::npos)
        << ReadFileText(entry);
    sandbox.Registry().Reload();
    EXPECT_TRUE(setuphelper::IsTrackTypeOurs());
    EXPECT_TRUE(setuphelper::IsVoucherTypeOurs());
    EXPECT_TRUE(setuphelper::IsMp3TypeOurs());

    const auto before = Contents(sandbox.Root());
    EXPECT_EQ(RunTool("porlan-call", {"SetMp3Type", player.path}, sandbox).output, "1\n");
    EXPECT_EQ(Contents(sandbox.Root()), before);
  }
}

// Two setup programs registering different types at once: each registration rewrites the three
// files from what it read, so one at a time runs, and both sets of types stay. A few rounds,
// since two calls that happen not to overlap prove nothing.
TEST(PorlanExports, TwoRegistrationsAtOnceKeepBothCallsTypes) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DesktopSandbox sandbox;
    FakePlayer player(sandbox);
    std::vector<std::string> environment = sandbox.Environment();
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    testsupport::ChildProcess ourTypes("porlan-call", {"SetQVTypes", player.path}, environment);
    testsupport::ChildProcess mp3("porlan-call", {"SetMp3Type", player.path}, environment);
    for (testsupport::ChildProcess* call : {&ourTypes, &mp3}) {
      EXPECT_EQ(call->ReadAllLines(60000), std::vector<std::string>{"1"});
      EXPECT_EQ(testsupport::ExitCode(call->Wait()), 0);
    }
    const std::string entry = ReadFileText(sandbox.Data() + "/applications/tavoro-player.desktop");
    EXPECT_NE(entry.find("MimeType=audio/x-tavoro-file;audio/x-tavoro;audio/x-tavoro-secure;audio/mpeg;\n"), std::string::npos)
        << entry;
    const std::string package = ReadFileText(sandbox.Data() + "/mime/packages/tavoro-player.xml");
    EXPECT_NE(package.find("audio/x-tavoro-secure"), std::string::npos) << package;
    const std::string defaults = ReadFileText(sandbox.Config() + "/mimeapps.list");
    for (const char* type : {"audio/x-tavoro-file", "audio/x-tavoro", "audio/x-tavoro-secure", "audio/mpeg"})
      EXPECT_NE(defaults.find(std::string(type) + "=tavoro-player.desktop;"), std::string::npos) << type << "\n" << defaults;
  }
}

// Another player installed for the system claims MP3 files, as a distribution's package does:
// its entry, the desktop database's cache and the system's default name it. Setting the type
// makes ours the default for the desktop's tools all the same.
TEST(PorlanExports, SetMp3TypeWinsOverAnotherPlayerOfTheSystem) {
  DesktopSandbox sandbox;
  FakePlayer player(sandbox, "opt/tavoro");
  const std::string rival = sandbox.Root() + "rival";
  WriteFileText(rival, "#!/bin/sh\nexit 0\n");
  chmod(rival.c_str(), 0755);
  const std::string applications = sandbox.SystemData() + "/applications/";
  WriteFileText(applications + "rival-player.desktop",
                "[Desktop Entry]\nType=Application\nName=Rival\nExec=" + rival + " %U\nMimeType=audio/mpeg;audio/x-mp3;\n");
  WriteFileText(applications + "mimeinfo.cache", "[MIME Cache]\naudio/mpeg=rival-player.desktop;\n");
  WriteFileText(applications + "mimeapps.list", "[Default Applications]\naudio/mpeg=rival-player.desktop;\n");
  ASSERT_EQ(RunTool("xdg-mime", {"query", "default", "audio/mpeg"}, sandbox).output, "rival-player.desktop\n");

  EXPECT_EQ(RunTool("porlan-call", {"SetMp3Type", player.path}, sandbox).output, "1\n");
  EXPECT_EQ(RunTool("xdg-mime", {"query", "default", "audio/mpeg"}, sandbox).output, "tavoro-player.desktop\n");
  const std::string gio = RunTool("gio", {"mime", "audio/mpeg"}, sandbox).output;
  EXPECT_NE(gio.find("audio/mpeg”: tavoro-player.desktop"), std::string::npos) << gio;
  EXPECT_NE(ReadFileText(sandbox.Data() + "/applications/tavoro-player.desktop").find("Exec=" + player.path + " %f\n"),
            std::string::npos);
}

TEST(PorlanExports, AFileThatCannotBeWrittenMakesTheCallFalse) {
  struct BlockedCase {
    const char* name;
    const char* call;
    bool blockRegistry;  // else the desktop's folder of entries
  };
  for (const BlockedCase& c : {BlockedCase{"desktop entries", "SetQVTypes", false},
                               BlockedCase{"desktop entries, MP3", "SetMp3Type", false},
                               BlockedCase{"registry", "SetQVTypes", true}, BlockedCase{"registry, MP3", "SetMp3Type", true},
                               BlockedCase{"registry, Navigator", "RegisterWithNetscape", true}}) {
    SCOPED_TRACE(c.name);
    DesktopSandbox sandbox;
    FakePlayer player(sandbox);
    // A file where the folder should be.
    const std::string blocker = sandbox.Root() + "blocker";
    WriteFileText(blocker, "not a folder");
    std::vector<std::string> environment = sandbox.Environment();
    if (c.blockRegistry) {
      environment.back() = "TAVORO_REGISTRY_DIR=" + blocker + "/registry/";
    } else {
      environment.front() = "XDG_DATA_HOME=" + blocker;
    }
    EXPECT_EQ(RunTool("porlan-call", {c.call, player.path}, environment).output, "0\n");
  }
}

// The path goes into commands that the shell and the desktop run from any folder: an empty or
// relative one is refused before anything is written.
TEST(PorlanExports, AnEmptyOrRelativeProgramPathWritesNothing) {
  DesktopSandbox sandbox;
  const auto files = Contents(sandbox.Root());
  const auto store = Contents(sandbox.Registry().Folder());
  for (const char* call : {"SetQVTypes", "SetMp3Type", "RegisterWithNetscape"}) {
    for (const char* path : {"", "TavoroPlayer", "./TavoroPlayer", "bin/TavoroPlayer", "~/TavoroPlayer"}) {
      SCOPED_TRACE(std::string(call) + " \"" + path + "\"");
      EXPECT_EQ(RunTool("porlan-call", {call, path}, sandbox).output, "0\n");
    }
  }
  EXPECT_EQ(Contents(sandbox.Root()), files);
  EXPECT_EQ(Contents(sandbox.Registry().Folder()), store);
}

// A fifo where the registration keeps one of its files (the user's list of defaults, the
// entry, the package) is never waited on and never replaced by a file: the call is false and
// the fifo stays. Without a writer, a read would wait on it forever.
TEST(PorlanExports, AFifoInPlaceOfADesktopFileFailsTheCallAndStays) {
  struct FifoCase {
    const char* name;
    const char* call;
    std::string (*path)(const DesktopSandbox&);
  };
  const FifoCase cases[] = {
      {"mimeapps.list", "SetQVTypes", [](const DesktopSandbox& s) { return s.Config() + "/mimeapps.list"; }},
      {"entry", "SetMp3Type", [](const DesktopSandbox& s) { return s.Data() + "/applications/tavoro-player.desktop"; }},
      {"package", "SetQVTypes", [](const DesktopSandbox& s) { return s.Data() + "/mime/packages/tavoro-player.xml"; }},
  };
  for (const FifoCase& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopSandbox sandbox;
    FakePlayer player(sandbox);
    const std::string fifo = c.path(sandbox);
    std::filesystem::create_directories(std::filesystem::path(fifo).parent_path());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto files = Contents(sandbox.Root());
    // RunTool kills a call that has not ended within its bound.
    EXPECT_EQ(RunTool("porlan-call", {c.call, player.path}, sandbox).output, "0\n");
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // Nothing of the desktop's written; the registration's own empty lock file may stand.
    auto after = Contents(sandbox.Root());
    after.erase(sandbox.Data() + "/applications/.tavoro-player.lock");
    EXPECT_EQ(after, files);
  }
}

TEST(PorlanExports, PlayerRunningSeesAnotherProcessHoldingAnEditionsLock) {
  DesktopSandbox sandbox;
  for (const char* edition : setuphelper::kPlayerEditionNames) {
    SCOPED_TRACE(edition);
    {
      testsupport::ChildProcess holder("mutex_holder", {edition}, sandbox.Environment());
      std::string line;
      ASSERT_TRUE(holder.ReadLine(line, 30000));
      ASSERT_EQ(line, "created");
      EXPECT_EQ(RunTool("porlan-call", {"playerRunning"}, sandbox).output, "1\n");
    }
    EXPECT_EQ(RunTool("porlan-call", {"playerRunning"}, sandbox).output, "0\n");
    // The probe left no lock behind.
    auto mutex = platform::NamedMutex::Create(edition);
    ASSERT_TRUE(mutex);
    EXPECT_FALSE(mutex->AlreadyExisted());
  }
}

TEST(PorlanExports, PorlanCallRefusesBadNamesAndArguments) {
  DesktopSandbox sandbox;
  const std::vector<std::vector<std::string>> bad = {
      {}, {"Nope"}, {"setqvtypes", "/x"}, {"SetQVTypes"}, {"SetQVTypes", "/a", "/b"}, {"playerRunning", "x"},
  };
  for (const auto& arguments : bad) {
    const Outcome outcome = RunTool("porlan-call", arguments, sandbox);
    EXPECT_EQ(outcome.status, 2) << (arguments.empty() ? "" : arguments[0]);
    EXPECT_EQ(outcome.output, "");
  }
}

}  // namespace
