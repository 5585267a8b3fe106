// The font configuration preload reads fontconfig's configuration on a thread of its own, which
// the toolkit's start waits for; a second preload leaves the first in charge, and a wait with
// no preload returns at once. This test program links no toolkit, so the library is loaded
// only by the preload.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/font_configuration_preload.h"

namespace {

bool FontConfigLoaded() {
  void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

// Threads of this process that carry the preload's name.
int PreloadThreads() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    count += name == "font preload";
  }
  closedir(tasks);
  return count;
}

TEST(FontConfigurationPreload, ReadsOnAThreadOfItsOwnThatTheWaitSeesEnd) {
  EXPECT_TRUE(platform::FontConfigurationPreload::Await(0)) << "no preload: nothing to wait for";
  ASSERT_FALSE(FontConfigLoaded()) << "the test needs a process without the library";
  {
    platform::FontConfigurationPreload preload;
    {
      // A second one, while the first runs, starts nothing and ends nothing.
      platform::FontConfigurationPreload second;
      EXPECT_LE(PreloadThreads(), 1);
    }
    ASSERT_TRUE(platform::FontConfigurationPreload::Await(platform::kFontPreloadWaitMs));
    EXPECT_TRUE(FontConfigLoaded());
    EXPECT_TRUE(platform::FontConfigurationPreload::Await(0)) << "an ended read stays ended";
  }
  EXPECT_TRUE(platform::FontConfigurationPreload::Await(0));
}

}  // namespace
