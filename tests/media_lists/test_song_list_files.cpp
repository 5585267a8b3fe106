// Song-list files: every version loads, converts and saves as the player's files expect; files
// whose counts or lengths run past their end, or that are cut anywhere, are refused and keep
// the entries read whole.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/user_texts.h"
#include "media/song_list.h"
#include "platform/file_system.h"
#include "song_list_bytes.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"

namespace {

using namespace testsupport;

// SetUp routes user messages into m_messages so a test can see which string a load reported;
// TearDown clears the sink, because the lambda captures this and must not be called once the
// fixture is gone.
class SongListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty path would mean the temporary folder was not made, and every PathOf below would
    // name a bare file.
    ASSERT_FALSE(m_folder.Path().empty());
    foundation::SetUserMessageSink([this](const foundation::UserMessage& m) { m_messages.push_back(m.stringId); });
  }
  void TearDown() override { foundation::SetUserMessageSink(nullptr); }

  std::string PathOf(const std::string& name) const { return m_folder.Path() + name; }

  // Returns the full path so the result can go straight to Load.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(PathOf(name), bytes);
    return PathOf(name);
  }

  TempFolder m_folder;
  std::vector<unsigned> m_messages;
};

// Both texts hold bars inside fields, the remote one in its blob and the local one in its title,
// so a round trip shows that the bars do not split fields.
std::vector<std::string> SampleEntries(int version) {
  EntryTexts remote;
  remote.kind = "remote";
  remote.path = "qvv://server:5555/7/Song";
  remote.blobCount = 1;
  remote.blob = "http://proxy:8080/p</proxy>server:5555|7|Song";
  EntryTexts local;
  local.title = "a|b|c";  // a field may hold bars
  return {EntryText(remote, version), EntryText(local, version)};
}

TEST_F(SongListFileTest, Version5And4RoundTripByteForByte) {
  for (int version : {4, 5}) {
    const std::vector<std::string> texts = SampleEntries(version);
    std::string bytes = Header("My list", version == 4 ? "sls4" : "sls5", 2);
    // Only the sls4 layout has an extension block between the header and the arrays; its value and
    // text must be kept and written back.
    if (version == 4) bytes += ExtensionBlock(0xCAFEF00D, "extension text");
    bytes += Arrays(texts);
    const std::string path = Write("v.qsl", bytes);

    media::CSongList list;
    ASSERT_EQ(list.Load(path), 0) << version;
    EXPECT_EQ(list.GetVersion(), version);
    EXPECT_EQ(list.GetName(), "My list");
    ASSERT_EQ(list.GetCount(), 2);
    media::songlist_entry entry;
    ASSERT_EQ(list.GetEntry(0, entry), 1);
    EXPECT_EQ(entry.kind, media::kEntryRemote);
    EXPECT_STREQ(entry.blob, "http://proxy:8080/p</proxy>server:5555|7|Song");
    ASSERT_EQ(list.GetEntry(1, entry), 1);
    EXPECT_STREQ(entry.title, "a|b|c");
    // The version-4 text carries the volume name "Volume"; the version-5 text has none and gets
    // the default.
    EXPECT_STREQ(entry.volume_name, version == 4 ? "Volume" : "Volume Name Unknown");
    if (version == 4) {
      EXPECT_EQ(list.GetExtensionValue(), 0xCAFEF00Du);
      EXPECT_EQ(list.GetExtensionText(), "extension text");
    }

    const std::string saved = PathOf("saved.qsl");
    ASSERT_EQ(list.Save(&saved), 0);
    // Saving under a new path must reproduce the loaded bytes exactly, extension block included.
    EXPECT_EQ(testsupport::ReadFileText(saved), bytes) << version;
    // A second save writes the same file: the length array does not grow.
    ASSERT_EQ(list.Save(), 0);
    // Save with no arguments writes to the path the previous Save took, which is why saved is read
    // again.
    EXPECT_EQ(testsupport::ReadFileText(saved), bytes) << version;
  }
}

TEST_F(SongListFileTest, EscapedCountOf65535EntriesRoundTrips) {
  // The three counts straddle 65535, the value the test's name says is escaped, so counts below,
  // at and above it must load, give back their last entry and save to identical bytes.
  for (uint32_t n : {65534u, 65535u, 65536u}) {
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < n; ++i) {
      EntryTexts e;
      e.path = "/music/" + std::to_string(i) + ".vqt";
      texts.push_back(EntryText(e, 5));
    }
    const std::string bytes = SongListFile("sls5", "big", texts);
    const std::string path = Write("big.qsl", bytes);
    media::CSongList list;
    ASSERT_EQ(list.Load(path), 0);
    ASSERT_EQ(list.GetCount(), static_cast<int>(n));
    media::songlist_entry last;
    ASSERT_EQ(list.GetEntry(static_cast<int>(n) - 1, last), 1);
    EXPECT_EQ(std::string(last.path), "/music/" + std::to_string(n - 1) + ".vqt");
    ASSERT_EQ(list.Save(), 0);
    EXPECT_EQ(testsupport::ReadFileText(path), bytes) << n;
  }
}

