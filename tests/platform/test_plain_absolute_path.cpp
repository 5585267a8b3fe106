// A file named with "." and ".." parts, as a user types it in a shell, gets the plain spelling the
// kernel would reach, so that one file has one name; a ".." after a link, which the kernel takes
// from the link's target, keeps the written parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/file_system.h"
#include "support/registry_sandbox.h"

namespace {

TEST(PlainAbsoluteSystemPath, NamesWhatTheKernelOpensInOneSpelling) {
  testsupport::TempFolder temp;
  const std::string root = std::filesystem::canonical(temp.Path()).string() + "/";
  std::filesystem::create_directories(root + "Music/Live");
  std::filesystem::create_directories(root + "elsewhere/deep");
  for (const char* file : {"Music/song.wav", "Music/Live/two.wav", "elsewhere/song.wav"}) std::ofstream(root + file) << "x";
  // "Music/far" leads to elsewhere/deep: far/.. is elsewhere/, not Music/.
  ASSERT_EQ(symlink((root + "elsewhere/deep").c_str(), (root + "Music/far").c_str()), 0);

  struct Case {
    const char* written;
    const char* expected;  // from root
  };
  const Case cases[] = {
      {"Music/song.wav", "Music/song.wav"},
      {"./Music/./song.wav", "Music/song.wav"},
      {"Music/../Music/song.wav", "Music/song.wav"},
      {"Music//Live/../song.wav", "Music/song.wav"},
      {"Music/Live/../../Music/Live/two.wav", "Music/Live/two.wav"},
      {"Music/far/../song.wav", "Music/far/../song.wav"},
      {"Music/../missing.wav", "Music/../missing.wav"},
  };
  const std::string saved = platform::GetCurrentFolder();
  ASSERT_TRUE(platform::SetCurrentFolder(root));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(platform::PlainAbsoluteSystemPath(c.written), root + c.expected);
    EXPECT_EQ(platform::PlainAbsoluteSystemPath(root + c.written), root + c.expected);
  }
  EXPECT_TRUE(platform::SetCurrentFolder(saved));
}

}  // namespace
