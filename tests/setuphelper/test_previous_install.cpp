// CheckForPreviousInstall through porlan-call: an older player registered as the track-link
// handler, its folder with listed files and song lists, and the new installation folder; each
// scenario checks the result, the questions asked and what was deleted, moved or copied.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "porlan_run.h"

namespace {

using setuphelpertest::Contents;
using setuphelpertest::DesktopSandbox;
using setuphelpertest::ReadFileText;
using setuphelpertest::RunPorlan;
using setuphelpertest::WriteFileText;

namespace fs = std::filesystem;

constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TavoroMusicPlayerCDUninstallKey";

// A program file with the fixed part of a version resource inside it.
std::string ProgramBytes(std::optional<std::array<uint16_t, 4>> version) {
  // The literal is split after the escape so that the hex digit "E" cannot join it and make a
  // value too large for one char.
  std::string bytes = "\x7f" "ELF and some code before the resources ";
  if (!version) return bytes;
  // Appends a 32-bit word low byte first; for example 0x00040000 becomes 00 00 04 00.
  auto word = [&](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(v >> shift);
  };
  const auto& v = *version;
  // The version goes in as two words, first and second parts high and low in one, third and fourth
  // in the next: {4,0,12,0} gives 0x00040000 then 0x000C0000.
  for (uint32_t w : {0xFEEF04BDu, 0x00010000u, 0x00090009u, 0x00090009u, (uint32_t{v[0]} << 16) | v[1], (uint32_t{v[2]} << 16) | v[3]})
    word(w);
  // Zero bytes and trailing text follow, so the version words sit inside the file rather than at
  // its end.
  return bytes + std::string(28, '\0') + "trailing bytes";
}

// Where the song lists end up: only in the old folder, only in the new one, or in both.
enum class Lists { Stay, Moved, Copied };

struct Scenario {
  const char* name;
  // Also the name written into the registered command, so a name that is not the player's makes
  // the install another program.
  const char* program;                            // file name of the old program
  std::optional<std::array<uint16_t, 4>> version;  // nothing: no version block
  // When false, no program file is written, though the command still names it.
  bool exists;
  // Passed to porlan-call as the edition argument.
  uint32_t editionType;
  bool quiet;
  // Scripted replies to the dialogs; asked holds the questions that must actually be shown, in
  // order.
  std::vector<std::string> answers;
  // The line porlan-call must print as the call's result.
  std::string result;
  std::vector<std::string> asked;
  // Deletion of the program and of the listed files dravik.dll, setup.iss and VENDORID; keep.txt
  // is never listed and must always stay.
  bool programDeleted;
  bool listedDeleted;
  Lists lists;
};

class PreviousInstall : public ::testing::Test {
 protected:
  // Both folder names hold a blank, so every path must survive quoting.
  std::string OldFolder() const { return sandbox.Root() + "old player"; }
  std::string NewFolder() const { return sandbox.Root() + "new player"; }

  // Builds the old installation from a scenario; only its program, version and exists fields are
  // read here.
  void MakeOldInstall(const Scenario& s) {
    fs::create_directories(OldFolder() + "/SongList");
    if (s.exists) WriteFileText(OldFolder() + "/" + s.program, ProgramBytes(s.version));
    // Each file holds its own name as content, so copies can be told apart from empty files.
    for (const char* name : {"dravik.dll", "setup.iss", "VENDORID", "keep.txt"}) WriteFileText(OldFolder() + "/" + name, name);
    // Song lists are matched by extension in either letter case; notes.txt must never move.
    for (const char* name : {"rock.qsl", "JAZZ.QSL", "rock.qsi", "notes.txt"}) WriteFileText(OldFolder() + "/SongList/" + name, name);
    RegisterCommand("\"" + OldFolder() + "/" + s.program + "\" \"%1\"", true);
    // Flush writes the key to the store, because porlan-call runs as another process and reads it
    // there.
    platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, kUninstallKey)->Flush();
  }

