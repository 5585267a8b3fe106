// "Every local hard drive" from mounts tables: which file systems count, in which order, and
// how escaped mount points read.
#include <gtest/gtest.h>

#include "platform/local_drives.h"

namespace {

// Which devices count as fixed is decided by the lambda passed in, so /dev/sdb1 is dropped below
// because the lambda rejects it, and the nfs and tmpfs lines are dropped although nothing here
// names them.
TEST(LocalDrivesTest, FixedBlockDevicesAfterTheHomeFolder) {
  const auto fixed = [](const std::string& device) {
    return device == "/dev/sda1" || device == "/dev/sda2" || device == "/dev/nvme0n1p3" || device == "/dev/mapper/vg-data";
  };
  struct Case {
    const char* name;
    const char* mounts;
    const char* home;
    std::vector<std::string> drives;
  };
  // Each expected list starts with the home folder, given a trailing slash ("/home/ann" becomes
  // "/home/ann/"), followed by mount points in table order, each ending in "/". An empty or
  // relative home adds no entry, and a repeated mount point appears once.
  const Case cases[] = {
      {"root, boot and data disks; virtual and removable ones left out",
       "/dev/sda2 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sda1 /boot ext4 rw 0 0\ntmpfs /tmp tmpfs rw 0 0\n"
       "/dev/sdb1 /media/usb vfat rw 0 0\nserver:/x /mnt/nfs nfs rw 0 0\n/dev/mapper/vg-data /data xfs rw 0 0\n",
       "/home/ann", {"/home/ann/", "/", "/boot/", "/data/"}},
      {"a mount point with a blank and a tab, escaped",
       "/dev/nvme0n1p3 /srv/My\\040Music\\011x ext4 rw 0 0\n", "/home/ann/", {"/home/ann/", "/srv/My Music\tx/"}},
      {"system folders never, the same drive once",
       "/dev/sda1 /run/media ext4 rw 0 0\n/dev/sda1 /dev/disk ext4 rw 0 0\n/dev/sda2 /x ext4 rw 0 0\n/dev/sda2 /x ext4 rw 0 0\n",
       "", {"/x/"}},
      {"a container: only the home folder", "overlay / overlay rw 0 0\nshm /dev/shm tmpfs rw 0 0\n", "/root", {"/root/"}},
      {"a relative home and broken lines are ignored", "garbage\n\n/dev/sda2\n/dev/sda2 relative ext4 rw 0 0\n", "home", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The home folder is passed in, so the results depend only on the case and not on the user
    // running the test.
    EXPECT_EQ(platform::LocalHardDrivesFromMounts(c.mounts, c.home, fixed), c.drives);
  }
}

// The real mounts of this machine are unknown, so only the order and shape are checked: the home
// folder first and a trailing slash on every entry.
TEST(LocalDrivesTest, ThisMachineListsTheHomeFolderFirst) {
  const std::vector<std::string> drives = platform::GetLocalHardDrives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives.front(), platform::GetHomeFolder());
  for (const std::string& drive : drives) EXPECT_EQ(drive.back(), '/') << drive;
}

}  // namespace
