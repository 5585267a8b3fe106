// The track file reader on files written by trackgen: layouts, texts, pictures, song-file choice,
// seek tables, partial and master files, and the signature check.
#include <gtest/gtest.h>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "media/track_file_source.h"
#include "support/file_bytes.h"
#include "tests/tracks/track_fixtures.h"
#include "support/scoped_locale.h"

namespace {

using tracktest::Data;
using tracktest::Trackgen;

// Texts are held in Windows-1252 here, the code page of a locale that names no character set.
class TrackReader : public ::testing::Test {
 protected:
  // The locale is a fixture member, so it is in place for each test body and GetTextItem converts
  // texts under it.
  testsupport::ScopedLocale m_locale{"en_US"};
  // One folder is shared by the whole suite, so each test gives its files distinct names;
  // damaged.qv1 is only rewritten in sequence.
  static void SetUpTestSuite() { folder = new tracktest::Folder("reader"); }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  // A failed generation is reported with EXPECT, not ASSERT, so the test goes on and the Open that
  // follows then fails too.
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = folder->File(name);
    EXPECT_EQ(Trackgen(arguments, path), 0) << arguments;
    return path;
  }
  static tracktest::Folder* folder;
};
tracktest::Folder* TrackReader::folder = nullptr;

// The leading space lets these be appended straight onto other trackgen arguments.
const std::string kAac = " --song " + Data("aac/sine_stereo_24000.aac");
const std::string kAc3 = " --song " + Data("ac3/stereo_44k_192k.ac3");

TEST_F(TrackReader, ReadsBothLayoutsWithTextsAndSongFiles) {
  for (const char* layout : {"1", "2"}) {
    const std::string path = Make(std::string("texts") + layout + ".qv1",
                                  std::string("--layout ") + layout + " --text 5=Title --text '7:4=Éric' --text 6:2=Caf\x8E" + kAac);
    media::CTrackFileSource reader(nullptr);
    ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk) << layout;
    EXPECT_EQ(reader.GetLayout(), layout[0] - '0');
    EXPECT_EQ(reader.GetSignatureState(),
              layout[0] == '2' ? media::TrackSignature::kOk : media::TrackSignature::kNone);
    char text[64];
    EXPECT_EQ(reader.GetTextItem(5, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
    EXPECT_EQ(reader.GetTextItem(7, text, sizeof text), 4);
    // Texts come back converted to the locale's code page, and the return value is the converted
    // length: 4 for "Éric", though its UTF-8 source is 5 bytes.
    EXPECT_STREQ(text, "\xC9ric");
    EXPECT_EQ(reader.GetTextItem(6, text, sizeof text), 4);
    EXPECT_STREQ(text, "Caf\xE9");
    EXPECT_EQ(reader.GetTextItem(5, text, 3), 2);  // a cut copy, terminated
    EXPECT_STREQ(text, "Ti");
    // A null buffer returns the full length, for sizing a buffer first.
    EXPECT_EQ(reader.GetTextItem(5, nullptr, 0), 5);
    EXPECT_EQ(reader.GetTextItem(99, text, sizeof text), media::kErrTrackNoText);
    EXPECT_EQ(reader.GetSongFileCount(), 1);
    engine::CMediaFormat format;
    ASSERT_EQ(reader.GetSongFileInfo(0, &format), engine::kEngineOk);
    EXPECT_EQ(format.GetCodecType(), engine::kCodecAac);
    EXPECT_EQ(format.GetRequestedRate(), 24000u);
    EXPECT_EQ(format.GetChannels(), 2u);
    EXPECT_EQ(format.GetSongKind(), engine::kSongKindEntire);
    int content = 0;
    reader.GetContentType(&content);
    EXPECT_EQ(content, 10);
    const uint8_t* config = nullptr;
    size_t configLength = 0;
    reader.GetCodecConfig(&config, &configLength);
    EXPECT_EQ(configLength, 17u);
    EXPECT_GT(reader.GetDuration(), 0);
  }
}

TEST_F(TrackReader, ChoosesSongFilesByKindAndBitRate) {
  // The A/52 stream (192 kbit/s) as the clip, the AAC stream (lower) as the entire song.
  const std::string path = Make("choice.vqt", "--stream-info 10,20,1000,2000,30,40 --song " +
                                                  Data("ac3/stereo_44k_192k.ac3") + ",clip" + kAac);
  media::CTrackFileSource reader(nullptr);
  ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk);
  // The entire song is index 1 because it was given second.
  EXPECT_EQ(reader.GetCurrentSongFile(), 1);  // Open chooses the entire song (kind 3)
  // Arguments 0 and 1 pick the clip and 2 picks the entire song. 7 matches no song file and
  // reports kErrNoSongFile.
  EXPECT_EQ(reader.SelectBestSongFile(0), engine::kEngineOk);
  EXPECT_EQ(reader.GetCurrentSongFile(), 0);
  EXPECT_EQ(reader.GetMode(), 1);
  EXPECT_EQ(reader.GetDuration(), 2000);  // the clip window
  engine::CFadeTimes fades;
  reader.GetFadeTimes(&fades);
  EXPECT_EQ(fades.fadeInMs, 30u);
  EXPECT_EQ(reader.SelectBestSongFile(2), engine::kEngineOk);
  EXPECT_EQ(reader.GetCurrentSongFile(), 1);
  reader.GetFadeTimes(&fades);
  EXPECT_EQ(fades.fadeInMs, 10u);
  EXPECT_EQ(reader.SelectBestSongFile(1), engine::kEngineOk);
  EXPECT_EQ(reader.GetCurrentSongFile(), 0);
  EXPECT_EQ(reader.SelectBestSongFile(7), engine::kErrNoSongFile);
  EXPECT_EQ(reader.SelectSongFile(2, 0), engine::kErrNoSongFile);
}

