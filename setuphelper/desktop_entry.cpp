/*
 * Reads the desktop's small text files under a size cap, builds the ordered search folders from
 * the XDG variables, and answers three lookups from them. DesktopDefaultFor walks the
 * mimeapps.list files in order and returns the first default it finds. FindDesktopEntry resolves
 * an id to the first applications folder that holds it. EntryExec and ExecProgram take a program
 * from an entry's text.
 */
#include "setuphelper/desktop_entry.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "setuphelper/desktop_registration.h"
#include "setuphelper/mimeapps_list.h"

namespace setuphelper {

namespace {

// Entries, lists and packages are small; a larger file is none of the desktop's.
constexpr uint64_t kMaxDesktopFile = 1 << 20;

// The absolute folders of a colon-separated list, with trailing separators; fallback when unset.
std::vector<std::string> FolderList(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // An empty value counts as unset, so XDG_DATA_DIRS="" yields the two fallback folders.
  std::istringstream list(value && *value ? value : fallback);
  std::vector<std::string> folders;
  for (std::string folder; std::getline(list, folder, ':');) {
    // Relative elements are dropped: "share:/opt/x" keeps only the /opt/x folder.
    if (platform::IsAbsolutePath(folder)) folders.push_back(platform::WithTrailingSeparator(folder));
  }
  return folders;
}

std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  // The user's folder comes first, so its entries and lists take precedence over the system's in
  // every search.
  if (auto data = DesktopDataFolder()) folders.push_back(*data + "applications/");
  for (const std::string& data : FolderList("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/"))
    folders.push_back(data + "applications/");
  return folders;
}

// The string escapes of a desktop-entry value.
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t at = 0; at < value.size(); ++at) {
    // A lone trailing backslash has nothing to escape and is kept as it is.
    if (value[at] != '\\' || at + 1 == value.size()) {
      out += value[at];
      continue;
    }
    switch (value[++at]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps both characters, so \" survives here for ExecProgram's quote
      // rules.
      default: out += '\\'; out += value[at]; break;
    }
  }
  return out;
}

}  // namespace

platform::WholeFileRead ReadDesktopFile(const std::string& path, std::string& text) {
  int error = 0;
  const platform::WholeFileRead read = platform::ReadWholeFile(path, text, error, kMaxDesktopFile);
  // No partial text reaches a caller after a failed or refused read.
  if (read != platform::WholeFileRead::kRead) text.clear();
  return read;
}

std::optional<std::string> DesktopFileText(const std::string& path) {
  std::string text;
  if (ReadDesktopFile(path, text) != platform::WholeFileRead::kRead) return std::nullopt;
  return text;
}

std::optional<std::string> ExecProgram(std::string_view exec) {
  const std::string value = UnescapeValue(exec);
  size_t at = value.find_first_not_of(' ');
  if (at == std::string::npos) return std::nullopt;
  std::string program;
  // Unquoted, the program runs up to the next space: "/usr/bin/tp %f" gives /usr/bin/tp.
  if (value[at] != '"') {
    const size_t end = value.find(' ', at);
    return value.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  for (++at; at < value.size(); ++at) {
    const char c = value[at];
    if (c == '"') return program;
    // Example: the value "/x\"y" %f gives /x"y. Any other backslash is kept literally.
    if (c == '\\' && at + 1 < value.size() && std::string_view("\"`$\\").find(value[at + 1]) != std::string_view::npos) {
      program += value[++at];
    } else {
      program += c;
    }
  }
  return std::nullopt;
}

std::optional<std::string> EntryExec(std::string_view entryText) {
  std::istringstream lines{std::string(entryText)};
  bool inEntry = false;
  for (std::string line; std::getline(lines, line);) {
    // Handles files with CRLF line endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Only the exact header opens the group, and any other header closes it.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key != "Exec") continue;
    const size_t start = line.find_first_not_of(' ', equals + 1);
    // The first Exec wins. A bare "Exec=" gives an empty value, not nothing.
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return std::nullopt;
}

std::optional<std::string> DesktopDefaultFor(const std::string& type) {
  std::vector<std::string> lists;
  // The first list that names a default decides, so the user's config outranks everything later.
  if (auto config = DesktopConfigFolder()) lists.push_back(*config + "mimeapps.list");
  for (const std::string& config : FolderList("XDG_CONFIG_DIRS", "/etc/xdg/")) lists.push_back(config + "mimeapps.list");
  for (const std::string& applications : ApplicationFolders()) lists.push_back(applications + "mimeapps.list");
  for (const std::string& path : lists) {
    if (auto text = DesktopFileText(path)) {
      if (auto id = DefaultApplication(*text, type)) return id;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindDesktopEntry(const std::string& desktopId) {
  // A '/' would let the id reach outside the folders, so only plain file names are looked up.
  if (desktopId.empty() || desktopId.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& folder : ApplicationFolders()) {
    const std::string path = folder + desktopId;
    if (platform::FileExists(path)) return path;
  }
  return std::nullopt;
}

}  // namespace setuphelper