  // The old player's command, as Navigator's viewer or as the shell's qvvfile command.
  void RegisterCommand(const std::string& command, bool navigator) {
    // The command goes into one of two places, as Navigator's viewer for audio/x-tavoro or as the
    // default value of the qvvfile open command.
    if (navigator) {
      auto viewers = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser,
                                                   "Software\\Netscape\\Netscape Navigator\\Viewers");
      viewers->SetString("audio/x-tavoro", command);
      viewers->Flush();
    } else {
      auto key = platform::RegistryKey::Create(platform::RegistryRoot::ClassesRoot, "qvvfile\\Shell\\open\\command");
      key->SetString("", command);
      key->Flush();
    }
  }

  bool Exists(const std::string& path) const { return fs::exists(path); }

  // An old player of version 3.9 in its own folder, which quiet removes without asking.
  void MakeOldPlayerToRemove() {
    // Only the program name, version 3.9 and exists reach MakeOldInstall; the rest of the row is
    // ignored here.
    MakeOldInstall({"old", "TavoroMusicPlayer.exe", std::array<uint16_t, 4>{3, 9, 0, 0}, true, 0, true, {}, "1", {}, true,
                    true, Lists::Moved});
  }

  // One sandbox per test, so registry values and files persist across the loops inside a test.
  DesktopSandbox sandbox;
};

TEST_F(PreviousInstall, Scenarios) {
  using V = std::array<uint16_t, 4>;
  // The answer ends in 6 in the rows named Yes and in 7 in those named No; "No" gives result 3 and
  // leaves everything, and a program that is not the player gives 0 and asks nothing.
  const Scenario scenarios[] = {
      {"old, another folder, Yes", "TavoroMusicPlayer.exe", V{3, 9, 0, 0}, true, 0, false, {"box:1 6"}, "1", {"box:1 6"}, true, true, Lists::Moved},
      {"old, another folder, No", "TavoroMusicPlayer.exe", V{3, 9, 0, 0}, true, 0, false, {"box:1 7"}, "3", {"box:1 7"}, false, false, Lists::Stay},
      {"4.0.12.0 is old", "TavoroMusicPlayerKestra", V{4, 0, 12, 0}, true, 0, false, {"box:1 6"}, "1", {"box:1 6"}, true, true, Lists::Moved},
      {"4.0.13.0 is not", "TavoroMusicPlayer.exe", V{4, 0, 13, 0}, true, 0, false, {}, "1", {}, false, false, Lists::Copied},
      {"4.0.12.1 is not", "TavoroMusicPlayer.exe", V{4, 0, 12, 1}, true, 0, false, {}, "1", {}, false, false, Lists::Copied},
      {"no version block is not old", "TavoroMusicPlayer.exe", std::nullopt, true, 0, false, {}, "1", {}, false, false, Lists::Copied},
      {"program gone: removed unasked", "TavoroMusicPlayer.exe", V{3, 0, 0, 0}, false, 0, false, {}, "1", {}, true, true, Lists::Moved},
      {"quiet asks nothing", "TavoroMusicPlayer.exe", V{3, 9, 0, 0}, true, 0, true, {"box:1 7"}, "1", {}, true, true, Lists::Moved},
      {"old Express, type 0: copied", "TavoroExpressPlayer.exe", V{4, 0, 5, 0}, true, 0, false, {"box:2 6"}, "1", {"box:2 6"}, false, false, Lists::Copied},
      {"old Express, type 0, No", "TavoroExpressPlayer.exe", V{4, 0, 5, 0}, true, 0, false, {"box:2 7"}, "3", {"box:2 7"}, false, false, Lists::Stay},
      {"old Express, type 1: removed", "TavoroExpressPlayer.exe", V{4, 0, 5, 0}, true, 1, false, {"box:1 6"}, "1", {"box:1 6"}, true, true, Lists::Moved},
      {"old Express, type 2: removed", "TavoroExpressPlayer.exe", V{4, 0, 5, 0}, true, 2, false, {"box:1 6"}, "1", {"box:1 6"}, true, true, Lists::Moved},
      {"another program", "vlc", V{3, 0, 0, 0}, true, 0, false, {}, "0", {}, false, false, Lists::Stay},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Folders are rebuilt for each scenario; the Navigator value is overwritten by MakeOldInstall,
    // so no row's command carries into the next.
    fs::remove_all(OldFolder());
    fs::remove_all(NewFolder());
    fs::create_directories(NewFolder());
    MakeOldInstall(s);

    // Arguments are the new folder, the edition type and the quiet flag as "1" or "0".
    const auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), std::to_string(s.editionType), s.quiet ? "1" : "0"}, s.answers);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.result, s.result);
    EXPECT_EQ(run.asked, s.asked);
    // With no program file written there is nothing to check for its deletion.
    if (s.exists) {
      EXPECT_EQ(Exists(OldFolder() + "/" + s.program), !s.programDeleted);
    }
    for (const char* listed : {"dravik.dll", "setup.iss", "VENDORID"}) EXPECT_EQ(Exists(OldFolder() + "/" + listed), !s.listedDeleted) << listed;
    EXPECT_TRUE(Exists(OldFolder() + "/keep.txt"));
    for (const char* list : {"rock.qsl", "JAZZ.QSL", "rock.qsi"}) {
      // Moved lists leave the old folder and Copied ones stay; any list other than Stay must
      // appear in the new folder.
      EXPECT_EQ(Exists(OldFolder() + "/SongList/" + list), s.lists != Lists::Moved) << list;
      EXPECT_EQ(Exists(NewFolder() + "/SongList/" + list), s.lists != Lists::Stay) << list;
    }
    EXPECT_TRUE(Exists(OldFolder() + "/SongList/notes.txt"));
    EXPECT_FALSE(Exists(NewFolder() + "/SongList/notes.txt"));
    // Reload picks up what porlan-call wrote from its own process.
    sandbox.Registry().Reload();
    const bool removal = s.programDeleted;
    const bool express = std::string(s.program).find("Express") != std::string::npos;
    // The uninstall key goes only when the program was removed and was not an Express player: "old
    // Express, type 1" removes the program yet keeps the key.
    EXPECT_EQ(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kUninstallKey).has_value(), !(removal && !express));
  }
}

