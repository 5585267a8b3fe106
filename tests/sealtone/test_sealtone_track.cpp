// The track reader's Sealtone check on files trackgen marked: which entries are compared in each
// mark mode, what a changed audio byte does inside and outside the covered ranges, and how several
// mark chunks build the record.
#include <gtest/gtest.h>

#include "media/sealtone_record.h"
#include "media/track_file_source.h"

namespace {


class SealtoneTrack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = std::filesystem::temp_directory_path() / ("tavoro_sealtone_track_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

  // A track with one AAC song file (40 kbit/s) and the given mark options.
  static std::string Make(const std::string& name, const std::string& marks) {
    const std::string path = (folder / name).string();
    const std::string command =
        std::string(TRACKGEN_PATH) + " --song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " " + marks + " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }

  // Where the song file's audio data lies in the file, and its length.
  static std::pair<uint64_t, uint32_t> AudioRange(const std::string& path) {
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, 0), 0);
    const media::SongFileRecord& record = reader.GetSongFileRecords().at(0);
    const uint64_t at = reader.GetDirectory().at(static_cast<size_t>(record.directoryIndex)).offset +
                        reader.ReadSeekTable(0).at(0).offset;
    return {at, record.dataLength};
  }

  static void FlipByte(const std::string& path, uint64_t at) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    const char c = static_cast<char>(f.get() ^ 0x40);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(c);
  }

  struct Outcome {
    bool record;
    bool audio;
    int items;
  };
  static Outcome Check(const std::string& path, int markMode) {
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, markMode), 0);
    const media::CSealtoneRecord* record = reader.GetSealtoneRecord();
    bool audio = false;
    for (int i = 0; record && i < record->GetCertCount(); ++i) audio |= record->GetCert(i)->IsValidated(media::kSealtoneAudioData);
    return {record != nullptr, audio, record ? record->GetCertCount() : 0};
  }

  static std::filesystem::path folder;
};
std::filesystem::path SealtoneTrack::folder;

TEST_F(SealtoneTrack, EntriesAreComparedByMarkModeAndMatchedBySongFile) {
  struct Case {
    const char* marks;
    Outcome mode1, mode2;
  } const cases[] = {
      {"--mark audio=0", {true, true, 1}, {true, false, 1}},
      {"--mark audio=0,other", {true, false, 1}, {true, true, 1}},
      // An entry for another bit rate or codec describes no song file of this track.
      {"--mark audio=0,rate=128", {true, false, 1}, {true, false, 1}},
      {"--mark audio=0,codec=6", {true, false, 1}, {true, false, 1}},
      {"--mark 'audio=0;audio=0,other'", {true, true, 1}, {true, true, 1}},
      {"--mark text=1=Only", {true, false, 1}, {true, false, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Make("modes" + std::to_string(n++) + ".qv1", c.marks);
    for (int mode : {1, 2}) {
      const Outcome expected = mode == 1 ? c.mode1 : c.mode2;
      const Outcome got = Check(path, mode);
      EXPECT_EQ(got.record, expected.record) << c.marks << " mode " << mode;
      EXPECT_EQ(got.audio, expected.audio) << c.marks << " mode " << mode;
      EXPECT_EQ(got.items, expected.items) << c.marks << " mode " << mode;
    }
    const Outcome unchecked = Check(path, 0);
    EXPECT_FALSE(unchecked.record) << c.marks;
  }
}

TEST_F(SealtoneTrack, AChangedAudioByteFailsTheMarkOnlyInsideTheCoveredRanges) {
  // Start 16, then 64 of every 96 bytes: bytes 16-79 are covered, 80-111 are not.
  const std::string marks = "--mark 'audio=0,pattern=16/64/32/0/0;text=1=Title'";
  struct Flip {
    uint32_t at;
    bool verifies;
  } const flips[] = {{0, true}, {15, true}, {16, false}, {79, false}, {80, true}, {111, true}, {112, false}};
  for (const Flip& f : flips) {
    const std::string path = Make("flip" + std::to_string(f.at) + ".qv1", marks);
    const auto [audioAt, length] = AudioRange(path);
    ASSERT_GT(length, 200u);
    FlipByte(path, audioAt + f.at);
    const Outcome got = Check(path, 1);
    EXPECT_EQ(got.record, f.verifies) << "audio byte " << f.at;
    EXPECT_EQ(got.audio, f.verifies) << "audio byte " << f.at;
  }
  // A byte of the last audio byte with the whole range covered.
  const std::string whole = Make("flip_last.qv1", "--mark audio=0");
  const auto [audioAt, length] = AudioRange(whole);
  FlipByte(whole, audioAt + length - 1);
  EXPECT_FALSE(Check(whole, 1).record);

  // A mark whose compared digest fails discards the record the marks before it made.
  struct Order {
    const char* marks;
    bool record;
    int items;
  } const orders[] = {{"--mark text=1=A --mark audio=0", false, 0}, {"--mark audio=0 --mark text=1=A", true, 1}};
  int n = 0;
  for (const Order& o : orders) {
    const std::string path = Make("order" + std::to_string(n++) + ".qv1", o.marks);
    const auto [at, size] = AudioRange(path);
    FlipByte(path, at + size / 2);
    const Outcome got = Check(path, 1);
    EXPECT_EQ(got.record, o.record) << o.marks;
    EXPECT_EQ(got.items, o.items) << o.marks;
  }
}

TEST_F(SealtoneTrack, SeveralMarksBuildOneRecord) {
  // Two verified marks of key 0: two items, the later title wins, texts only one carries stay.
  const std::string two = Make("two.qv1", "--mark 'audio=0;text=1=First;text=4=Artist' --mark 'text=1=Second'");
  {
    media::CTrackFileSource reader(nullptr);
    ASSERT_EQ(reader.Open(two, 1), 0);
    const media::CSealtoneRecord* record = reader.GetSealtoneRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetCertCount(), 2);
    EXPECT_STREQ(record->GetText(media::kSealtoneTitle), "Second");
    EXPECT_STREQ(record->GetText(media::kSealtoneArtist), "Artist");
    EXPECT_TRUE(record->GetCert(0)->IsValidated(media::kSealtoneAudioData));
    EXPECT_FALSE(record->GetCert(1)->IsValidated(media::kSealtoneAudioData));
    EXPECT_TRUE(reader.HasSealtoneMarks());
    reader.Close();
    EXPECT_EQ(reader.GetSealtoneRecord(), nullptr);
    EXPECT_FALSE(reader.HasSealtoneMarks());
  }
  struct Case {
    const char* marks;
    bool record;
    int items;
  } const cases[] = {
      // The marks of key 1 are checked only when the last mark chunk is a verified one of key 0.
      {"--mark 'key=0;text=1=A' --mark 'key=1;text=1=B'", true, 1},
      {"--mark 'key=1;text=1=B' --mark 'key=0;text=1=A'", true, 2},
      {"--mark 'key=1;text=1=B'", false, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const Outcome got = Check(Make("several" + std::to_string(n++) + ".qv1", c.marks), 1);
    EXPECT_EQ(got.record, c.record) << c.marks;
    EXPECT_EQ(got.items, c.items) << c.marks;
  }
}

}  // namespace
