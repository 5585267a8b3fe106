#include "setuphelper/desktop_registration.h"

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/ansi_text.h"
#include "platform/child_program.h"
#include "platform/environment_folder.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "setuphelper/desktop_entry.h"
#include "setuphelper/mimeapps_list.h"

namespace setuphelper {

namespace {

struct DesktopType {
  const char* type;
  std::vector<const char*> globs;  // empty: not in our package
  const char* comment;
};

// In the order the entry lists them.
const std::array<DesktopType, 4> kDesktopTypes{{
    {"audio/x-tavoro-file", {"*.vqt", "*.qv1", "*.qsl"}, "Tavoro Player File"},
    {"audio/x-tavoro", {"*.qvv"}, "Tavoro Audio Voucher File"},
    {"audio/x-tavoro-secure", {"*.qvvs"}, "Tavoro Audio Secure Voucher"},
    {"audio/mpeg", {}, nullptr},
}};

constexpr int64_t kMimeDatabaseWaitMs = 60000;

// The lock file, in the applications folder, that one registration at a time holds from its
// reads to its last write: two at once would each rewrite the files from what it read and drop
// the other's types, and two update-mime-database runs clash.
constexpr const char* kRegistrationLockName = ".tavoro-player.lock";

std::optional<std::string> XdgFolder(const char* variable, const char* underHome) {
  if (auto folder = platform::FolderFromEnvironment(variable, platform::FolderPathRule::kAbsolute)) return folder;
  if (auto home = platform::UserHomeFolder()) return *home + underHome;
  return std::nullopt;
}

// A file the registration writes, with its text as it stands: nothing when there is none.
struct DesktopFile {
  std::string folder;
  std::string name;
  std::optional<std::string> current;
};

// Reads what stands at the file's place now. False when something is there that cannot be read
// (a fifo, a device, a folder, a file too large or unreadable): it is the user's and is never
// replaced.
bool ReadCurrent(DesktopFile& file) {
  std::string text;
  switch (ReadDesktopFile(file.folder + file.name, text)) {
    case platform::WholeFileRead::kRead:
      file.current = std::move(text);
      return true;
    case platform::WholeFileRead::kMissing:
      file.current.reset();
      return true;
    case platform::WholeFileRead::kNotAFile:
    case platform::WholeFileRead::kFailed:
      break;
  }
  return false;
}

// Writes the file only when its text differs from what was read; creates its folder.
bool WriteWhenChanged(const DesktopFile& file, const std::string& text, bool& changed) {
  changed = file.current != std::optional<std::string>(text);
  if (!changed) return true;
  // A file the user keeps elsewhere through a link (a dotfiles folder) is written where it is.
  const std::string written = platform::LinkedFilePath(file.folder + file.name);
  if (!platform::CreateFolderTree(file.folder)) return false;
  // A run killed before its rename left its temporary file in a folder other programs share.
  platform::RemoveUnfinishedWritesOf(written);
  return platform::ReplaceFileContents(written, text);
}

// The types the entry's MimeType line names.
bool EntryNames(const std::string& entry, const char* type) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("MimeType=", 0) != 0) continue;
    std::istringstream list(line.substr(9));
    for (std::string listed; std::getline(list, listed, ';');) {
      if (listed == type) return true;
    }
  }
  return false;
}

bool PackageDefines(const std::string& package, const char* type) {
  return package.find(std::string("<mime-type type=\"") + type + "\">") != std::string::npos;
}

// The types registered before, in our order: those the entry lists, the package defines or the
// user's defaults give to the entry. Not the entry alone: a menu editor may have removed or
// rewritten it while the package and the defaults, which the Music File Types page reads as
// the player's, still stand, and a registration must not drop what the page shows as ours.
std::vector<bool> RegisteredTypes(const DesktopFile& entry, const DesktopFile& package, const DesktopFile& list) {
  std::vector<bool> registered(kDesktopTypes.size(), false);
  for (size_t t = 0; t < kDesktopTypes.size(); ++t) {
    const char* type = kDesktopTypes[t].type;
    registered[t] = (entry.current && EntryNames(*entry.current, type)) ||
                    (package.current && PackageDefines(*package.current, type)) ||
                    (list.current && DefaultApplication(*list.current, type) == std::optional<std::string>(kDesktopId));
  }
  return registered;
}

