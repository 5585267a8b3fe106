#pragma once
// Folders the environment names ($HOME, the XDG base folders, $TMPDIR, the player's overrides),
// as the player holds paths: in the user's code page. A value whose bytes the code page cannot
// carry (not UTF-8 under a UTF-8 locale) would come back from the code page as another folder's
// name, so it is never used: it is said once on standard error and counts as unset.
#include <optional>
#include <string>

namespace platform {

enum class FolderPathRule {
  kAny,       // a relative path serves too
  kAbsolute,  // a relative path counts as unset, as the base-directory rules ask
};

// The folder the variable names, with a trailing separator; nothing when the variable is
// unset, empty, relative against the rule, or not representable in the code page.
std::optional<std::string> FolderFromEnvironment(const char* variable, FolderPathRule rule);

// The user's home folder with a trailing separator: $HOME, else (unset or unusable) the home
// folder of the user's account entry, each absolute and representable; nothing without one.
std::optional<std::string> UserHomeFolder();

}  // namespace platform
