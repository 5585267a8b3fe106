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
}

// A start that becomes the program's one taker of the queue drops what a program that ended left
// unread there; a start that finds a taker running leaves the queue as it is; and what a start
// hands over while the claim is made waits for the claim and then stays for the new taker.
TEST_F(HandOverQueue, ANewTakerDropsWhatAnEndedOneLeftAndKeepsWhatComesAfter) {
  ASSERT_TRUE(platform::WriteHandOver("Player", "/music/left.wav"));
  ASSERT_TRUE(platform::WriteHandOver("Player", "exitPlayer"));
  platform::ClaimHandOverQueue("Player", [] { return false; });
  EXPECT_EQ(platform::TakeHandOver("Player"), "/music/left.wav") << "a start that is not the taker drops nothing";
  ASSERT_TRUE(platform::WriteHandOver("Player", "exitPlayer"));
  ASSERT_TRUE(platform::WriteHandOver("Other", "theirs"));

  std::thread racing;
  platform::ClaimHandOverQueue("Player", [&] {
    // A start that finds the new taker hands over now: its write waits for the claim to end.
    racing = std::thread([] { EXPECT_TRUE(platform::WriteHandOver("Player", "/music/mine.wav")); });
    return true;
  });
  racing.join();
  EXPECT_EQ(platform::TakeHandOver("Player"), "/music/mine.wav");
  EXPECT_EQ(platform::TakeHandOver("Player"), std::nullopt);
  EXPECT_EQ(platform::TakeHandOver("Other"), "theirs") << "another program's queue is its own";
}

// Paths in UTF-8 take two bytes a Greek or Cyrillic letter: a long one goes across whole, up to the
// longest path the system opens; a longer text is refused by the writer, who can tell its user,
// and one planted in the queue is passed over by the reader.
TEST_F(HandOverQueue, LongPathsGoAcrossWholeAndTooLongTextsAreRefused) {
  std::string greek = "/home/user/Music/";
  while (greek.size() < 320) greek += "Ωδή στη χαρά ";
  greek += "Σφραγίδα.mp3";
  const std::string longest = "/" + std::string(platform::kHandOverMaxText - 1, 'x');
  for (const std::string& text : {greek, longest}) {
    ASSERT_TRUE(platform::WriteHandOver("Player", text)) << text.size();
    EXPECT_EQ(platform::TakeHandOver("Player"), text);
  }
  EXPECT_FALSE(platform::WriteHandOver("Player", longest + "y"));
  EXPECT_EQ(platform::TakeHandOver("Player"), std::nullopt);
  {
    std::ofstream planted(platform::NamedMutex::RuntimeFolder() + "Player.handover-0000000001", std::ios::binary);
    planted << longest << "y";
  }
  ASSERT_TRUE(platform::WriteHandOver("Player", "after"));
  EXPECT_EQ(platform::TakeHandOver("Player"), "after");
  EXPECT_EQ(platform::TakeHandOver("Player"), std::nullopt);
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
