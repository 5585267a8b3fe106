// The disc's time account: the time left from the space the drive reports, else from the size
// its flags give; the time recorded tracks take; the image's space; writable flag words.
#include <gtest/gtest.h>

#include <vector>

#include "cdrecord/disc_time.h"
#include "cdrecord/record_checks.h"

namespace {

using cdrecord::DiscTime;

TEST(DiscTime, FreeTimeOfDiscs) {
  struct Case {
    const char* name;
    int flags;
    unsigned long capacity, used;  // blocks
    DiscTime free;
  };
  const Case cases[] = {
      {"blank 120 mm, no capacity reported", 0x02, 0, 0, {74, 0}},
      {"blank 80 mm, no capacity reported", 0x04, 0, 0, {24, 0}},
      {"blank of unknown size", 0x20, 0, 0, {60, 0}},
      // A drive's capacity wins over the size its flags give.
      {"an 80-minute disc reported as 120 mm", 0x02, 80 * 4500, 0, {80, 0}},
      {"an 80 mm disc reported as 120 mm", 0x22, 24 * 4500, 0, {24, 0}},
      {"half written", 0x22, 24 * 4500, 4500 + 74, {22, 59}},
      {"full", 0x22, 24 * 4500, 24 * 4500, {0, 0}},
      {"written past its capacity", 0x22, 24 * 4500, 25 * 4500, {0, 0}},
      {"closed", 0x82, 74 * 4500, 4500, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DiscTime free = cdrecord::FreeDiscTime(c.flags, c.capacity, c.used);
    EXPECT_EQ(free.minutes, c.free.minutes);
    EXPECT_EQ(free.seconds, c.free.seconds);
  }
}

TEST(DiscTime, RecordedTracksTakeTheirLengthsAndThePausesBetween) {
  // 1, 12 and 79 seconds, each later track after a 2-second pause.
  const _trkTime tracks[] = {{0, 1, 0}, {0, 12, 75 + 150}, {1, 19, 75 + 150 + 900 + 150}};
  EXPECT_EQ(cdrecord::DiscTimeText(cdrecord::RecordedDiscTime(tracks, 3)), "01:36");
  EXPECT_EQ(cdrecord::DiscTimeText(cdrecord::RecordedDiscTime(tracks, 0)), "00:00");
  // Without the drive's next writable address: up to the end of the last track, a part of a
  // second counted whole.
  EXPECT_EQ(cdrecord::RecordedEndBlocks(tracks, 3), 1275u + 80u * 75);
  EXPECT_EQ(cdrecord::RecordedEndBlocks(tracks, 0), 0u);
  // Hostile fields stay inside the account.
  const _trkTime hostile[] = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  EXPECT_GT(cdrecord::DiscSeconds(cdrecord::RecordedDiscTime(hostile, 1)), 0);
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

  // Record counts a part of a second whole, and the pause after another track.
  EXPECT_EQ(cdrecord::QueuedTrackSeconds(0, false), 0);
  EXPECT_EQ(cdrecord::QueuedTrackSeconds(1999, false), 2);
  EXPECT_EQ(cdrecord::QueuedTrackSeconds(2000, true), 4);
  EXPECT_EQ(cdrecord::QueuedTrackSeconds(-5, true), 2);
  EXPECT_GT(cdrecord::QueuedTrackSeconds(2147483647, false), 2000000);
}

}  // namespace
