// Entry texts: what GetEntry unpacks from each form the writers produce, where unpacking stops,
// and the list operations on entries.
#include <gtest/gtest.h>

#include <cstring>

#include "media/launch_file.h"
#include "media/song_list.h"
#include "song_list_bytes.h"
#include "support/registry_sandbox.h"

namespace {

using testsupport::EntryText;
using testsupport::EntryTexts;
using testsupport::Field;

// Unpacks one text as entry 0 of a list of that version.
int Unpack(const std::string& text, int version, media::songlist_entry& entry) {
  // Returns 1 only when the whole text unpacked and 0 when unpacking stopped; on a stop, the
  // fields read before it stay in entry, which StopsAtTheFirstBadField relies on.
  return media::UnpackSongListEntry(text, version, entry);
}

// One record, e, is reused by all three cases, so each case checks only the fields its own text
// sets.
TEST(SongListEntryText, UnpacksEveryWritersEnding) {
  media::songlist_entry e;
  // A record's packing: blob count, blob field, "0".
  EntryTexts packed;
  packed.blobCount = 1;
  packed.blob = "blob|with|bars";
  // The blob comes back whole although it holds bars, so the unpacker takes each field's extent
  // from its length prefix rather than from the next bar.
  ASSERT_EQ(Unpack(EntryText(packed, 5), 5, e), 1);
  EXPECT_EQ(e.blob_count, 1u);
  EXPECT_STREQ(e.blob, "blob|with|bars");

  // Built from a local file: "0|" and nothing more.
  const std::string fromFile = "local|" + Field("/a.vqt") + Field("T") + Field("A") + Field("L") + "5|" + Field("G") +
                               Field("stream") + Field("0") + "0|";
  // The duration is written bare ("5|"), not as a length-prefixed field, and the trailing "0|" is
  // a blob count of zero with no blob after it.
  ASSERT_EQ(Unpack(fromFile, 5, e), 1);
  EXPECT_EQ(e.kind, media::kEntryLocal);
  EXPECT_EQ(e.duration, 5);
  EXPECT_EQ(e.blob_count, 0u);

  // Built from a link document without a proxy: only "0" after the version field.
  const std::string fromLink = "remote|" + Field("qvv://h:1/2/n") + Field("T") + Field("A") + Field("L") + "0|" +
                               Field("0") + Field("stream") + Field("0") + "0";
  // This text ends in "0" with no bar after it and still unpacks, with the extra read as "0".
  ASSERT_EQ(Unpack(fromLink, 5, e), 1);
  EXPECT_EQ(e.kind, media::kEntryRemote);
  EXPECT_STREQ(e.extra, "0");
}

TEST(SongListEntryText, VersionDecidesTheFieldAfterTheAction) {
  media::songlist_entry e;
  // Version 4 puts a volume name after the action; version 3 has none, so the unpacker fills the
  // default volume name and leaves the extra empty.
  ASSERT_EQ(Unpack(EntryText(EntryTexts{}, 4), 4, e), 1);
  EXPECT_STREQ(e.volume_name, "Volume");
  ASSERT_EQ(Unpack(EntryText(EntryTexts{}, 3), 3, e), 1);
  EXPECT_STREQ(e.volume_name, "Volume Name Unknown");
  EXPECT_STREQ(e.extra, "");
  // A version-4 text without its volume name stops there.
  EXPECT_EQ(Unpack(EntryText(EntryTexts{}, 3), 4, e), 0);
}

// Where unpacking stops, and what it kept.
TEST(SongListEntryText, StopsAtTheFirstBadField) {
  EntryTexts emptyTitle;
  emptyTitle.title = "";
  EntryTexts longTitle;
  longTitle.title = std::string(64, 't');  // one past the title's 63 bytes
  // The cut below falls two bytes into the text "Genre", after path and title were read whole, so
  // that case keeps both.
  const std::string good = EntryText(EntryTexts{}, 5);
  const struct {
    std::string text;
    const char* path;   // kept
    const char* title;  // kept
  } cases[] = {
      {EntryText(emptyTitle, 5), "/music/a.vqt", ""},
      {EntryText(longTitle, 5), "/music/a.vqt", ""},
      {"local|" + std::string("13|/music/a.vqt"), "", ""},        // the length runs past the text
      {"local|999999999999|x|", "", ""},                           // a length no text holds
      {"local|/music/a.vqt", "", ""},                             // the organizer's bare entry
      {"local|-5|abc|", "", ""},                                   // a negative length
      {good.substr(0, good.find("Genre") + 2), "/music/a.vqt", "Title"},  // cut inside a field
  };
  for (const auto& c : cases) {
    media::songlist_entry e;
    EXPECT_EQ(Unpack(c.text, 5, e), 0) << c.text;
    // The kind is set from "local|" before any field is read, so even the cases that fail at the
    // first length report a local entry.
    EXPECT_EQ(e.kind, media::kEntryLocal) << c.text;
    EXPECT_STREQ(e.path, c.path) << c.text;
    EXPECT_STREQ(e.title, c.title) << c.text;
  }
  media::songlist_entry e;
  // An empty text has no kind either, so the record is left at kEntryNone.
  EXPECT_EQ(Unpack("", 5, e), 0);
  EXPECT_EQ(e.kind, media::kEntryNone);
}

// For each version, in is set to exactly what unpacking yields: only version 4 carries the volume
// name, versions 3 and 5 get the default, and only version 5 carries the extra, so whole records
// can be compared. Each array is filled to its size minus one, leaving the zeroed last byte as the
// terminator.
TEST(SongListEntryText, PackAndUnpackAtFullCapacityForEveryVersion) {
  for (int version : {3, 4, 5}) {
    media::songlist_entry in{};
    in.kind = media::kEntryRemote;
    std::memset(in.path, 'p', sizeof(in.path) - 1);
    std::memset(in.title, 't', sizeof(in.title) - 1);
    std::memset(in.artist, 'a', sizeof(in.artist) - 1);
    std::memset(in.album, 'l', sizeof(in.album) - 1);
    // A negative duration must survive packing as well.
    in.duration = -7;
    std::memset(in.genre, 'g', sizeof(in.genre) - 1);
    std::memset(in.action, 'c', sizeof(in.action) - 1);
    std::strcpy(in.volume_name, version == 4 ? "Vol" : "Volume Name Unknown");
    if (version == 5) std::strcpy(in.extra, "x|y");
    in.blob_count = 1;
    std::memset(in.blob, 'b', sizeof(in.blob) - 1);
    media::songlist_entry out;
    ASSERT_EQ(Unpack(media::PackSongListEntry(in, version), version, out), 1) << version;
    EXPECT_TRUE(out == in) << version;
  }
}

TEST(SongListEntries, InsertFindSetRemove) {
  media::CSongList list;
  media::songlist_entry a{}, b{};
  a.kind = b.kind = media::kEntryRemote;
  std::strcpy(a.path, "qvv://h:1/2/a");
  std::strcpy(b.path, "qvv://h:1/2/b");
  for (media::songlist_entry* e : {&a, &b}) {
    std::strcpy(e->title, "T");
    std::strcpy(e->artist, "A");
    std::strcpy(e->album, "L");
    std::strcpy(e->genre, "G");
    std::strcpy(e->action, "stream");
    std::strcpy(e->extra, "0");
    std::strcpy(e->volume_name, "Volume Name Unknown");
  }
  // List operations return 0 on success and 1 on refusal, the reverse of GetEntry, which returns 1
  // when it filled the record. A null record is refused.
  EXPECT_EQ(list.InsertEntry(0, nullptr), 1);
  ASSERT_EQ(list.InsertEntry(0, &a), 0);
  ASSERT_EQ(list.SetEntry(1, &b), 0) << "the index equal to the count appends";
  // Index 3 is past the count of 2, so SetEntry refuses it and the count stays 2.
  EXPECT_EQ(list.SetEntry(3, &b), 1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.FindEntry(b), 1);
  EXPECT_TRUE(list.HasRemoteEntries());
  // GetEntryLength reports the packed text's size in bytes.
  EXPECT_EQ(list.GetEntryLength(0), list.GetEntryText(0).size());

  // The copy compares equal, and removing from it leaves the original's entries in place, which
  // the checks below rely on.
  media::CSongList copy(list);
  EXPECT_TRUE(copy.IsSameAs(list));
  ASSERT_EQ(copy.RemoveEntry(0), 0);
  EXPECT_FALSE(copy.IsSameAs(list));
  EXPECT_EQ(copy.FindEntry(a), -1);
  // After one removal the copy holds one entry, so index 1 is out of range.
  EXPECT_EQ(copy.RemoveEntry(1), 1);
  media::songlist_entry untouched{};
  untouched.duration = 99;
  // An out-of-range GetEntry returns 0 and leaves the record as it was, as the duration of 99
  // surviving shows.
  EXPECT_EQ(copy.GetEntry(5, untouched), 0);
  EXPECT_EQ(untouched.duration, 99);

  // Locators are never local files.
  EXPECT_EQ(list.InsertPath(0, "qvv://h:1/2/a"), 1);
  // A locator given to SetPath is accepted but not rebuilt as a file: entry 0 still packs exactly
  // as a, its path included.
  EXPECT_EQ(list.SetPath(0, "QVVS://h:1/2/a"), 0);
  EXPECT_EQ(list.GetEntryText(0), media::PackSongListEntry(a, 5));

  media::CSongList empty;
  media::CSongList emptyCopy(empty);
  EXPECT_EQ(emptyCopy.GetTextArraySize(), 0u);
  // A list that was never loaded has no texts and the default version of 5.
  EXPECT_EQ(emptyCopy.GetVersion(), 5);
}

TEST(SongListEntries, MissingLocalFileBecomesAMissingFileEntry) {
  testsupport::TempFolder folder;
  media::CSongList list;
  const std::string path = folder.Path() + "gone.vqt";
  // A path with no file behind it is accepted, and the entry carries placeholder texts instead of
  // being refused.
  ASSERT_EQ(list.InsertPath(0, path), 0);
  media::songlist_entry e;
  ASSERT_EQ(list.GetEntry(0, e), 1);
  EXPECT_EQ(std::string(e.path), path);
  EXPECT_STREQ(e.title, "Missing File");
  EXPECT_STREQ(e.artist, "Artist Unknown");
  EXPECT_STREQ(e.genre, "Genre Unknown");
  EXPECT_STREQ(e.action, "stream");
  EXPECT_STREQ(e.extra, "0");
}

}  // namespace