// The old folder's files are deleted for the new one and the song lists written into it; a
// folder that is empty (which would make "/SongList") or relative (taken from wherever the
// setup stands) is refused before anything is read or changed.
TEST_F(PreviousInstall, AnEmptyOrRelativeFolderIsRefusedWithNothingTouched) {
  // The old player is one that a valid call would remove unasked, so any change shows the refusal
  // failed.
  MakeOldPlayerToRemove();
  const auto oldFiles = Contents(OldFolder());
  // porlan-call works in the folder that the test stands in.
  const fs::path standing = fs::current_path();
  const std::string here = sandbox.Root() + "here";
  fs::create_directories(here);
  // Relative folders would resolve against this empty folder, so any write from them shows up in
  // it.
  fs::current_path(here);
  // "SongList" is also refused as relative, even though it matches the name of the old folder's
  // list folder.
  for (const char* folder : {"", "new player", "./new player", "../new player", "SongList"}) {
    SCOPED_TRACE(std::string("\"") + folder + "\"");
    const auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", folder, "0", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.result, "0");
    EXPECT_EQ(Contents(OldFolder()), oldFiles);
    EXPECT_TRUE(fs::is_empty(here));
  }
  // Restores the working folder for the tests that follow in this process.
  fs::current_path(standing);
  // Nothing was created under the relative name next to the sandbox root either.
  EXPECT_FALSE(Exists(sandbox.Root() + "new player"));
  sandbox.Registry().Reload();
  EXPECT_TRUE(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kUninstallKey));
}

// A link among the old folder's files, to a read-only file elsewhere (the program itself, or a
// listed file): removing the old player deletes the link and leaves that file as it was.
TEST_F(PreviousInstall, ALinkIsDeletedAndTheFileItNamesLeftAlone) {
  // Once the program itself is the link, once a listed file is.
  for (const char* name : {"TavoroMusicPlayer.exe", "VENDORID"}) {
    SCOPED_TRACE(name);
    fs::remove_all(OldFolder());
    fs::remove_all(NewFolder());
    MakeOldPlayerToRemove();
    const std::string outside = sandbox.Root() + "elsewhere/" + name;
    const std::string bytes = ReadFileText(OldFolder() + "/" + name);
    WriteFileText(outside, bytes);
    // Read-only, so any attempt to write or truncate through the link would change its mode or
    // content.
    ASSERT_EQ(chmod(outside.c_str(), 0444), 0);
    fs::remove(OldFolder() + "/" + name);
    fs::create_symlink(outside, OldFolder() + "/" + name);

    const auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), "0", "1"});
    EXPECT_EQ(run.result, "1");
    // symlink_status does not follow the link, so this checks the link itself is gone rather than
    // its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(OldFolder() + "/" + name)));
    EXPECT_FALSE(Exists(OldFolder() + "/dravik.dll"));  // the removal did run
    struct stat info {};
    ASSERT_EQ(stat(outside.c_str(), &info), 0);
    // Masked with 07777 to compare only the permission bits, leaving out the file type bits.
    EXPECT_EQ(info.st_mode & 07777u, 0444u);
    EXPECT_EQ(ReadFileText(outside), bytes);
  }
}

