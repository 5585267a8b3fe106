#pragma once
// Finding an older player through the open command its file types left in the registry,
// removing it when it is old enough, and carrying the user's song lists over into the new
// installation folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_version.h"

namespace setuphelper {

// The answers of CheckForPreviousInstall.
inline constexpr unsigned char kPreviousInstallNotOurs = 0;
inline constexpr unsigned char kPreviousInstallGoOn = 1;
inline constexpr unsigned char kPreviousInstallCancel = 3;
// An installation folder that is empty or relative is refused before anything is read or
// changed, with the answer the exports give every call they cannot make.
inline constexpr unsigned char kPreviousInstallRefused = kPreviousInstallNotOurs;

// The questions it may ask: the older player will be uninstalled; an older Express edition is
// installed.
inline constexpr uint32_t kAskUninstallOlder = 1;
inline constexpr uint32_t kAskOlderExpress = 2;

struct PreviousInstallCalls {
  // Asks the question of that string id; true for Yes.
  std::function<bool(uint32_t stringId)> ask;
  // Lets the caller's windows handle their messages; called before each file is moved or copied.
  std::function<void()> pump;
  // The files of an old installation folder that are deleted with it.
  std::vector<std::string> listedFiles;
};

// The editions' program names, without extension.
inline constexpr const char* kEditionNames[] = {"TavoroMusicPlayer", "TavoroExpressPlayer", "TavoroMusicPlayerKestra"};
inline constexpr const char* kExpressEdition = "TavoroExpressPlayer";

// The edition the program path names (its file name without extension, case ignored), or nothing.
std::optional<std::string> EditionOf(std::string_view programPath);

// Whether a product version is old enough to be removed: below 4, or 4.0.x.0 with x at most 12.
bool IsOldVersion(const platform::ProductVersion& version);

// The player's previous installation, with the installation folder (absolute, no trailing
// separator), the setup's edition type and the quiet flag (ask nothing, every answer Yes).
unsigned char CheckForPreviousInstall(const std::string& folder, uint32_t editionType, bool quiet,
                                      const PreviousInstallCalls& calls);

}  // namespace setuphelper
