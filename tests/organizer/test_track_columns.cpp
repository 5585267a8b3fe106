// The texts of the track list views' columns, the download date they read from a record's
// extra text, and the column order the profile keeps.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "organizer/track_columns.h"

namespace {

using organizer::FormatTrackColumnText;
using organizer::PoolRecord;

// Local time as a POSIX TZ string says, for the test's life; the former zone afterwards.
class ScopedTimeZone {
 public:
  // Saves any TZ already set before replacing it, so the destructor can put it back; tzset makes
  // the C library reread TZ, so local-time conversions in the code under test use the new zone at
  // once.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) m_old = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  // An old TZ is set again; where there was none, TZ is unset rather than set to an empty string,
  // which would be a zone of its own.
  ~ScopedTimeZone() {
    if (m_old) setenv("TZ", m_old->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // Copies are forbidden so that only one object restores the zone, once.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  // Holds nullopt when TZ was unset; the text is copied because the string getenv returned may
  // change once setenv runs.
  std::optional<std::string> m_old;
};

// The record every case starts from. The trailing blanks and tab let the trimming cases show, the
// album is already the unknown marker, and 643000 ms is 643 s, that is 10 min 43 s, the "10:43"
// case.
void FillColumnRecord(PoolRecord& record) {
  record.entry.kind = 1;
  record.entry.path = "/music/Song.mp3";
  record.entry.title = "Blue Train  ";
  record.entry.artist = "John Coltrane \t";
  record.entry.album = "Album Unknown";
  record.entry.genre = "Jazz ";
  record.entry.duration = 643000;
}

// The cases expect whole seconds truncated, not rounded (5999 ms gives "00:05"), minutes never
// folded into hours (123 min 5 s gives "123:05"), and a negative duration shown as zero. The
// unknown markers are matched whatever their case and trailing blanks, and an unknown title falls
// back to the file name without its folder or extension.
TEST(TrackColumns, TextsOfEachColumn) {
  struct Case {
    const char* what;
    int column;
    void (*change)(PoolRecord&);
    const char* text;
  } const cases[] = {
      {"icon column has no text", organizer::kColumnIcon, nullptr, ""},
      {"title without trailing blanks", organizer::kColumnTitle, nullptr, "Blue Train"},
      {"unknown title from the file name", organizer::kColumnTitle, [](PoolRecord& r) { r.entry.title = "TITLE UNKNOWN"; }, "Song"},
      {"artist without trailing blanks", organizer::kColumnArtist, nullptr, "John Coltrane"},
      {"unknown album", organizer::kColumnAlbum, nullptr, "--"},
      {"unknown album in other case", organizer::kColumnAlbum, [](PoolRecord& r) { r.entry.album = "album unknown  "; }, "--"},
      {"known album", organizer::kColumnAlbum, [](PoolRecord& r) { r.entry.album = "Blue Train "; }, "Blue Train"},
      {"known genre", organizer::kColumnGenre, nullptr, "Jazz"},
      {"unknown genre", organizer::kColumnGenre, [](PoolRecord& r) { r.entry.genre = "GENRE unknown"; }, "--"},
      {"time", organizer::kColumnTime, nullptr, "10:43"},
      {"short time pads", organizer::kColumnTime, [](PoolRecord& r) { r.entry.duration = 5999; }, "00:05"},
      {"hundred minutes and more", organizer::kColumnTime, [](PoolRecord& r) { r.entry.duration = 123 * 60000 + 5000; }, "123:05"},
      {"negative duration", organizer::kColumnTime, [](PoolRecord& r) { r.entry.duration = -1; }, "00:00"},
      {"texts in any language", organizer::kColumnArtist, [](PoolRecord& r) { r.entry.artist = "\xE5\xB7\x9D\xE4\xBA\x95 "; }, "\xE5\xB7\x9D\xE4\xBA\x95"},
      {"an id no column has", 4242, nullptr, ""},
  };
  // Each case builds a fresh record, so one case's change never leaks into the next; SCOPED_TRACE
  // puts the case's text into any failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoolRecord record;
    FillColumnRecord(record);
    if (c.change) c.change(record);
    EXPECT_EQ(FormatTrackColumnText(record, c.column), c.text);
  }
}

// The extra text is read as hex seconds after the epoch the comment below gives, then shown in the
// local time of the zone. The cases expect upper or lower case digits, parsing to stop at the
// first non-digit ("10 trailing" is 0x10 = 16 s, so 04:26:56), and an empty text, zero, a leading
// zero, a sign, no digits, or more than 32 bits to give no date. 0xffffffff = 4294967295 s lands
// in 2133, and JST-9 is nine hours ahead of UTC.
TEST(TrackColumns, DownloadDateIsLocalTimeAfterTheEpochOfDates) {
  struct Case {
    const char* zone;
    const char* extra;
    const char* text;
  } const cases[] = {
      // 880000000 + 0x1d seconds after 1 January 1970 is 20 November 1997 04:27:09 UTC.
      {"UTC0", "1d", "11/20/1997 04:27:09"},
      {"JST-9", "1d", "11/20/1997 13:27:09"},
      {"UTC0", "1D", "11/20/1997 04:27:09"},
      {"UTC0", "ffffffff", "12/27/2133 10:54:55"},
      {"UTC0", "10 trailing", "11/20/1997 04:26:56"},
      {"UTC0", "", ""},
      {"UTC0", "0", ""},
      {"UTC0", "01d", ""},
      {"UTC0", "zz", ""},
      {"UTC0", "-1", ""},
      {"UTC0", "100000000", ""},  // 33 bits
      {"UTC0", "fffffffffffffffffffffffff", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " '" + c.extra + "'");
    // Made inside the loop so each case runs in its own zone and the former zone is back at the
    // end of every pass.
    ScopedTimeZone zone(c.zone);
    PoolRecord record;
    FillColumnRecord(record);
    record.entry.extra = c.extra;
    EXPECT_EQ(FormatTrackColumnText(record, organizer::kColumnDownloadDate), c.text);
  }
}

// The parser is expected to give a result only when the first count numbers, split on '-', hold
// every column from 0 to count-1 exactly once. Numbers past the count are dropped, while an empty
// part, a non-number, or a number too large for an int refuses the whole text.
TEST(TrackColumns, ColumnOrderMustBeAPermutation) {
  struct Case {
    const char* text;
    std::optional<std::vector<int>> order;
  } const cases[] = {
      {"0-1-2-3-4-5-6", std::vector<int>{0, 1, 2, 3, 4, 5, 6}},
      {"6-5-4-3-2-1-0", std::vector<int>{6, 5, 4, 3, 2, 1, 0}},
      {"0-2-1-3-4-5-6-9-9", std::vector<int>{0, 2, 1, 3, 4, 5, 6}},  // numbers past the count are left out
      {"", std::nullopt},
      {"0-1-2-3-4-5", std::nullopt},        // too few
      {"0-1-2-3-4-5-5", std::nullopt},      // twice
      {"0-1-2-3-4-5-7", std::nullopt},      // out of range
      {"0-1-2-3-4-5--6", std::nullopt},     // empty part
      {"0-1-2-3-4-5-x", std::nullopt},
      {"0-1-2-3-4-5-99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(organizer::ParseColumnOrder(c.text, organizer::kTrackColumnCount), c.order);
  }
  EXPECT_EQ(organizer::FormatColumnOrder({0, 2, 1, 3, 4, 5, 6}), "0-2-1-3-4-5-6");
  // A formatted order parses back to the same vector, so what the profile writes it can also read.
  EXPECT_EQ(organizer::ParseColumnOrder(organizer::FormatColumnOrder({3, 1, 2, 0, 4, 6, 5}), 7), (std::vector<int>{3, 1, 2, 0, 4, 6, 5}));
}

}  // namespace