std::string PackageText(const std::vector<bool>& registered) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (size_t t = 0; t < kDesktopTypes.size(); ++t) {
    const DesktopType& type = kDesktopTypes[t];
    if (!registered[t] || type.globs.empty()) continue;
    xml += std::string("  <mime-type type=\"") + type.type + "\">\n";
    xml += std::string("    <comment>") + type.comment + "</comment>\n";
    for (const char* glob : type.globs) xml += std::string("    <glob pattern=\"") + glob + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

std::string EntryText(const std::string& exec, const std::vector<bool>& registered) {
  std::string types;
  for (size_t t = 0; t < kDesktopTypes.size(); ++t) {
    if (registered[t]) types += std::string(kDesktopTypes[t].type) + ";";
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tavoro Player\n"
         "Exec=" + exec + "\n"
         "Terminal=false\n"
         "Categories=AudioVideo;Audio;Player;\n"
         "MimeType=" + types + "\n";
}

}  // namespace

std::optional<std::string> DesktopDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share/"); }
std::optional<std::string> DesktopConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config/"); }

bool DesktopExecValue(const std::string& programPath, std::string& exec) {
  if (!platform::IsAbsolutePath(programPath)) return false;
  // The desktop-entry rules quote an argument only when it holds a reserved character. Quote no
  // more than that: xdg-mime's own lookup takes the Exec line's first word as it stands and
  // skips an entry whose quoted program it cannot find.
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  bool needsQuotes = false;
  for (char c : programPath) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    needsQuotes = needsQuotes || kReserved.find(c) != std::string_view::npos;
  }
  // Inside double quotes the rules escape " ` $ \ with a backslash; the entry's string rules
  // then double every backslash. % stands for itself as %%, quoted or not.
  std::string value = needsQuotes ? "\"" : "";
  for (char c : programPath) {
    if (needsQuotes && (c == '"' || c == '`' || c == '$')) {
      value += "\\\\";
      value += c;
    } else if (c == '\\') {
      value += "\\\\\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  exec = value + (needsQuotes ? "\" %f" : " %f");
  return true;
}

bool RegisterDesktopTypes(const std::string& programPath, const std::vector<std::string>& types) {
  std::string exec;
  if (!DesktopExecValue(programPath, exec)) return false;
  const std::optional<std::string> data = DesktopDataFolder();
  const std::optional<std::string> config = DesktopConfigFolder();
  if (!data || !config) return false;
  const std::string mimeFolder = *data + "mime/";
  DesktopFile package{mimeFolder + "packages/", "tavoro-player.xml", std::nullopt};
  DesktopFile entry{*data + "applications/", kDesktopId, std::nullopt};
  DesktopFile list{*config, "mimeapps.list", std::nullopt};
  platform::FileLock registration;
  if (!platform::CreateFolderTree(entry.folder) || !registration.Acquire(entry.folder + kRegistrationLockName, true)) return false;
  // All three are read before any is written: one that cannot be read fails the call with
  // nothing changed.
  if (!ReadCurrent(package) || !ReadCurrent(entry) || !ReadCurrent(list)) return false;

  std::vector<bool> registered = RegisteredTypes(entry, package, list);
  for (const std::string& type : types) {
    const auto known = std::find_if(kDesktopTypes.begin(), kDesktopTypes.end(),
                                     [&](const DesktopType& entry) { return type == entry.type; });
    if (known == kDesktopTypes.end()) return false;
    registered[static_cast<size_t>(known - kDesktopTypes.begin())] = true;
  }

  bool packageChanged = false;
  if (!WriteWhenChanged(package, PackageText(registered), packageChanged)) return false;
  // The database is built again when the package changed or was never built from it.
  if (packageChanged || !platform::FileExists(mimeFolder + "mime.cache")) {
    if (platform::RunProgram({"update-mime-database", platform::FileSystemPath(mimeFolder)}, kMimeDatabaseWaitMs) != std::optional<int>(0)) {
      return false;
    }
  }

  bool changed = false;
  if (!WriteWhenChanged(entry, EntryText(exec, registered), changed)) return false;
  // The folder's index of types (mimeinfo.cache) is where GIO lists the player among a type's
  // applications, for a file manager's "Open With" and once the user's default is reset. Built
  // again when the entry changed or was never indexed; without the tool the entry still serves
  // as every type's default, so only a run that fails fails the call.
  if (changed || !platform::FileExists(entry.folder + "mimeinfo.cache")) {
    const std::optional<int> indexed =
        platform::RunProgram({"update-desktop-database", platform::FileSystemPath(entry.folder)}, kMimeDatabaseWaitMs);
    if (indexed && *indexed != 0) return false;
  }
  // Only the types of this call: a default the user gave another program since an earlier
  // registration stays theirs.
  return WriteWhenChanged(list, GiveTypesTo(list.current.value_or(""), types, kDesktopId), changed);
}

bool IsDesktopDefault(const std::string& type) {
  const std::optional<std::string> config = DesktopConfigFolder();
  const auto list = config ? DesktopFileText(*config + "mimeapps.list") : std::nullopt;
  return list && DefaultApplication(*list, type) == std::optional<std::string>(kDesktopId);
}

}  // namespace setuphelper
