/*
 * Tests how drive classes turn READ TOC answers into their track table and track times, and how
 * FinishDiscInfo fills the disc information. Also covers the big-endian and byte-swap helpers,
 * each family's speed and kilobyte conversions, and ISRC checking. TocAnswer builds the raw
 * answers that StoreTOC and StoreTOCTimes parse. RecordingDrive serves as the plain base drive.
 * Small probe subclasses override getTrackAddrAndLen or reach protected state, such as the pending
 * ISRC and FinishDiscInfo.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cdrdevice/drive_doubles.h"
#include "cdrdevice/drive_families.h"

namespace {

using dravtest::RecordingDrive;

// A READ TOC answer: data length, first and last track, then 8-byte descriptors.
std::vector<unsigned char> TocAnswer(const std::vector<std::pair<int, long>>& tracks, int dataLength = -1,
                                     size_t size = dravik::kTocResponseBytes) {
  // The big-endian length counts the bytes after itself: 2 header bytes plus 8 per descriptor, so
  // three tracks give 26. A descriptor gets byte 1 = 0x10, its track number in byte 2 and its
  // start in bytes 4 to 7. Descriptors stop where the next one would run past the buffer's end, so
  // an answer can declare more than it carries.
  std::vector<unsigned char> answer(size, 0);
  const int length = dataLength >= 0 ? dataLength : static_cast<int>(2 + 8 * tracks.size());
  answer[0] = static_cast<unsigned char>(length >> 8);
  answer[1] = static_cast<unsigned char>(length);
  size_t at = 4;
  for (const auto& [number, start] : tracks) {
    if (at + 8 > answer.size()) break;
    answer[at + 1] = 0x10;
    answer[at + 2] = static_cast<unsigned char>(number);
    // Most significant byte first: a start of 4650 (0x122A) becomes 00 00 12 2A.
    for (int b = 0; b < 4; ++b) answer[at + 4 + b] = static_cast<unsigned char>(start >> (24 - 8 * b));
    at += 8;
  }
  return answer;
}

// Worked cases: a declared length of 130 is (130 - 2) / 8 = 16 descriptors. 60 bytes moved hold
// (60 - 4) / 8 = 7 whole descriptors. 0xFFFF is capped at the table's 100 entries. A length of 1,
// or 3 bytes moved, leaves no complete descriptor.
TEST(TrackTable, StoresNoMoreThanTheAnswerDeclaresCarriesOrTheTableHolds) {
  struct Case {
    int dataLength;
    uint32_t moved;
    int stored;
  } cases[] = {
      {2, 2048, 0},         // no descriptors
      {130, 2048, 16},      // 00h 82h
      {130, 60, 7},         // fewer bytes moved than declared
      {0xFFFF, 2048, 100},  // the table's room, not the answer's
      {1, 2048, 0},
      {130, 3, 0},
  };
  // 255 tracks, more than both the table and the buffer can hold.
  std::vector<std::pair<int, long>> many;
  for (int i = 1; i <= 255; ++i) many.push_back({i, i * 1000L});
  for (const auto& c : cases) {
    RecordingDrive drive;
    const auto answer = TocAnswer(many, c.dataLength);
    drive.StoreTOC(answer.data(), c.moved);
    EXPECT_EQ(drive.TocEntries(), c.stored) << c.dataLength << " " << c.moved;
  }
}

// The tracks are 4,500 blocks apart, so each stored record reads 1 minute. The 100 stored entries
// give only 99 records, and index 99 keeps its 77 fill. The lead-out (track 170) is never among
// the stored entries, so the total stays zero.
TEST(TrackTable, TimesFromAFullAnswerStayInBounds) {
  std::vector<std::pair<int, long>> many;
  for (int i = 1; i <= 255; ++i) many.push_back({i, i * 4500L});
  const auto answer = TocAnswer(many, 0xFFFF);
  RecordingDrive drive;
  std::vector<_trkTime> tracks(255, _trkTime{77, 77, 77});
  _trkTime total{};
  drive.StoreTOCTimes(answer.data(), 2048, tracks.data(), &total, 255);
  EXPECT_EQ(drive.TocEntries(), 100);
  for (int i = 0; i < 99; ++i) EXPECT_EQ(tracks[i].minutes, 1u) << i;
  EXPECT_EQ(tracks[99].minutes, 77u) << "no record past the 99th";
  EXPECT_EQ(total.minutes, 0u) << "the lead-out was not in the table";
}

TEST(TrackTable, TimesOfEachAudioTrackAndTheTotalFromTheLeadOut) {
  // Three tracks, the second a data track, then the lead-out at 20:30.
  auto answer = TocAnswer({{1, 0}, {2, 4500 + 150}, {3, 9000 + 74}, {170, 20 * 4500 + 30 * 75}});
  // Sets bit 0x04 in the second descriptor's byte 1, which marks track 2 as data, so its record
  // must stay untouched.
  answer[4 + 8 + 1] |= 0x04;
  RecordingDrive drive;
  _trkTime tracks[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  _trkTime total{};
  // Track 1 spans 4650 blocks: 4650 / 4500 = 1 minute, and 150 / 75 = 2 seconds. Track 3 runs from
  // 9074 to the lead-out at 92250: 83176 blocks give 18 minutes and 2176 / 75 = 29 seconds.
  drive.StoreTOCTimes(answer.data(), static_cast<uint32_t>(answer.size()), tracks, &total, 3);
  EXPECT_EQ(drive.TocEntries(), 4);
  EXPECT_EQ(tracks[0].minutes, 1u);
  EXPECT_EQ(tracks[0].seconds, 2u);
  EXPECT_EQ(tracks[1].minutes, 9u) << "a data track gets no record";
  EXPECT_EQ(tracks[2].minutes, 18u);
  EXPECT_EQ(tracks[2].seconds, 29u);
  EXPECT_EQ(tracks[0].startBlock, 9u) << "start blocks are not written";
  EXPECT_EQ(total.minutes, 20u);
  EXPECT_EQ(total.seconds, 30u);

  // A null record array or a count of zero must leave the table empty as well as the records.
  RecordingDrive untouched;
  untouched.StoreTOCTimes(answer.data(), 2048, nullptr, &total, 3);
  untouched.StoreTOCTimes(answer.data(), 2048, tracks, &total, 0);
  EXPECT_EQ(untouched.TocEntries(), 0);
}

// Track 1 starts at 300, with the lead-out span blocks later. 4576 blocks give 1 minute and 76 /
// 75 = 1 second. 899 blocks give 11 seconds, because the remaining frames are dropped.
TEST(TrackTable, TrackTimeFromTheTableCountsWholeSeconds) {
  // A track's time is its length cut to whole seconds, as a queued track's is.
  struct Case {
    long span;
    unsigned minutes, seconds;
  } cases[] = {{4500, 1, 0}, {4501, 1, 0}, {4575, 1, 1}, {4576, 1, 1}, {0, 0, 0}, {74, 0, 0}, {75, 0, 1}, {899, 0, 11}};
  for (const auto& c : cases) {
    const auto answer = TocAnswer({{1, 300}, {170, 300 + c.span}});
    RecordingDrive drive;
    drive.StoreTOC(answer.data(), 2048);
    _trkTime time{};
    drive.trackTimeFromTOC(0, &time);
    EXPECT_EQ(time.minutes, c.minutes) << c.span;
    EXPECT_EQ(time.seconds, c.seconds) << c.span;
    EXPECT_EQ(time.startBlock, 300u);
  }
  // On an empty table, an index past the end or below zero yields zero minutes, overwriting the
  // earlier 5.
  RecordingDrive drive;
  _trkTime outside{5, 5, 5};
  drive.trackTimeFromTOC(99, &outside);
  EXPECT_EQ(outside.minutes, 0u);
  drive.trackTimeFromTOC(-1, &outside);
  EXPECT_EQ(outside.minutes, 0u);
}

// GetBE32 reads four bytes most significant first as a signed value, so 00 01 02 03 is 66051 and
// FF FF FF 6A is -150. SwapBytes reverses only the first n bytes.
TEST(ByteOrder, BigEndianNumbersAndSwaps) {
  const unsigned char bytes[] = {0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(dravik::CScsiCdr::GetBE32(bytes), 66051);
  const unsigned char negative[] = {0xFF, 0xFF, 0xFF, 0x6A};
  EXPECT_EQ(dravik::CScsiCdr::GetBE32(negative), -150) << "lead-in addresses are negative";
  unsigned char four[] = {1, 2, 3, 4};
  dravik::CScsiCdr::SwapBytes(four, 4);
  EXPECT_EQ(std::vector<unsigned char>(four, four + 4), (std::vector<unsigned char>{4, 3, 2, 1}));
  unsigned char two[] = {1, 2, 3, 4};
  dravik::CScsiCdr::SwapBytes(two, 2);
  EXPECT_EQ(std::vector<unsigned char>(two, two + 4), (std::vector<unsigned char>{2, 1, 3, 4}));
}

// The conversions differ per family. For 2x the base gives 354 and Plextor gives 353; for 1411
// kbps the base gives 9 and Plextor gives 8. A factor a family does not list (3 for Plextor) or a
// rate above its top speed (706 for HP 7100) gives 0, as does a null speed array.
TEST(Speeds, FactorsAndKilobytesPerFamily) {
  RecordingDrive base;
  dravik::CCdrPlextor plextor;
  dravik::CCdrHP7100 hp7100;
  EXPECT_EQ(base.speedToKbps(2), 354);
  EXPECT_EQ(plextor.speedToKbps(2), 353);
  EXPECT_EQ(base.kbpsToSpeed(1411), 9);
  EXPECT_EQ(plextor.kbpsToSpeed(1411), 8);
  EXPECT_EQ(base.kbpsToSpeed(0), 0);
  EXPECT_EQ(plextor.speedToKbps(3), 0);
  EXPECT_EQ(hp7100.kbpsToSpeed(353), 2);
  EXPECT_EQ(hp7100.kbpsToSpeed(706), 0);
  EXPECT_EQ(plextor.getAllWrtSpeeds(nullptr), 0);
}

// Every family takes a well-formed ISRC unchanged, reads 40h first or twelve zero bytes as none,
// and refuses anything else (leaving none pending).
template <typename Family>
struct IsrcProbe : Family {
  // Derives from the family only to read its protected 12-byte pending ISRC. Embedded NULs are
  // kept, so "none" compares as twelve zero bytes.
  std::string Pending() const { return std::string(this->m_pendingIsrc, 12); }
};

// Lowercase letters pass through unchanged. '@' is byte 40h, so a first byte of 40h means none,
// whatever follows. A letter among the final digits, a '-' or an embedded NUL is refused with 0.
TEST(Isrc, WellFormedCodesAreKeptUnchangedAndEverythingElseIsNone) {
  const std::string none(12, '\0');
  struct Case {
    std::string given;
    int result;
    std::string pending;
  };
  const Case cases[] = {
      {"USABC9912345", 1, "USABC9912345"},
      {"usab19912345", 1, "usab19912345"},
      {std::string("\x40") + std::string(11, '\0'), 1, none},
      {"@ABC99123456", 1, none},
      {none, 1, none},
      {"USABC99123X5", 0, none},
      {"US-BC9912345", 0, none},
      {std::string("US\0BC9912345", 12), 0, none},
  };
  IsrcProbe<dravik::CCdrYamaha> yamaha;
  IsrcProbe<dravik::CCdrHP8100> hp8100;
  IsrcProbe<dravik::CCdrHP7100> hp7100;
  IsrcProbe<dravik::CCdrPlextor> plextor;
  IsrcProbe<dravik::CCdrPhilips2600> philips;
  for (const Case& c : cases) {
    // Every family is given the same code before any pending value is checked, so a disagreement
    // shows up in that family's own line.
    for (dravik::CScsiCdr* drive : std::initializer_list<dravik::CScsiCdr*>{&yamaha, &hp8100, &hp7100, &plextor, &philips})
      EXPECT_EQ(drive->setISRCcode(c.given.data()), c.result) << c.given;
    EXPECT_EQ(yamaha.Pending(), c.pending) << c.given;
    EXPECT_EQ(hp8100.Pending(), c.pending) << c.given;
    EXPECT_EQ(hp7100.Pending(), c.pending) << c.given;
    EXPECT_EQ(plextor.Pending(), c.pending) << c.given;
    EXPECT_EQ(philips.Pending(), c.pending) << c.given;
  }
}

}  // namespace

namespace {

// A drive whose track lengths are 4,500 blocks plus the track number, starting at 1,000 times it.
struct DiscInfoProbe : RecordingDrive {
  // Counts each query so tests can tell how many tracks FinishDiscInfo asked about. Track 3, for
  // example, reports start 3000 and length 4503.
  int getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) override {
    ++trackQueries;
    *start = 1000ul * track;
    *length = 4500ul + track;
    return 1;
  }
  // Exposes FinishDiscInfo so its common steps can be driven directly.
  int Finish(int word, int count, int* flags, int* tracks, _trkTime* times, bool fromTable) {
    return FinishDiscInfo(word, count, flags, tracks, times, fromTable);
  }
  int trackQueries = 0;
};

// Flags and count are written even when there is no record array, which returns 0. A count of 0
// returns 0. Track 3's 4503 blocks give 1:00, since the 3 extra blocks are under a second. Record
// 3 keeps its 7 fill. A claimed 255 tracks is cut to 99, both in the count and in the queries.
TEST(DiscInfo, CommonStepsFillFlagsCountAndAtMostOneRecordPerTrack) {
  DiscInfoProbe drive;
  int flags = -1, tracks = -1;
  EXPECT_EQ(drive.Finish(0x22, 5, &flags, &tracks, nullptr, false), 0) << "no room for times";
  EXPECT_EQ(flags, 0x22);
  EXPECT_EQ(tracks, 5);
  EXPECT_EQ(drive.Finish(0, 5, &flags, &tracks, nullptr, false), 0);
  EXPECT_EQ(flags, 0);

  std::vector<_trkTime> times(99, _trkTime{7, 7, 7});
  EXPECT_EQ(drive.Finish(0x02, 0, &flags, &tracks, times.data(), false), 0) << "an empty disc";
  EXPECT_EQ(drive.Finish(0x22, 3, &flags, &tracks, times.data(), false), 1);
  EXPECT_EQ(drive.trackQueries, 3);
  EXPECT_EQ(times[2].minutes, 1u);
  EXPECT_EQ(times[2].seconds, 0u) << "4,503 blocks are a minute and a part of a second";
  EXPECT_EQ(times[2].startBlock, 3000u);
  EXPECT_EQ(times[3].minutes, 7u);

  // A drive that claims more than 99 tracks gets 99 records.
  std::vector<_trkTime> full(99);
  EXPECT_EQ(drive.Finish(0x22, 255, &flags, &tracks, full.data(), false), 1);
  EXPECT_EQ(tracks, 99);
  EXPECT_EQ(drive.trackQueries, 3 + 99);
}

// A drive that cannot tell a track's length.
struct NoLengthProbe : DiscInfoProbe {
  // Fills in start and length but reports failure, so the caller must not trust the length.
  int getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) override {
    DiscInfoProbe::getTrackAddrAndLen(track, start, length);
    return 0;
  }
};

// Track 1 starts at 0 and track 2 at 4650, with the lead-out at 9076. Open (0x22) and closed
// (0x80) both take each track's own 4501 or 4502 blocks, which give 1:00. Each pass queries both
// tracks, four queries in all.
TEST(DiscInfo, AClosedDiscKeepsEachTracksOwnLength) {
  // The table's distance from track 1 to track 2 holds track 2's pause; the track's own length
  // does not, so closing the disc changes no time.
  const auto answer = TocAnswer({{1, 0}, {2, 4500 + 150}, {170, 9076}});
  DiscInfoProbe drive;
  drive.StoreTOC(answer.data(), 2048);
  std::vector<_trkTime> open(2), closed(2);
  int flags = 0, tracks = 0;
  EXPECT_EQ(drive.Finish(0x22, 2, &flags, &tracks, open.data(), true), 1);
  EXPECT_EQ(drive.Finish(0x80, 2, &flags, &tracks, closed.data(), true), 1);
  EXPECT_EQ(drive.trackQueries, 4);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(closed[i].minutes, open[i].minutes) << i;
    EXPECT_EQ(closed[i].seconds, open[i].seconds) << i;
    EXPECT_EQ(closed[i].startBlock, open[i].startBlock) << i;
  }
  EXPECT_EQ(closed[0].minutes, 1u);
  EXPECT_EQ(closed[0].seconds, 0u);

  // Without the lengths the closed disc's table still gives a time.
  NoLengthProbe blind;
  // With lengths refused, the closed disc falls back to the table. Track 1's 4650 blocks give
  // 1:02, and track 2 starts at the table's 4650 rather than the probe's 2000.
  blind.StoreTOC(answer.data(), 2048);
  std::vector<_trkTime> fromTable(2);
  EXPECT_EQ(blind.Finish(0x80, 2, &flags, &tracks, fromTable.data(), true), 1);
  EXPECT_EQ(fromTable[0].minutes, 1u);
  EXPECT_EQ(fromTable[0].seconds, 2u);
  EXPECT_EQ(fromTable[1].startBlock, 4650u);
}

}  // namespace
