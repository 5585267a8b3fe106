// The disc's time account: capacity by its flags, each track counted 4 seconds longer, the
// clamp at the capacity and negative free time; the image's space; writable flag words.
#include <gtest/gtest.h>

#include <vector>

#include "cdrecord/disc_time.h"
#include "cdrecord/record_checks.h"

namespace {

using cdrecord::DiscTime;

struct FreeCase {
  const char* name;
  int flags;
  std::vector<_trkTime> tracks;
  std::vector<_trkTime> counted;  // the tracks as the caller's array holds them afterwards
  DiscTime free;
};

TEST(DiscTime, FreeTimeOfDiscs) {
  const FreeCase cases[] = {
      {"blank 120 mm", 0x02, {}, {}, {74, 0}},
      {"blank 80 mm", 0x04, {}, {}, {24, 0}},
      {"blank of unknown size", 0x20, {}, {}, {60, 0}},
      {"two tracks, seconds carried", 0x02, {{3, 10, 0}, {4, 58, 0}}, {{3, 14, 0}, {5, 2, 0}}, {65, 44}},
      {"80 mm, one track", 0x04, {{20, 0, 0}}, {{20, 4, 0}}, {3, 56}},
      {"over the capacity with seconds: clamped", 0x02, {{74, 26, 0}}, {{74, 30, 0}}, {0, 0}},
      {"full minutes past the capacity: negative", 0x02, {{74, 56, 0}}, {{75, 0, 0}}, {-1, 0}},
      {"a drive's seconds above 59", 0x02, {{1, 125, 0}}, {{3, 9, 0}}, {70, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<_trkTime> times = c.tracks;
    const DiscTime free = cdrecord::FreeDiscTime(c.flags, times.data(), static_cast<int>(times.size()));
    EXPECT_EQ(free.minutes, c.free.minutes);
    EXPECT_EQ(free.seconds, c.free.seconds);
    for (size_t i = 0; i < times.size(); ++i) {
      EXPECT_EQ(times[i].minutes, c.counted[i].minutes);
      EXPECT_EQ(times[i].seconds, c.counted[i].seconds);
    }
  }
}

TEST(DiscTime, WritableFlagWordsAndSpaceNeeded) {
  struct {
    int flags;
    bool writable;
  } const flags[] = {{0x02, true}, {0x04, true}, {0x22, true}, {0x100, true}, {0x03, false},
                     {0x0A, false}, {0x42, false}, {0x82, false}, {0x80, false}};
  for (const auto& c : flags) EXPECT_EQ(cdrecord::IsWritableDisc(c.flags), c.writable) << std::hex << c.flags;

  EXPECT_EQ(cdrecord::ImageSpaceNeeded(0), 176400u + 5032u);
  EXPECT_EQ(cdrecord::ImageSpaceNeeded(299), 300u * 176400u + 5032u);
  // 74 minutes do not overflow.
  EXPECT_EQ(cdrecord::ImageSpaceNeeded(74 * 60), 4441ull * 176400u + 5032u);

  EXPECT_EQ(cdrecord::QueuedTrackSeconds(0), 4);
  EXPECT_EQ(cdrecord::QueuedTrackSeconds(1999), 5);
  EXPECT_EQ(cdrecord::QueuedTrackSeconds(-5), 4);
}

}  // namespace
