// The tools that write files, each where a write finds no room: on a small disk with no room left
// (a tmpfs mounted for the test), and in an ordinary folder under a file-size limit of nothing
// (`ulimit -f 0`), where a write fails with EFBIG and the kernel also sends SIGXFSZ. Each exits
// with a failure status, not by a signal, instead of leaving a short file behind a success.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

// Clang names its sanitizers through __has_feature rather than gcc's macros.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FULL_DISK_TEST_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(FULL_DISK_TEST_THREAD_SANITIZER)
#define FULL_DISK_TEST_THREAD_SANITIZER 1
#endif

namespace {

enum class NoRoom { kFullDisk, kFileSizeLimit };

class ToolsWithoutRoom : public ::testing::TestWithParam<NoRoom> {
 protected:
  void SetUp() override {
    m_disk = m_folder.Path() + "disk";
    ASSERT_EQ(mkdir(m_disk.c_str(), 0755), 0);
    if (GetParam() == NoRoom::kFileSizeLimit) {
#ifdef FULL_DISK_TEST_THREAD_SANITIZER
      GTEST_SKIP() << "ThreadSanitizer's runtime writes a file of its own as a program starts, which a size limit of nothing refuses";
#endif
      return;
    }
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    if (mount("tmpfs", m_disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    m_mounted = true;
    const int fd = open((m_disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    static const char kBlock[4096] = {};
    while (write(fd, kBlock, sizeof kBlock) > 0) {
    }
    close(fd);
  }
  void TearDown() override {
    if (m_mounted) umount2(m_disk.c_str(), MNT_DETACH);
  }
  int Run(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"-c", "ulimit -f 0 && exec \"$0\" \"$@\"", tavoro_sibling_program(program.c_str())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const bool limited = GetParam() == NoRoom::kFileSizeLimit;
    testsupport::ChildProcess child(limited ? "sh" : tavoro_sibling_program(program.c_str()),
                                    limited ? words : arguments,
                                    {"TAVORO_REGISTRY_DIR=" + m_folder.Path() + "registry"});
    std::string line;
    while (child.ReadLine(line, 30000)) {
    }
    const int status = child.Wait();
    return testsupport::ExitCode(status);
  }

  // A faceplate layout of a few pages, outside the full disk.
  std::string Layout() {
    const std::string path = m_folder.Path() + "layout.txt";
    std::ofstream(path) << std::string(12000, 'x');
    return path;
  }

  testsupport::TempFolder m_folder;
  std::string m_disk;
  bool m_mounted = false;
};

TEST_P(ToolsWithoutRoom, EveryWritingToolFails) {
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    std::string output;  // a file that must not be left short, or empty
  } tools[] = {
      {"trackgen", {"--song", wav, "--text", "5=Sine", m_disk + "/sine.vqt"}, m_disk + "/sine.vqt"},
      {"mediaconv", {wav, m_disk + "/out.wav"}, ""},
      {"catalogue", {m_disk + "/SongList", "add", wav}, m_disk + "/SongList/MASTER.QSI"},
      {"catalogue", {m_disk + "/SongList", "new-list", "Road"}, ""},
      {"fptpack", {"-o", m_disk + "/face.fpt", Layout()}, m_disk + "/face.fpt"},
      {"faceart", {m_disk + "/bitmaps", m_disk + "/gifs"}, ""},
  };
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.program + std::string(" ") + tool.arguments.back());
    const int status = Run(tool.program, tool.arguments);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "ended by a signal";
    if (!tool.output.empty() && std::filesystem::exists(tool.output)) {
      EXPECT_EQ(std::filesystem::file_size(tool.output), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Where, ToolsWithoutRoom, ::testing::Values(NoRoom::kFullDisk, NoRoom::kFileSizeLimit),
                         [](const ::testing::TestParamInfo<NoRoom>& info) {
                           return info.param == NoRoom::kFullDisk ? std::string("FullDisk") : std::string("FileSizeLimit");
                         });

}  // namespace
