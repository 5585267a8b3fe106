// Host lookups from many threads at once, answered and cached (the suite runs under
// ThreadSanitizer too), and lookups whose caller stops waiting before they end: the lookup's own
// thread finishes alone. Dotted names are answered by the resolver without a name server.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_lookup.h"

namespace {

TEST(HostLookup, ManyThreadsLookUpMoreNamesThanAreKept) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int round = 0; round < 30; ++round) {
        const std::string name = "127.0.0." + std::to_string(1 + (t + round) % 12);
        uint32_t address = 0;
        if (platform::LookUpHost(name, &address, 10000) != platform::HostLookup::kFound || address != inet_addr(name.c_str()))
          wrong.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(HostLookup, ACallerThatStopsWaitingLeavesTheLookupToEndAlone) {
  for (int i = 0; i < 20; ++i) {
    uint32_t address = 0;
    const std::string name = "10.0.0." + std::to_string(i + 1);
    const platform::HostLookup result = platform::LookUpHost(name, &address, 0);
    EXPECT_TRUE(result == platform::HostLookup::kTimedOut || result == platform::HostLookup::kFound);
  }
  uint32_t address = 0;
  EXPECT_EQ(platform::LookUpHost("", &address), platform::HostLookup::kNotFound);
}

}  // namespace