TEST_F(PreviousInstall, NothingRegisteredOrNoAbsolutePathTouchesNothing) {
  fs::create_directories(OldFolder() + "/SongList");
  WriteFileText(OldFolder() + "/SongList/rock.qsl", "x");
  // With no command registered, the result is still 1, nothing is asked, and the new folder is not
  // created.
  auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), "0", "0"}, {"box:1 6"});
  EXPECT_EQ(run.result, "1");
  EXPECT_TRUE(run.asked.empty());
  EXPECT_FALSE(Exists(NewFolder()));

  // A bare program name gives no absolute path to an old folder, so again nothing is done.
  RegisterCommand("TavoroMusicPlayer.exe \"%1\"", false);
  run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), "0", "0"}, {"box:1 6"});
  EXPECT_EQ(run.result, "1");
  EXPECT_TRUE(run.asked.empty());
  EXPECT_FALSE(Exists(NewFolder()));
}

TEST_F(PreviousInstall, SongListsAreCopiedOnlyIntoAnInstallationFolderThatExists) {
  fs::create_directories(OldFolder() + "/SongList");
  WriteFileText(OldFolder() + "/SongList/rock.qsl", "x");
  // Version 4.1 is not old, so the lists would be copied, but the new folder does not exist.
  WriteFileText(OldFolder() + "/TavoroMusicPlayer.exe", ProgramBytes(std::array<uint16_t, 4>{4, 1, 0, 0}));
  RegisterCommand("\"" + OldFolder() + "/TavoroMusicPlayer.exe\" \"%1\"", true);
  const auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), "0", "0"});
  EXPECT_EQ(run.result, "1");
  // The missing folder is not created, and the result is still 1.
  EXPECT_FALSE(Exists(NewFolder()));
  EXPECT_TRUE(Exists(OldFolder() + "/SongList/rock.qsl"));
}

TEST_F(PreviousInstall, TheShellCommandServesWhenNavigatorHasNoViewer) {
  fs::create_directories(OldFolder() + "/SongList");
  WriteFileText(OldFolder() + "/SongList/rock.qsl", "x");
  WriteFileText(OldFolder() + "/TavoroMusicPlayer.exe", ProgramBytes(std::array<uint16_t, 4>{3, 9, 0, 0}));
  // Only the qvvfile command is registered; the fresh sandbox has no Navigator viewer.
  RegisterCommand("\"" + OldFolder() + "/TavoroMusicPlayer.exe\" \"%1\"", false);
  const auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), "0", "0"}, {"box:1 6"});
  EXPECT_EQ(run.result, "1");
  EXPECT_EQ(run.asked, std::vector<std::string>{"box:1 6"});
  // Lists are moved into a new folder that already exists.
  EXPECT_TRUE(Exists(NewFolder() + "/SongList/rock.qsl"));
}

TEST_F(PreviousInstall, AnOldPlayerInTheNewFolderItselfKeepsItsFiles) {
  fs::create_directories(NewFolder() + "/SongList");
  WriteFileText(NewFolder() + "/SongList/rock.qsl", "x");
  WriteFileText(NewFolder() + "/setup.iss", "x");
  WriteFileText(NewFolder() + "/TavoroMusicPlayer.exe", ProgramBytes(std::array<uint16_t, 4>{3, 9, 0, 0}));
  // Named through a link: the folders are compared by what they are.
  fs::create_directory_symlink(NewFolder(), sandbox.Root() + "link");
  RegisterCommand("\"" + sandbox.Root() + "link/TavoroMusicPlayer.exe\" \"%1\"", true);
  const auto run = RunPorlan(sandbox, {"CheckForPreviousInstall", NewFolder(), "0", "0"}, {"box:1 6"});
  EXPECT_EQ(run.result, "1");
  // The old program is removed, but setup.iss and the song lists stay, since they already are the
  // new folder's.
  EXPECT_FALSE(Exists(NewFolder() + "/TavoroMusicPlayer.exe"));
  EXPECT_TRUE(Exists(NewFolder() + "/setup.iss"));
  EXPECT_TRUE(Exists(NewFolder() + "/SongList/rock.qsl"));
}

}  // namespace