// Fields at their capacity; texts at the edges of each length prefix.
TEST_F(SongListFileTest, TextsAtEveryCapacityRoundTrip) {
  // Each field is filled to its capacity: 511 bytes of path, 63 of each short text, 515 of blob,
  // and the largest duration.
  EntryTexts full;
  full.path = std::string(511, 'p');
  full.title = std::string(63, 't');
  full.artist = std::string(63, 'a');
  full.album = std::string(63, 'l');
  full.duration = INT32_MAX;
  full.genre = std::string(63, 'g');
  full.action = std::string(63, 'c');
  full.extra = std::string(63, 'x');
  full.blobCount = 1;
  full.blob = std::string(515, 'b');
  std::vector<std::string> texts = {EntryText(full, 5)};
  // These extra texts are no entries; their sizes sit just below and at 255 and at 65533 to 65535,
  // so the length prefixes are written at their limits.
  for (size_t n : {254u, 255u, 0xFFFDu, 0xFFFEu, 0xFFFFu}) texts.push_back(std::string(n, 'z'));
  std::vector<uint16_t> lengths;
  for (const std::string& t : texts) lengths.push_back(static_cast<uint16_t>(t.size()));
  // The lengths are passed explicitly, each text's size as a uint16_t, and the 39-byte name fills
  // the name field.
  const std::string bytes = Header(std::string(39, 'N'), "sls5", static_cast<uint32_t>(texts.size())) + Arrays(texts, lengths);
  const std::string path = Write("full.qsl", bytes);

  media::CSongList list;
  ASSERT_EQ(list.Load(path), 0);
  EXPECT_EQ(list.GetName(), std::string(39, 'N'));
  media::songlist_entry entry;
  ASSERT_EQ(list.GetEntry(0, entry), 1);
  EXPECT_EQ(std::string(entry.path), full.path);
  EXPECT_EQ(std::string(entry.blob), full.blob);
  EXPECT_EQ(std::string(entry.extra), full.extra);
  EXPECT_EQ(entry.duration, INT32_MAX);
  // Texts that do not unpack are still kept and returned byte for byte.
  for (int i = 1; i < list.GetCount(); ++i) EXPECT_EQ(list.GetEntryText(i), texts[static_cast<size_t>(i)]);
  ASSERT_EQ(list.Save(), 0);
  EXPECT_EQ(testsupport::ReadFileText(path), bytes);
}

TEST_F(SongListFileTest, NameLongerThanTheFieldIsSavedCutTo39Bytes) {
  media::CSongList list;
  const std::string path = PathOf("long.qsl");
  const std::string name(45, 'n');
  ASSERT_EQ(list.Save(&path, &name), 0);
  // The list keeps the full 45-byte name in memory; only the file holds the cut name.
  EXPECT_EQ(list.GetName(), name);
  media::CSongList loaded;
  ASSERT_EQ(loaded.Load(path), 0);
  EXPECT_EQ(loaded.GetName(), std::string(39, 'n'));
}

// Every cut of a good file is refused (an empty file is a new list), and the entries whose
// texts were read whole are kept, the count saying how many.
TEST_F(SongListFileTest, FileCutAnywhereIsRefusedKeepingWholeEntries) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3; ++i) {
    EntryTexts e;
    e.path = "/m/" + std::to_string(i) + ".vqt";
    texts.push_back(EntryText(e, 5));
  }
  const std::string bytes = SongListFile("sls5", "cut", texts);
  // The texts start after the 48-byte header, a two-byte count, three two-byte lengths and a
  // second two-byte count: 48 + 2 + 6 + 2 = 58.
  const size_t textsStart = 48 + 2 + 2 * 3 + 2;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string path = Write("cut.qsl", bytes.substr(0, cut));
    media::CSongList list;
    const int result = list.Load(path);
    // An empty file loads as a new list, so the zero-length cut succeeds.
    if (cut == 0) {
      EXPECT_EQ(result, 0);
      continue;
    }
    // Every other cut, even one inside the header, is refused.
    ASSERT_EQ(result, 1) << cut;
    size_t whole = 0;
    // Counts the texts that end at or before the cut, each taking a one-byte length prefix plus
    // its bytes. For example, a cut at 58 + 1 + texts[0].size() leaves end equal to cut, so text 0
    // counts as whole and whole is 1.
    for (size_t end = textsStart; whole < texts.size(); ++whole) {
      end += 1 + texts[whole].size();
      if (end > cut) break;
    }
    ASSERT_EQ(list.GetCount(), static_cast<int>(whole)) << cut;
    for (size_t i = 0; i < whole; ++i) EXPECT_EQ(list.GetEntryText(static_cast<int>(i)), texts[i]);
  }
}

