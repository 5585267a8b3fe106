#pragma once
// Reading the desktop's choice of program for a type: the default that the mimeapps.list files
// name, the desktop entry of that program and the program its Exec line runs; and reading the
// desktop's small text files at all.
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace setuphelper {

// Reads one of the desktop's text files (an entry, a mimeapps.list, a MIME package) without
// ever waiting on it: kNotAFile for a fifo, a device or a folder, kFailed for a file larger than
// any the desktop keeps or one that cannot be read; text holds the file only after kRead.
platform::WholeFileRead ReadDesktopFile(const std::string& path, std::string& text);
// The text of such a file; nothing when it is missing or cannot be read as above.
std::optional<std::string> DesktopFileText(const std::string& path);

// The program of an Exec value: its first argument, unquoted and unescaped by the desktop-entry
// rules (string escapes first, then double quotes with \" \` \$ \\ inside). Nothing for an empty
// value or an unclosed quote.
std::optional<std::string> ExecProgram(std::string_view exec);

// The Exec value of the [Desktop Entry] group of an entry's text; nothing when absent.
std::optional<std::string> EntryExec(std::string_view entryText);

// The desktop id the user's and the system's mimeapps.list files give the type, in the order the
// desktop looks ($XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the applications folders of
// $XDG_DATA_HOME and $XDG_DATA_DIRS); nothing when none names one.
std::optional<std::string> DesktopDefaultFor(const std::string& type);

// The path of the desktop entry with that id in the applications folders; nothing when none.
std::optional<std::string> FindDesktopEntry(const std::string& desktopId);

}  // namespace setuphelper
