#pragma once
// The player's types on the desktop: the shared MIME database package, the desktop entry and
// the user's default programs. Each file is replaced whole and only when its text changes, so
// a repeated registration changes no byte.
#include <optional>
#include <string>
#include <vector>

namespace setuphelper {

inline constexpr const char* kDesktopId = "tavoro-player.desktop";

// $XDG_DATA_HOME (else ~/.local/share) and $XDG_CONFIG_HOME (else ~/.config), with a trailing
// separator, as platform::FolderFromEnvironment and platform::UserHomeFolder take them; nothing
// without a usable folder.
std::optional<std::string> DesktopDataFolder();
std::optional<std::string> DesktopConfigFolder();

// The desktop entry's Exec value for the program: the path quoted by the desktop-entry rules,
// then %f. Nothing when the path is empty or relative (the desktop runs it from no folder of
// ours) or holds a control character, which an entry cannot carry.
bool DesktopExecValue(const std::string& programPath, std::string& exec);

// Adds the types (audio/x-tavoro-file, audio/x-tavoro, audio/x-tavoro-secure, audio/mpeg) to
// those registered before (named by the entry, the package or the user's defaults for the
// entry, so that one lost or edited file drops none of them): the package of the player's own types (then update-mime-database),
// the entry's MimeType list, and mimeapps.list's default for each type of this call.
// audio/mpeg gets no package entry of ours: the shared database already types .mp3 files. False when a file or the tool
// failed or a type is not one of these; false with nothing written when the program path is not
// absolute, there is no usable data or config folder, or one of the three files is there but
// cannot be read (a fifo, say). One registration at a time runs, across processes: false when
// another one still holds the lock after platform::kFileLockWait.
bool RegisterDesktopTypes(const std::string& programPath, const std::vector<std::string>& types);

// Whether the user's default program for the type is the player's entry.
bool IsDesktopDefault(const std::string& type);

}  // namespace setuphelper