// Counts and lengths far past the file's end are refused before anything is allocated for them.
TEST_F(SongListFileTest, CountsAndLengthsPastTheEndAreRefused) {
  const std::string entry = EntryText(EntryTexts{}, 5);
  // The length array's count is the escape 0xFFFF followed by a 32-bit 0xFFFFFFFF, with no lengths
  // behind it.
  std::string hugeLengthArray = Header("x", "sls5", 1);
  PutU16(hugeLengthArray, 0xFFFF);
  PutU32(hugeLengthArray, 0xFFFFFFFF);
  // One length is present, then the text array's count is escaped to 0xFFFFFFFF.
  std::string hugeTextArray = Header("x", "sls5", 1);
  PutCount(hugeTextArray, 1);
  PutU16(hugeTextArray, static_cast<uint32_t>(entry.size()));
  PutU16(hugeTextArray, 0xFFFF);
  PutU32(hugeTextArray, 0xFFFFFFFF);
  // The single text's one-byte prefix 0xFF escapes to a two-byte 0xFFFF and then to a 32-bit
  // 0xFFFFFFF0, but only five bytes follow.
  std::string hugeText = Header("x", "sls5", 1);
  PutCount(hugeText, 1);
  PutU16(hugeText, 10);
  PutCount(hugeText, 1);
  hugeText += '\xFF';
  PutU16(hugeText, 0xFFFF);
  PutU32(hugeText, 0xFFFFFFF0);
  hugeText += "short";
  // The header claims 0xFFFFFFFF entries while the arrays hold one.
  const std::string hugeHeaderCount = Header("x", "sls5", 0xFFFFFFFF) + Arrays({entry});
  // An sls4 header followed by only 20 zero bytes where its extension block and arrays belong.
  const std::string shortExtension = Header("x", "sls4", 1) + std::string(20, '\0');

  for (const std::string& bytes : {hugeLengthArray, hugeTextArray, hugeText, hugeHeaderCount, shortExtension}) {
    const std::string path = Write("huge.qsl", bytes);
    media::CSongList list;
    EXPECT_EQ(list.Load(path), 1);
    // Each malformed file is refused, keeping at most the one entry its bytes really hold.
    EXPECT_LE(list.GetCount(), 1);
  }
  // The header's count is larger than the arrays: the one entry is kept.
  media::CSongList list;
  // The result is not checked again here; what matters is which entry was kept.
  list.Load(Write("huge.qsl", hugeHeaderCount));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetEntryText(0), entry);
}

TEST_F(SongListFileTest, ArraysLongerThanTheCountKeepTheirExtraElements) {
  const std::vector<std::string> texts = {EntryText(EntryTexts{}, 5), "", "stale"};
  // The header counts one entry, the text array holds three texts and the length array four
  // lengths, the first of them (100) wrong.
  const std::string bytes = Header("x", "sls5", 1) + Arrays(texts, {100, 7, 9, 11});
  const std::string path = Write("extra.qsl", bytes);
  media::CSongList list;
  ASSERT_EQ(list.Load(path), 0);
  EXPECT_EQ(list.GetCount(), 1);
  // Only the count limits the entries; GetTextArraySize still reports all three stored texts.
  EXPECT_EQ(list.GetTextArraySize(), 3u);
  ASSERT_EQ(list.Save(), 0);
  // Saving sets the lengths below the count from the texts and writes the rest as they stand.
  EXPECT_EQ(testsupport::ReadFileText(path), Header("x", "sls5", 1) + Arrays(texts, {static_cast<uint16_t>(texts[0].size()), 7, 9, 11}));
}