TEST_F(TrackReader, SeeksToTheLastPointAtOrBeforeTheTime) {
  const std::string path = Make("seek.qv1", "--song " + Data("aac/sweep_stereo_44100.aac") + ",frames,seek=250");
  media::CTrackFileSource reader(nullptr);
  ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk);
  const std::vector<media::SeekPoint>& table = reader.GetSeekTable();
  ASSERT_GE(table.size(), 3u);
  // Times stored in sample frames come back in ms: frames × 1000 / 44100, truncated.
  EXPECT_EQ(table[1].timeMs, static_cast<uint32_t>(1024.0 * 11 * 1000 / 44100));
  // Aiming 7 ms past point 2 lands the seek on point 2 and leaves 7 ms for the decoder to skip.
  // The start position is measured from the first point's offset, and the start time is the
  // requested time, not the point's.
  const uint32_t target = table[2].timeMs + 7;
  EXPECT_EQ(reader.SeekTo(target), static_cast<int>(target));
  EXPECT_EQ(reader.GetSkipTime(), 7u);
  EXPECT_EQ(reader.GetStartPosition(), table[2].offset - table[0].offset);
  EXPECT_EQ(reader.GetStartTime(), target);
}

TEST_F(TrackReader, LinearPcmSeeksByArithmetic) {
  const std::string path = Make("pcm.vqt", "--song " + Data("wav/sine_s16_stereo_44100.wav"));
  media::CTrackFileSource reader(nullptr);
  ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk);
  reader.SeekTo(1000);
  // Linear PCM needs no table: 1000 ms × 44100 × 2 channels × 2 bytes = 176400, with nothing to
  // skip.
  EXPECT_EQ(reader.GetStartPosition(), 176400u);
  EXPECT_EQ(reader.GetSkipTime(), 0u);
}

TEST_F(TrackReader, PartialMasterAndRefusedFiles) {
  {
    // A download in progress is refused, yet its texts and resume details can still be read. It
    // has no song files.
    const std::string path = Make("partial.qvd", "--partial qvp://server/track7 --text 5=Half --cut 100" + kAac);
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, 0), media::kErrTrackPartial);
    EXPECT_EQ(reader.GetSongFileCount(), 0);
    std::string text;
    int state = 0;
    uint32_t present = 0;
    reader.GetResumeInfo(&text, &state, &present, nullptr);
    EXPECT_EQ(text, "qvp://server/track7");
    EXPECT_EQ(state, media::kPartialCut);
    EXPECT_GT(present, 0u);
    char title[16];
    EXPECT_EQ(reader.GetTextItem(5, title, sizeof title), 4);
  }
  {
    // A master file opens with no song files and reports source kind 4.
    const std::string path = Make("master.vqm", "--master" + kAac);
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, 0), engine::kEngineOk);
    EXPECT_EQ(reader.GetSongFileCount(), 0);
    EXPECT_EQ(reader.GetSourceKind(), 4);
  }
  {
    const std::string path = Make("unsigned.qv1", "--unsigned" + kAac);
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, 0), engine::kErrInvalidFile);
  }
  const std::string good = Make("good.qv1", kAac);
  struct Damage {
    size_t at;
    uint8_t value;
    int expected;
  };
  // A wrong first byte is an invalid file. Byte 7 lies in the version word at 4 to 7, so changing
  // it reports an unknown version.
  for (const Damage& d : {Damage{0, 'X', engine::kErrInvalidFile}, Damage{7, 1, media::kErrTrackVersion}}) {
    std::vector<uint8_t> bytes = testsupport::ReadFileBytes(good);
    bytes[d.at] = d.value;
    const std::string path = folder->File("damaged.qv1");
    testsupport::WriteFileBytes(path, bytes);
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, 0), d.expected) << d.at;
  }
  const std::string layout1 = Make("version.qv1", "--layout 1" + kAac);
  std::vector<uint8_t> bytes = testsupport::ReadFileBytes(layout1);
  // A first-layout file with a changed version is refused the same way, so the version check does
  // not depend on the signature.
  bytes[7] = 3;
  testsupport::WriteFileBytes(layout1, bytes);
  media::CTrackFileSource reader(nullptr);
  EXPECT_EQ(reader.Open(layout1, 0), media::kErrTrackVersion);
  EXPECT_EQ(reader.Open(folder->File("missing.qv1"), 0), engine::kErrFileOpenFailed);
}

TEST_F(TrackReader, PicturesFromBlocksAndFromTheSideFile) {
  const std::string gif = folder->File("cover.bin");
  testsupport::WriteFileBytes(gif, {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3});
  const std::string path = Make("pictures.qv1", "--picture 2=" + gif + kAac);
  media::CTrackFileSource reader(nullptr);
  ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk);
  // A missing picture reports the same code as a missing text.
  EXPECT_EQ(reader.GetBlob(1, nullptr, 0), media::kErrTrackNoText);
  uint8_t buffer[16];
  // A null buffer returns the size, 9 bytes; a successful copy returns 0.
  EXPECT_EQ(reader.GetBlob(2, nullptr, 0), 9);
  EXPECT_EQ(reader.GetBlob(2, buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], 'G');
  // A side file named after the track with a .GIF extension supplies picture 1 once the same
  // reader opens the track again.
  testsupport::WriteFileBytes(folder->File("pictures.GIF"), {'G', 'I', 'F', '8', '7', 'a'});
  ASSERT_EQ(reader.Open(path, 0), engine::kEngineOk);
  EXPECT_EQ(reader.GetBlob(1, nullptr, 0), 6);
  EXPECT_EQ(reader.GetBlob(3, nullptr, 0), media::kErrTrackNoText);
}

}  // namespace
