#pragma once
// A disk that fills up under a program: a small tmpfs mounted on a folder for the life of the
// object, which the test fills to its last page and frees again. Mounting takes the right to
// mount (root in the test container); without it Mounted() is false and the test skips.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class FullVolume {
 public:
  explicit FullVolume(const std::string& folder, size_t kibibytes = 1024) : m_folder(folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string size = "size=" + std::to_string(kibibytes) + "k";
    m_mounted = mount("none", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  ~FullVolume() {
    // Detached, so that a file a program still holds open does not keep the volume.
    if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
  }
  FullVolume(const FullVolume&) = delete;
  FullVolume& operator=(const FullVolume&) = delete;

  bool Mounted() const { return m_mounted; }
  // Writes a filler file until the volume takes no byte more: true when it is full.
  bool Fill() const {
    const int fd = open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::vector<char> block(1 << 16, 'f');
    // Each write takes what is left; the volume's size bounds the loop.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    close(fd);
    return full;
  }
  // Removes the filler: the volume has room again.
  void Free() const { unlink(Filler().c_str()); }

 private:
  std::string Filler() const { return m_folder + "/filler"; }

  std::string m_folder;
  bool m_mounted = false;
};

}  // namespace testsupport