TEST_F(SongListFileTest, EmptyFilesAndZeroCountsLeaveTheListAsItWas) {
  media::CSongList list;
  const std::string first = Write("one.qsl", SongListFile("sls5", "one", {EntryText(EntryTexts{}, 5)}));
  ASSERT_EQ(list.Load(first), 0);
  ASSERT_EQ(list.GetCount(), 1);

  const std::string missing = PathOf("new.qsl");
  // Loading a missing file succeeds, creates it empty and keeps the entries already in the list.
  EXPECT_EQ(list.Load(missing), 0);
  EXPECT_TRUE(platform::FileExists(missing)) << "a missing list file is created";
  EXPECT_EQ(platform::FileSize(missing), 0u);
  EXPECT_EQ(list.GetCount(), 1);

  const std::string zero = Write("zero.qsl", Header("zero", "sls5", 0) + "anything at all");
  // A header counting zero entries loads without reading what follows; the entries stay, but the
  // name and path are taken from the new file.
  EXPECT_EQ(list.Load(zero), 0);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetName(), "zero");
  EXPECT_EQ(list.GetPath(), zero);
}

TEST_F(SongListFileTest, ObsoleteAndUnknownFilesAreRefused) {
  media::CSongList list;
  // 47 bytes, one short of the 48-byte header, are refused.
  EXPECT_EQ(list.Load(Write("short.qsl", std::string(47, 'x'))), 1);
  // An unknown magic is refused without a user message; only the sls2 file below reports one.
  EXPECT_EQ(list.Load(Write("unknown.qsl", Header("x", "sls9", 1) + Arrays({"t"}))), 1);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(list.Load(Write("old.qsl", Header("x", "sls2", 1) + Arrays({"t"}))), 1);
  EXPECT_EQ(m_messages, std::vector<unsigned>{foundation::kIdsObsoleteTrackList});
  EXPECT_EQ(foundation::FormatUserMessage({foundation::kIdsObsoleteTrackList, {}}),
            "This Track List file is obsolete and cannot be opened.");
}

// "slst" files: {u32 length, path} records. Every path survives the conversion, which saves the
// list as "sls5" in place.
TEST_F(SongListFileTest, OldestFilesAreConvertedAndSavedInPlace) {
  // The header counts four records: a path, an empty record, a second path and one whose length
  // runs past the end. The empty record adds no entry and the last stops the conversion, leaving
  // two.
  std::string bytes = Header("old", "slst", 4);
  const std::string a = PathOf("gone-a.vqt"), b = PathOf("gone-b.mp3");
  PutU32(bytes, static_cast<uint32_t>(a.size()));
  bytes += a;
  PutU32(bytes, 0);  // an empty record
  PutU32(bytes, static_cast<uint32_t>(b.size()));
  bytes += b;
  PutU32(bytes, 1000);  // runs past the end: the conversion stops
  bytes += "abc";
  const std::string path = Write("old.qsl", bytes);

  media::CSongList list;
  ASSERT_EQ(list.Load(path), 0);
  ASSERT_EQ(list.GetCount(), 2);
  media::CSongList reloaded;
  ASSERT_EQ(reloaded.Load(path), 0);
  // Offset 40 is where the header's four-byte magic sits; after the conversion it reads sls5.
  EXPECT_EQ(testsupport::ReadFileText(path).substr(40, 4), "sls5");
  ASSERT_EQ(reloaded.GetCount(), 2);
  media::songlist_entry entry;
  ASSERT_EQ(reloaded.GetEntry(0, entry), 1);
  EXPECT_EQ(std::string(entry.path), a);
  // The converted paths point at files that do not exist, so their entries carry the missing-file
  // texts.
  EXPECT_STREQ(entry.title, "Missing File");
  EXPECT_STREQ(entry.extra, "0");
  ASSERT_EQ(reloaded.GetEntry(1, entry), 1);
  EXPECT_EQ(std::string(entry.path), b);
}

// Version 3 converts to 5: a missing local file becomes a "Missing File" entry, and an entry
// that cannot be rebuilt from a file (a locator) is carried over in the new grammar.
TEST_F(SongListFileTest, Version3IsConvertedTo5) {
  EntryTexts remote;
  remote.kind = "remote";
  remote.path = "qvvs://server:5555/7/Song";
  EntryTexts local;
  local.path = PathOf("missing.vqt");
  // Neither path names an existing file: the remote one is a locator, the local one was never
  // written.
  const std::string path = Write("v3.qsl", SongListFile("sls3", "three", {EntryText(remote, 3), EntryText(local, 3)}));
  media::CSongList list;
  ASSERT_EQ(list.Load(path), 0);
  EXPECT_EQ(list.GetVersion(), 5);
  media::songlist_entry entry;
  ASSERT_EQ(list.GetEntry(0, entry), 1);
  EXPECT_EQ(std::string(entry.path), remote.path);
  // The locator entry keeps its text's title and gains the extra "0" of the version-5 grammar.
  EXPECT_STREQ(entry.title, "Title");
  EXPECT_STREQ(entry.extra, "0");
  ASSERT_EQ(list.GetEntry(1, entry), 1);
  EXPECT_STREQ(entry.title, "Missing File");
  ASSERT_EQ(list.Save(), 0);
  EXPECT_EQ(testsupport::ReadFileText(path).substr(40, 4), "sls5");
}

