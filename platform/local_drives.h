#pragma once
// The folders a scan of "every local hard drive" walks: the user's home folder first, then the
// mount point of every mounted file system that lives on a local block device that is not
// removable (no network, optical, loop, RAM or removable media), as /proc/self/mounts lists
// them. Mount points under /proc, /sys, /dev and /run are never listed.
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The user's home folder (platform/environment_folder.h) with a trailing separator; empty
// without one.
std::string GetHomeFolder();

// Each folder with a trailing separator, without repeats.
std::vector<std::string> GetLocalHardDrives();

// The same from a mounts table's text: isFixedDevice tells whether a device path names a local,
// non-removable block device; home (empty: none) comes first.
std::vector<std::string> LocalHardDrivesFromMounts(const std::string& mountsText, const std::string& home,
                                                   const std::function<bool(const std::string& device)>& isFixedDevice);

}  // namespace platform
