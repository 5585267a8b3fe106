// The hand-over queue: texts taken in the order written, starts at once never replacing each
// other's, and planted entries passed over without being followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <thread>

#include "platform/instance_handover.h"
#include "platform/named_mutex.h"
#include "support/registry_sandbox.h"

namespace {

class HandOverQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) m_saved = runtime;
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_saved.empty()) unsetenv("XDG_RUNTIME_DIR"); else setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
  }
  testsupport::TempFolder m_runtime;
  std::string m_saved;
};

TEST_F(HandOverQueue, TextsAreTakenInTheOrderTheyWereWritten) {
  const std::vector<std::string> texts = {"/music/a.wav", "", "exitPlayer", "/music/b c.qsl"};
  for (const std::string& text : texts) ASSERT_TRUE(platform::WriteHandOver("Player", text));
  // Another program's queue is its own.
  ASSERT_TRUE(platform::WriteHandOver("Other", "theirs"));
  for (const std::string& text : texts) EXPECT_EQ(platform::TakeHandOver("Player"), text);
  EXPECT_EQ(platform::TakeHandOver("Player"), std::nullopt);
  EXPECT_EQ(platform::TakeHandOver("Other"), "theirs");
  // A text too long to be a whole path is refused at the reader.
  ASSERT_TRUE(platform::WriteHandOver("Player", std::string(platform::kHandOverMaxText + 1, 'x')));
  ASSERT_TRUE(platform::WriteHandOver("Player", "after"));
  EXPECT_EQ(platform::TakeHandOver("Player"), "after");
}

TEST_F(HandOverQueue, StartsAtOnceAllArrive) {
  constexpr int kStarts = 8;
  std::latch ready(kStarts);
  std::vector<std::thread> starts;
  std::atomic<int> written{0};
  for (int i = 0; i < kStarts; ++i) {
    starts.emplace_back([&, i] {
      ready.arrive_and_wait();
      if (platform::WriteHandOver("Player", "file" + std::to_string(i))) ++written;
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_EQ(written.load(), kStarts);
  std::set<std::string> taken;
  while (auto text = platform::TakeHandOver("Player")) taken.insert(*text);
  EXPECT_EQ(taken.size(), static_cast<size_t>(kStarts));
}

TEST_F(HandOverQueue, APlantedEntryIsPassedOverNotFollowed) {
  const std::string folder = platform::NamedMutex::RuntimeFolder();
  ASSERT_FALSE(folder.empty());
  const std::string victim = m_runtime.Path() + "victim";
  std::ofstream(victim) << "/etc/passwd";
  std::filesystem::create_symlink(victim, folder + "Player.handover-0000000001");
  ASSERT_TRUE(platform::WriteHandOver("Player", "mine"));
  EXPECT_EQ(platform::TakeHandOver("Player"), "mine");
  EXPECT_EQ(platform::TakeHandOver("Player"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(victim));
}

}  // namespace
