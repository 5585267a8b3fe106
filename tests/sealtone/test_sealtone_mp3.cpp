// Sealtone marks in MP3 files: the data frames that carry the mark table (found behind the audio,
// in front of the trailers and after a leading ID3v2 tag), their payload, the table's limits and
// the choice of the entry that describes the stream. Files are made by trackgen's MP3 writer.
#include <gtest/gtest.h>

#include "foundation/file_io.h"
#include "media/mp3_embedded_frame.h"
#include "media/mp3_file_scanner.h"
#include "media/mp3_file_source.h"
#include "media/mp3_sealtone.h"
#include "media/sealtone_record.h"
#include "support/file_bytes.h"
#include "tests/sealtone/sealtone_fixtures.h"
#include "tools/trackgen/mp3_data_frame_writer.h"

namespace {


class SealtoneMp3 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = std::filesystem::temp_directory_path() / ("tavoro_sealtone_mp3_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
  static std::string Path(const std::string& name) { return (folder / name).string(); }

  // The input with the marks of the item lists in data frames.
  static std::string Marked(const std::string& name, const std::string& input, const std::vector<std::string>& marks) {
    std::vector<trackgen::SealtoneMarkSpec> specs;
    for (const std::string& items : marks) {
      specs.emplace_back();
      std::string error;
      EXPECT_TRUE(trackgen::ParseSealtoneMarkSpec(items, specs.back(), error)) << error;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(trackgen::WriteMarkedMp3(input, specs, sealtonetest::Signer(), bytes, error)) << error;
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The input's audio followed by data frames carrying `payload` (and the input's trailers).
  static std::string WithPayload(const std::string& name, const std::string& input, const std::vector<uint8_t>& payload) {
    const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(input);
    const media::CMp3FileInfo info = Info(input);
    std::vector<uint8_t> frames;
    std::string error;
    EXPECT_TRUE(trackgen::WriteDataFrames(bytes.data() + info.firstFrameOffset, bytes.size() - info.firstFrameOffset,
                                          payload, frames, error))
        << error;
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + info.audioEnd);
    out.insert(out.end(), frames.begin(), frames.end());
    out.insert(out.end(), bytes.begin() + info.audioEnd, bytes.end());
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return path;
  }

  static media::CMp3FileInfo Info(const std::string& path) {
    foundation::CFileIO file;
    EXPECT_EQ(file.Open(path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    media::CMp3FileScanner scanner(&file);
    media::CMp3FileInfo info;
    EXPECT_TRUE(scanner.GetInfo(info));
    return info;
  }

  struct Outcome {
    bool marks;
    bool record;
    int items;
    std::string title;
  };
  static Outcome Open(const std::string& path) {
    media::CMp3FileSource source(nullptr);
    EXPECT_EQ(source.Open(path, 0), 0) << path;
    const media::CSealtoneRecord* record = source.GetSealtoneRecord();
    Outcome o{source.HasSealtoneMarks() != 0, record != nullptr, record ? record->GetCertCount() : 0, ""};
    if (record && record->GetText(media::kSealtoneTitle)) o.title = record->GetText(media::kSealtoneTitle);
    for (int i = 0; i < o.items; ++i) EXPECT_TRUE(record->GetCert(i)->IsValidated(media::kSealtoneAudioData));
    return o;
  }

  static void FlipByte(const std::string& path, uint64_t at) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(at));
    const char c = static_cast<char>(f.get() ^ 0x01);
    f.seekp(static_cast<std::streamoff>(at));
    f.put(c);
  }

  static std::filesystem::path folder;
};
std::filesystem::path SealtoneMp3::folder;

const char* const kInputs[] = {"mp3/m1_44k_dual_sine.mp3", "mp3/m2_22k_joint_sweep.mp3", "mp3/m25_11k_joint_sweep.mp3",
                               "mp3file/cbr_m1_48k_info_id3v2.mp3", "mp3file/lyrics3_v2.mp3", "mp3file/lyrics3_v1.mp3",
                               "mp3file/cbr_m2_22k_mono.mp3"};

TEST_F(SealtoneMp3, MarksInDataFramesVerifyAndKeepTheAudioRange) {
  for (const char* input : kInputs) {
    const media::CMp3FileInfo plain = Info(tavoro_test_data(input));
    const std::string path = Marked("marked.mp3", tavoro_test_data(input), {"audio=0;text=1=Mp3 title;text=4=Ann"});
    const media::CMp3FileInfo info = Info(path);
    EXPECT_TRUE(info.hasDataFrames) << input;
    EXPECT_EQ(info.firstFrameOffset, plain.firstFrameOffset) << input;
    EXPECT_EQ(info.audioEnd, plain.audioEnd) << input;  // the data frames are not audio
    EXPECT_EQ(info.dataFrameBytes, testsupport::ReadFileBytes(path).size() - testsupport::ReadFileBytes(tavoro_test_data(input)).size()) << input;
    const Outcome o = Open(path);
    EXPECT_TRUE(o.marks) << input;
    EXPECT_TRUE(o.record) << input;
    EXPECT_EQ(o.items, 1) << input;
    EXPECT_EQ(o.title, "Mp3 title") << input;
  }
  const Outcome plain = Open(tavoro_test_data(kInputs[0]));
  EXPECT_FALSE(plain.marks);
  EXPECT_FALSE(plain.record);
}

TEST_F(SealtoneMp3, TheEntryForThisStreamIsChosenAndChecked) {
  const std::string input = tavoro_test_data("mp3/m1_44k_dual_sine.mp3");  // 128 kbit/s
  struct Case {
    std::vector<std::string> marks;
    int flipAt;  // an audio byte changed after writing, -1 for none
    bool record;
    int items;
  } const cases[] = {
      {{"audio=0"}, -1, true, 1},
      {{"text=1=x;audio=0"}, -1, true, 1},
      {{"audio=0,rate=160"}, -1, false, 0},
      {{"audio=0,codec=4"}, -1, false, 0},
      {{"audio=0,codec=7"}, -1, true, 1},
      {{"audio=0,other"}, -1, true, 1},  // a non-preferred entry alone is checked
      {{"audio=0"}, 500, false, 0},
      // The preferred entry covers the first 100 bytes only, the other one everything: a change at
      // byte 500 goes unseen because the preferred entry is the one checked.
      {{"audio=0,pattern=0/100/4000000000/0/0;audio=0,other"}, 500, true, 1},
      {{"audio=0,other,pattern=0/100/4000000000/0/0;audio=0"}, 500, false, 0},
      // A mark that does not verify is skipped; the others still count.
      {{"audio=0,rate=96", "audio=0;text=1=Second"}, -1, true, 1},
      {{"audio=0", "audio=0;text=1=Second"}, -1, true, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Marked("choice" + std::to_string(n++) + ".mp3", input, c.marks);
    if (c.flipAt >= 0) FlipByte(path, Info(path).firstFrameOffset + static_cast<uint64_t>(c.flipAt));
    const Outcome o = Open(path);
    EXPECT_TRUE(o.marks) << c.marks[0];
    EXPECT_EQ(o.record, c.record) << c.marks[0] << " flip " << c.flipAt;
    EXPECT_EQ(o.items, c.items) << c.marks[0] << " flip " << c.flipAt;
  }
}

std::vector<uint8_t> Be32s(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(w >> s));
  return out;
}

TEST_F(SealtoneMp3, MarkTablesOutsideTheirLimitsGiveNoMarks) {
  const std::string input = tavoro_test_data("mp3/m1_44k_dual_sine.mp3");
  const std::vector<uint8_t> mark = sealtonetest::Mark("text=1=T");
  std::vector<uint8_t> good = Be32s({0, 1, static_cast<uint32_t>(mark.size())});
  good.insert(good.end(), mark.begin(), mark.end());
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    bool read;
    size_t marks;
  } const cases[] = {
      {"one mark", good, true, 1},
      {"count 0", Be32s({0, 0}), true, 0},
      {"first word not 0", Be32s({1, 0}), false, 0},
      {"count 257", Be32s({0, 257}), false, 0},
      {"count 256 without lengths", Be32s({0, 256}), false, 0},
      {"length past the payload", Be32s({0, 1, 0x7FFFFFFF}), false, 0},
      {"lengths whose sum wraps", Be32s({0, 2, 0xFFFFFFFF, 0xFFFFFFFF}), false, 0},
      {"a block that is not a mark", Be32s({0, 1, 4, 0x53544D21}), false, 0},
  };
  for (const Case& c : cases) {
    const std::string path = WithPayload("table.mp3", input, c.payload);
    foundation::CFileIO file;
    ASSERT_EQ(file.Open(path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    media::CMp3FileScanner scanner(&file);
    media::CMp3FileInfo info;
    ASSERT_TRUE(scanner.GetInfo(info));
    ASSERT_TRUE(info.hasDataFrames) << c.name;
    media::SealtoneMarkTable table;
    EXPECT_EQ(media::ReadSealtoneMarkTable(scanner, table), c.read) << c.name;
    EXPECT_EQ(table.marks.size(), c.marks) << c.name;
    const Outcome o = Open(path);
    EXPECT_TRUE(o.marks) << c.name;
    EXPECT_FALSE(o.record) << c.name;  // a mark without an entry for the stream does not count
  }
}

TEST_F(SealtoneMp3, ThePayloadReadsBackFromAnyStart) {
  std::vector<uint8_t> payload(3000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i % 7 == 0 ? 0xFF : i * 37);
  for (const char* input : kInputs) {
    const std::string path = WithPayload("payload.mp3", tavoro_test_data(input), payload);
    foundation::CFileIO file;
    ASSERT_EQ(file.Open(path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    media::CMp3FileScanner scanner(&file);
    media::CMp3FileInfo info;
    ASSERT_TRUE(scanner.GetInfo(info));
    ASSERT_TRUE(info.hasDataFrames) << input;
    EXPECT_GE(scanner.GetPayloadBits(), payload.size() * 8) << input;
    for (uint32_t start : {0u, 1u, 77u, 1000u, 2999u}) {
      std::vector<uint8_t> got(payload.size() - start, 0xAA);
      ASSERT_TRUE(scanner.ReadPayload(start, static_cast<uint32_t>(got.size()), got.data())) << input << " " << start;
      EXPECT_TRUE(std::equal(got.begin(), got.end(), payload.begin() + start)) << input << " from " << start;
    }
    // Past what the frames hold: zero bytes and a true answer; a start past the payload: false.
    const uint32_t held = static_cast<uint32_t>(scanner.GetPayloadBits() / 8);
    std::vector<uint8_t> tail(8, 0xAA);
    EXPECT_TRUE(scanner.ReadPayload(held - 2, 8, tail.data())) << input;
    EXPECT_EQ(tail[4], 0) << input;
    EXPECT_FALSE(scanner.ReadPayload(held + 1, 8, tail.data())) << input;
  }
}

TEST_F(SealtoneMp3, FilesWithoutDataFrames) {
  uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const char* input : {"mp3/m1_44k_dual_sine.mp3", "mp3file/lyrics3_v2.mp3"}) {
    foundation::CFileIO file;
    ASSERT_EQ(file.Open(tavoro_test_data(input), foundation::CFileIO::kModeRead), foundation::CFileIO::kOk);
    media::CMp3FileScanner scanner(&file);
    media::CMp3FileInfo info;
    ASSERT_TRUE(scanner.GetInfo(info));
    EXPECT_FALSE(info.hasDataFrames);
    EXPECT_FALSE(scanner.ReadPayload(0, 8, buffer));
  }
  // An audio end less than 2048 bytes from the start: the search reaches the start at once.
  const std::string small = WithPayload("small.mp3", tavoro_test_data("mp3/m25_8k_mono_square.mp3"), Be32s({0, 0}));
  ASSERT_LT(Info(small).audioEnd, 2048u);
  EXPECT_FALSE(Info(small).hasDataFrames);
  // A real frame in front of the run ends the walk: the audio keeps all its frames.
  const std::string marked = Marked("walk.mp3", tavoro_test_data("mp3/m1_44k_dual_sine.mp3"), {"text=1=x"});
  EXPECT_EQ(Info(marked).audioEnd, Info(tavoro_test_data("mp3/m1_44k_dual_sine.mp3")).audioEnd);
}

// A Lyrics3 block that reaches over the whole audio leaves it empty; a data frame of another
// stream inside the block, in front of the first frame, must not become the audio's run (its
// offset as the audio end would lie in front of the audio's start).
TEST_F(SealtoneMp3, ADataFrameInFrontOfTheFirstFrameIsNoneOfTheAudios) {
  const std::vector<uint8_t> other = testsupport::ReadFileBytes(tavoro_test_data("mp3file/cbr_m2_22k_mono.mp3"));
  const media::CMp3FileInfo otherInfo = Info(tavoro_test_data("mp3file/cbr_m2_22k_mono.mp3"));
  std::vector<uint8_t> dataFrame;
  std::string error;
  ASSERT_TRUE(trackgen::WriteDataFrames(other.data() + otherInfo.firstFrameOffset,
                                        other.size() - otherInfo.firstFrameOffset, Be32s({0, 0}), dataFrame, error))
      << error;
  const std::vector<uint8_t> audio = testsupport::ReadFileBytes(tavoro_test_data("mp3/m1_44k_dual_sine.mp3"));
  const media::CMp3FileInfo audioInfo = Info(tavoro_test_data("mp3/m1_44k_dual_sine.mp3"));
  ASSERT_GT(audioInfo.audioEnd, audioInfo.firstFrameOffset + 4000);

  const std::string lyricsBegin = "LYRICSBEGIN", lyricsEnd = "LYRICSEND";
  std::vector<uint8_t> bytes(lyricsBegin.begin(), lyricsBegin.end());
  bytes.resize(bytes.size() + 2100);  // more than one search window below the data frame
  const size_t dataFrameAt = bytes.size();
  bytes.insert(bytes.end(), dataFrame.begin(), dataFrame.end());
  const size_t audioAt = bytes.size();
  bytes.insert(bytes.end(), audio.begin() + audioInfo.firstFrameOffset, audio.begin() + audioInfo.firstFrameOffset + 4000);
  bytes.insert(bytes.end(), lyricsEnd.begin(), lyricsEnd.end());
  std::vector<uint8_t> id3v1(128, 0);
  std::copy_n("TAG", 3, id3v1.begin());
  bytes.insert(bytes.end(), id3v1.begin(), id3v1.end());
  const std::string path = Path("covered.mp3");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  const media::CMp3FileInfo info = Info(path);
  ASSERT_TRUE(info.found);
  ASSERT_EQ(info.firstFrameOffset, audioAt);  // the lone frame of another stream is passed
  ASSERT_GT(info.firstFrameOffset, dataFrameAt);
  EXPECT_FALSE(info.hasDataFrames);
  EXPECT_EQ(info.audioEnd, info.firstFrameOffset);
  const Outcome o = Open(path);
  EXPECT_FALSE(o.marks);
}

TEST(Mp3DataFrames, MarkersAndRunsOfOnes) {
  struct Run {
    uint32_t value;
    unsigned n, width;
    bool run;
  } const runs[] = {{0x7FF, 11, 11, true},  {0x7FE, 11, 11, false}, {0x7FF << 10, 11, 21, true},
                    {0x7FF << 11, 11, 21, false}, {0xFFFFFFFF, 32, 32, true}, {0x3FF, 11, 32, false}};
  for (const Run& r : runs) EXPECT_EQ(media::HasRunOfOnes(r.value, r.n, r.width), r.run) << std::hex << r.value;

  // An area of 33 bits: groups at 0, 11 and 22 (10 bits each) and the final marker at 32.
  uint8_t area[5] = {};
  media::CBitCursor cursor(area, sizeof area);
  cursor.WriteBits(0x3FF, 10);  // group 0: ten ones
  cursor.WriteBits(0, 1);
  cursor.WriteBits(0x1FF, 10);  // group 1: nine ones
  cursor.WriteBits(0, 1);
  cursor.WriteBits(0x1, 10);
  EXPECT_FALSE(media::CMp3EmbeddedFrame::IsUsableMarker(area, 33, 0));  // between two runs of ten
  EXPECT_TRUE(media::CMp3EmbeddedFrame::IsUsableMarker(area, 33, 1));   // 0111111111 1 0000000001
  EXPECT_FALSE(media::CMp3EmbeddedFrame::IsUsableMarker(area, 33, 2));  // the final marker
  EXPECT_EQ(media::CMp3EmbeddedFrame::GroupBitsOf(33), 30u);
  EXPECT_EQ(media::CMp3EmbeddedFrame::GroupBitsOf(35), 31u);  // a last group of one bit

  media::CBitCursor reader(area, sizeof area);
  EXPECT_EQ(reader.ReadBits(10), 0x3FFu);
  reader.Skip(-4);
  EXPECT_EQ(reader.ReadBits(5), 0x1Eu);  // the last four group bits and marker 0
  media::CBitCursor none(nullptr, 0);
  none.WriteBits(1, 1);
  EXPECT_EQ(none.ReadBits(8), 0u);
}

TEST(Mp3DataFrames, TemplatesOfEachVersionAndNames) {
  struct Case {
    uint8_t header[4];
    int templateLength;
    int frameLength;
  } const cases[] = {
      {{0xFF, 0xFB, 0x90, 0x44}, 4 + 32 + 3, 417},  // MPEG-1 128 kbit/s 44100 Hz joint stereo
      {{0xFF, 0xFB, 0x90, 0xC4}, 4 + 17 + 3, 417},  // the same, single channel
      {{0xFF, 0xF3, 0x80, 0x44}, 4 + 17 + 3, 208},  // MPEG-2 64 kbit/s 22050 Hz: 72 * 64000 / 22050
      {{0xFF, 0xF3, 0x80, 0xC4}, 4 + 9 + 3, 208},   // MPEG-2 single channel
      {{0xFF, 0xE3, 0x40, 0xC4}, 4 + 9 + 3, 208},   // MPEG-2.5 32 kbit/s 11025 Hz: 72 * 32000 / 11025
  };
  for (const Case& c : cases) {
    uint8_t frame[39] = {};
    std::memcpy(frame, c.header, 4);
    media::CMp3EmbeddedFrame t;
    int max1 = 0, max2 = 0;
    ASSERT_TRUE(t.Init(frame, &max1, &max2, "VQD")) << std::hex << int(c.header[1]) << int(c.header[3]);
    EXPECT_EQ(t.GetTemplateLength(), c.templateLength);
    EXPECT_EQ(t.GetFrameLength(false), c.frameLength);
    EXPECT_EQ(max1, c.frameLength + 1);
    EXPECT_EQ(max2, c.frameLength + 1);
    EXPECT_EQ(t.GetTemplate()[1] & 1, 1);  // no CRC
  }
  uint8_t frame[39] = {0xFF, 0xFB, 0x90, 0x44};
  media::CMp3EmbeddedFrame t;
  for (const char* name : {"VQE", "\x80QD", "", "ABCDEFGHIJKLMNOPQR", "\x7F\xFE"})
    EXPECT_FALSE(t.Init(frame, nullptr, nullptr, name)) << name;
  EXPECT_TRUE(t.Init(frame, nullptr, nullptr, "ABCDEFGHIJKLMNF"));  // 15 bytes, 'F' even... last byte 0x46
  uint8_t layer2[39] = {0xFF, 0xFD, 0x90, 0x44};
  EXPECT_FALSE(t.Init(layer2, nullptr, nullptr, "VQD"));
}

}  // namespace

namespace {

// Files whose data frames and marks another writer made (tools/fixtures/make_sealtone_mp3_fixtures.py),
// with the audio range that writer found; each carries a mark for the stream and one for another
// bit rate.
TEST(SealtoneMp3Fixtures, MarksOfAnotherWriterVerify) {
  std::ifstream manifest(std::string(TAVORO_TEST_DATA) + "/sealtone/manifest.txt");
  std::string line;
  int files = 0;
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    uint32_t start = 0, end = 0, frames = 0;
    fields >> name >> start >> end >> frames;
    const std::string path = std::string(TAVORO_TEST_DATA) + "/sealtone/" + name;
    foundation::CFileIO file;
    ASSERT_EQ(file.Open(path, foundation::CFileIO::kModeRead), foundation::CFileIO::kOk) << name;
    media::CMp3FileScanner scanner(&file);
    media::CMp3FileInfo info;
    ASSERT_TRUE(scanner.GetInfo(info)) << name;
    EXPECT_TRUE(info.hasDataFrames) << name;
    EXPECT_EQ(info.firstFrameOffset, start) << name;
    EXPECT_EQ(info.audioEnd, end) << name;
    EXPECT_EQ(info.dataFrameBytes, frames) << name;

    media::CMp3FileSource source(nullptr);
    ASSERT_EQ(source.Open(path, 0), 0) << name;
    const media::CSealtoneRecord* record = source.GetSealtoneRecord();
    ASSERT_NE(record, nullptr) << name;
    ASSERT_EQ(record->GetCertCount(), 1) << name;
    EXPECT_TRUE(record->GetCert(0)->IsValidated(media::kSealtoneAudioData)) << name;
    EXPECT_STREQ(record->GetText(media::kSealtoneTitle), "Python MP3") << name;
    EXPECT_STREQ(record->GetText(media::kSealtoneArtistSite), name.c_str());
    EXPECT_STREQ(record->GetCert(0)->GetChain().GetCertName(1), "Python TEST Label");
    ++files;
  }
  EXPECT_EQ(files, 4);
}

}  // namespace