// A list whose InsertPath can read files, as the player's readers will.
class ReadingSongList : public media::CSongList {
 public:
  // Builds the record from the path alone and titles it "Read Again", so a test can see which
  // entries Load rebuilt through this override.
  int InsertPath(int index, const std::string& path) override {
    media::songlist_entry record{};
    record.kind = media::kEntryLocal;
    // record is zero-initialized and strncpy copies at most size minus one bytes, so the path
    // stays terminated even when it fills the field.
    std::strncpy(record.path, path.c_str(), sizeof(record.path) - 1);
    std::strcpy(record.title, "Read Again");
    return InsertEntry(index, &record);
  }
};

TEST_F(SongListFileTest, MissingFileEntryIsRebuiltOnceItsFileIsBack) {
  EntryTexts missing;
  missing.path = PathOf("back.vqt");
  missing.title = "Missing File";
  const std::string path = Write("m.qsl", SongListFile("sls5", "m", {EntryText(missing, 5)}));
  // The file appears only after the list was written, so the entry on disk still says Missing
  // File.
  WriteFile(missing.path, "now here");

  ReadingSongList reading;
  ASSERT_EQ(reading.Load(path), 0);
  media::songlist_entry entry;
  ASSERT_EQ(reading.GetCount(), 1);
  reading.GetEntry(0, entry);
  EXPECT_STREQ(entry.title, "Read Again");

  // The base list cannot read the file yet: the entry stays, rather than being dropped.
  media::CSongList base;
  // The base list refuses "now here" as a track, and the entry is kept as it was instead of being
  // dropped.
  ASSERT_EQ(base.Load(path), 0);
  ASSERT_EQ(base.GetCount(), 1);
  base.GetEntry(0, entry);
  EXPECT_STREQ(entry.title, "Missing File");
}

// Entries rebuilt among others keep their places, and the list keeps its length.
TEST_F(SongListFileTest, RebuiltEntriesKeepTheirPlaces) {
  EntryTexts first, kept, gone, last;
  first.path = PathOf("first.vqt");
  first.title = "Missing File";
  kept.path = PathOf("kept.vqt");
  kept.title = "Kept";
  gone.path = PathOf("still-away.vqt");
  gone.title = "Missing File";
  last.path = PathOf("last.vqt");
  last.title = "Missing File";
  const std::string path =
      Write("places.qsl", SongListFile("sls5", "m", {EntryText(first, 5), EntryText(kept, 5), EntryText(gone, 5), EntryText(last, 5)}));
  // Only the first and last files come back; gone stays absent and kept is no missing-file entry,
  // so both are left alone.
  WriteFile(first.path, "back");
  WriteFile(last.path, "back");

  ReadingSongList reading;
  ASSERT_EQ(reading.Load(path), 0);
  ASSERT_EQ(reading.GetCount(), 4);
  const std::pair<std::string, const char*> expected[] = {
      {first.path, "Read Again"}, {kept.path, "Kept"}, {gone.path, "Missing File"}, {last.path, "Read Again"}};
  for (int i = 0; i < 4; ++i) {
    media::songlist_entry entry;
    reading.GetEntry(i, entry);
    EXPECT_EQ(std::string(entry.path), expected[i].first) << i;
    EXPECT_STREQ(entry.title, expected[i].second) << i;
  }
}

TEST_F(SongListFileTest, FailedSaveLeavesNoPartialFile) {
  media::CSongList list;
  const std::string folderAsTarget = PathOf("folder");
  ASSERT_TRUE(platform::CreateFolder(folderAsTarget));
  // A folder cannot be replaced by the list file, and a file in a missing folder cannot be
  // created; both saves return 1.
  EXPECT_EQ(list.Save(&folderAsTarget), 1);
  const std::string inMissingFolder = PathOf("no/such.qsl");
  EXPECT_EQ(list.Save(&inMissingFolder), 1);
  // Only the folder made above remains, so neither failed save left a file behind.
  EXPECT_EQ(platform::ListFolder(m_folder.Path()).size(), 1u) << "only the folder itself";
  EXPECT_EQ(list.GetPath(), "") << "a failed save does not take the path";
}

}  // namespace
