#include "setuphelper/previous_install.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "setuphelper/player_command.h"

namespace setuphelper {

namespace {

constexpr const char* kViewersKey = "Software\\Netscape\\Netscape Navigator\\Viewers";
constexpr const char* kVoucherType = "audio/x-tavoro";
constexpr const char* kVoucherCommandKey = "qvvfile\\Shell\\open\\command";
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TavoroMusicPlayerCDUninstallKey";
// The old command is read into a buffer of this size, its terminating zero included.
constexpr size_t kCommandBuffer = 268;
constexpr const char* kSongListPatterns[] = {"*.qsl", "*.qsi"};

std::optional<std::string> ReadCommand(platform::RegistryRoot root, const char* path, const char* name) {
  auto key = platform::RegistryKey::Open(root, path);
  if (!key) return std::nullopt;
  auto value = key->QueryString(name);
  if (!value || value->empty() || value->size() + 1 > kCommandBuffer) return std::nullopt;
  return value;
}

// The open command the older player left: Navigator's viewer of track-link files, else the
// shell's command for them.
std::optional<std::string> OldPlayerCommand() {
  if (auto command = ReadCommand(platform::RegistryRoot::CurrentUser, kViewersKey, kVoucherType)) return command;
  return ReadCommand(platform::RegistryRoot::ClassesRoot, kVoucherCommandKey, "");
}

bool CanOpenFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return platform::FileExists(path);
}

// A read-only file is made writable first, as its attributes are cleared before it is deleted.
// Best effort, as every step of the removal: a link is not made writable (what it names is not
// ours to change) and is deleted as a link.
void DeleteWithAttributesCleared(const std::string& path) {
  platform::MakeFileWritable(path);
  platform::DeleteFile(path);
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto canonicalA = std::filesystem::canonical(a, error);
  if (error) return a == b;
  const auto canonicalB = std::filesystem::canonical(b, error);
  if (error) return a == b;
  return canonicalA == canonicalB;
}

void MoveFoundFile(const std::string& from, const std::string& to) {
  if (platform::MoveFile(from, to, false)) return;
  if (platform::CopyFile(from, to, false)) DeleteWithAttributesCleared(from);
}

// Every song list of the old folder's "SongList" into the new folder's, moved or copied.
void CarrySongLists(const std::string& oldFolder, const std::string& newFolder, bool move, const PreviousInstallCalls& calls) {
  const std::string source = oldFolder + "/SongList/";
  if (!platform::FolderExists(source)) return;
  const std::string target = newFolder + "/SongList/";
  if (!platform::CreateFolder(target)) return;
  for (const char* pattern : kSongListPatterns) {
    for (const platform::FolderEntry& entry : platform::ListFolder(source, pattern)) {
      if (entry.isFolder) continue;
      if (calls.pump) calls.pump();
      if (move)
        MoveFoundFile(source + entry.name, target + entry.name);
      else
        platform::CopyFile(source + entry.name, target + entry.name, false);
    }
  }
}

}  // namespace

std::optional<std::string> EditionOf(std::string_view programPath) {
  const size_t slash = programPath.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  for (const char* edition : kEditionNames) {
    if (EqualsIgnoringCase(name, edition)) return std::string(edition);
  }
  return std::nullopt;
}

bool IsOldVersion(const platform::ProductVersion& version) {
  if (version[0] < 4) return true;
  return version[0] == 4 && version[1] == 0 && version[2] <= 12 && version[3] == 0;
}

unsigned char CheckForPreviousInstall(const std::string& folder, uint32_t editionType, bool quiet,
                                      const PreviousInstallCalls& calls) {
  // Old files are deleted and song lists written for this folder: an empty one would put them
  // at "/SongList", a relative one wherever the caller happens to stand.
  if (!platform::IsAbsolutePath(folder)) return kPreviousInstallRefused;
  const auto command = OldPlayerCommand();
  if (!command) return kPreviousInstallGoOn;
  const std::string program = CommandProgram(*command);
  if (!platform::IsAbsolutePath(program)) return kPreviousInstallGoOn;
  const auto edition = EditionOf(program);
  if (!edition) return kPreviousInstallNotOurs;
  auto ask = [&](uint32_t question) { return quiet || (calls.ask && calls.ask(question)); };

  bool removal = false;
  const bool express = *edition == kExpressEdition;
  if (CanOpenFile(program)) {
    const auto version = platform::ReadProductVersion(program);
    if (version && IsOldVersion(*version) && (!express || editionType == 1 || editionType == 2)) {
      if (!ask(kAskUninstallOlder)) return kPreviousInstallCancel;
      removal = true;
      DeleteWithAttributesCleared(program);
    }
  } else {
    removal = true;
  }

  const std::string oldFolder = program.substr(0, program.find_last_of('/'));
  const bool sameFolder = SameFolder(oldFolder, folder);
  if (removal) {
    // The old editions' shortcut files have no place on this system; only their uninstall entry does.
    if (!express) platform::RegistryKey::Delete(platform::RegistryRoot::LocalMachine, kUninstallKey);
    platform::CreateFolder(folder);
    if (!sameFolder) {
      for (const std::string& name : calls.listedFiles) DeleteWithAttributesCleared(oldFolder + "/" + name);
      CarrySongLists(oldFolder, folder, true, calls);
    }
    return kPreviousInstallGoOn;
  }
  if (sameFolder) return kPreviousInstallGoOn;
  if (express) {
    if (!ask(kAskOlderExpress)) return kPreviousInstallCancel;
    platform::CreateFolder(folder);
  }
  CarrySongLists(oldFolder, folder, false, calls);
  return kPreviousInstallGoOn;
}

}  // namespace setuphelper
