/*
 * Builds the list of folders to scan from the text of /proc/self/mounts, with the home folder
 * first, then each mount point whose device resolves to a block device the kernel reports as not
 * removable. Mount points under system folders are skipped. Fields are unescaped before use, every
 * folder gets a trailing slash, and a set drops repeats so the first occurrence keeps its place.
 * GetLocalHardDrives converts the home folder into the system's byte form before matching and
 * converts the results back afterwards.
 */
#include "platform/local_drives.h"

#include <stdlib.h>

#include <climits>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/ansi_text.h"
#include "platform/environment_folder.h"
#include "platform/file_system.h"

namespace platform {
namespace {

// The tables escape blanks, tabs, new lines and backslashes in paths as \ooo.
std::string UnescapeMountField(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    // A backslash followed by exactly three octal digits becomes one byte, so "\040" yields a
    // blank; a backslash without three digits after it is kept as it is.
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool IsUnderSystemFolder(const std::string& folder) {
  for (const char* system : {"/proc", "/sys", "/dev", "/run"}) {
    const std::string prefix = system;
    // Comparing against the prefix plus "/" keeps "/devices" or "/runner" from counting as under
    // "/dev" or "/run".
    if (folder == prefix || folder.compare(0, prefix.size() + 1, prefix + "/") == 0) return true;
  }
  return false;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A local disk or one of its partitions (device-mapper volumes too) that is not removable.
// Loop, RAM, compressed-RAM and optical devices are never hard drives.
bool IsFixedBlockDevice(const std::string& device) {
  if (device.compare(0, 5, "/dev/") != 0) return false;
  char resolved[PATH_MAX];
  // realpath follows links such as /dev/disk/by-uuid entries or /dev/mapper names to the kernel
  // node, whose last component matches the name under /sys/class/block.
  if (!realpath(device.c_str(), resolved)) return false;
  const std::string node = resolved;
  const std::string name = node.substr(node.rfind('/') + 1);
  for (const char* virtualDisk : {"loop", "ram", "zram", "sr", "fd", "nbd"}) {
    const std::string prefix = virtualDisk;
    if (name.compare(0, prefix.size(), prefix) == 0) return false;
  }
  const std::string sysfs = "/sys/class/block/" + name;
  if (!FolderExists(sysfs)) return false;
  // A partition's removable flag is its disk's.
  std::string flag = ReadWholeFile((sysfs + "/removable").c_str());
  // A missing or unreadable flag falls back to the parent folder; when both reads are empty, the
  // device is not counted as fixed, and only a flag starting with "0" is.
  if (flag.empty()) flag = ReadWholeFile((sysfs + "/../removable").c_str());
  return !flag.empty() && flag[0] == '0';
}

}  // namespace

std::vector<std::string> LocalHardDrivesFromMounts(const std::string& mountsText, const std::string& home,
                                                   const std::function<bool(const std::string& device)>& isFixedDevice) {
  std::vector<std::string> drives;
  std::set<std::string> seen;
  auto add = [&](const std::string& folder) {
    if (seen.insert(folder).second) drives.push_back(folder);
  };
  // A home folder that is not absolute is left out.
  if (!home.empty() && home.front() == '/') add(WithSeparator(home));
  std::istringstream lines(mountsText);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint;
    // Lines with fewer than two fields are skipped.
    if (!(fields >> device >> mountPoint)) continue;
    const std::string folder = UnescapeMountField(mountPoint);
    if (folder.empty() || folder.front() != '/' || IsUnderSystemFolder(folder)) continue;
    if (!isFixedDevice(UnescapeMountField(device))) continue;
    add(WithSeparator(folder));
  }
  return drives;
}

std::string GetHomeFolder() { return UserHomeFolder().value_or(""); }

std::vector<std::string> GetLocalHardDrives() {
  // The mounts table is in the system's bytes: the home folder joins it in them.
  std::vector<std::string> drives =
      LocalHardDrivesFromMounts(ReadWholeFile("/proc/self/mounts"), FileSystemPath(GetHomeFolder()), IsFixedBlockDevice);
  for (std::string& drive : drives) drive = PathFromFileSystem(drive);
  return drives;
}

}  // namespace platform
