// Which files the MP3 file source takes for MP3: files of other kinds named .mp3 (written by
// ffmpeg, sox and this project's other fixture scripts, and random bytes) are refused at open,
// whatever four-byte patterns in them parse as frame headers; encoded MP3 files open at their
// first frame as before, also behind tens of kilobytes of junk, and keep their durations.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_errors.h"
#include "media/mp3_file_scanner.h"
#include "media/mp3_file_source.h"
#include "support/file_bytes.h"
#include "support/wav_file_bytes.h"
#include "tests/mp3files/mp3_file_fixtures.h"

namespace {

using media::CMp3FileScanner;
using media::CMp3FileSource;
using mp3test::Append;
using mp3test::Fixture;

std::string Data(const std::string& path) { return std::string(TAVORO_TEST_DATA) + "/" + path; }

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
  return bytes;
}

class Mp3SyncConfirmation : public ::testing::Test {
 protected:
  // Opens bytes as a file named .mp3; the source's result.
  int Open(const std::vector<uint8_t>& bytes, CMp3FileSource& source) {
    const std::string path = folder.File("file.mp3");
    testsupport::WriteFileBytes(path, bytes);
    return source.Open(path, 0);
  }
  engine::testing::TempFolder folder{"mp3sync"};
};

// Every one of these held bytes that an unconfirmed search took for a frame header: a made-up
// duration, then a decoder that found no layer III frame.
TEST_F(Mp3SyncConfirmation, FilesOfOtherKindsNamedMp3AreRefusedAtOpen) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const char* name : {"mp3file/other/aac_lc.m4a", "mp3file/other/sweep.flac", "mp3file/other/tone.ogg",
                           "aac/id3_cut_mono_16000.aac", "aac/pluck_mono_22050.aac", "aac/sweep_stereo_11025.aac",
                           "aac/sweep_stereo_44100.aac", "ac3/eac3_stereo_48k.ac3", "ac3/stereo_48k_448k.ac3",
                           "ac3/stereo_48k_96k_coupled.ac3", "wav/sweep_s16_stereo_22050.wav",
                           "wav/sine_s16_stereo_44100.wav", "wav/sweep_s16_mono_48000.cd.wav"})
    files.emplace_back(name, engine::testing::ReadFile(Data(name)));
  files.emplace_back("a sine WAV file", testsupport::SineWavFileBytes());
  for (uint32_t seed = 1; seed <= 4; ++seed) files.emplace_back("random bytes", RandomBytes(300000, seed));
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(bytes.empty());
    CMp3FileSource source(nullptr);
    EXPECT_EQ(Open(bytes, source), media::kErrNotMp3) << source.GetDuration() << " ms";
    EXPECT_EQ(source.GetSongFileCount(), 0);
  }
}

// Junk in front of the first frame (what is left of a tag, a cut download) is passed over: the
// audio starts at the first frame and lasts as long as without the junk.
TEST_F(Mp3SyncConfirmation, EncodedFilesOpenAtTheirFirstFrameBehindJunk) {
  const struct {
    const char* name;
    uint32_t id3v2;  // bytes of the file's own ID3v2 tag
  } files[] = {{"mp3file/cbr_m1_44k_128.mp3", 0},        {"mp3file/vbr_m1_44k_xing.mp3", 0},
               {"mp3file/long_vbr_vbri.mp3", 0},         {"mp3file/cbr_m25_11k.mp3", 0},
               {"mp3file/vbr_m2_24k_noheader.mp3", 0},   {"mp3file/cbr_m1_48k_info_id3v2.mp3", 134},
               {"mp3/l3_m1_48k_free_format.mp3", 0},     {"mp3/m2_16k_mono_sine_crc.mp3", 0}};
  for (const auto& file : files) {
    const std::vector<uint8_t> plain = engine::testing::ReadFile(Data(file.name));
    CMp3FileSource alone(nullptr);
    ASSERT_EQ(alone.Open(Data(file.name), 0), engine::kEngineOk) << file.name;
    ASSERT_EQ(alone.GetFileInfo().firstFrameOffset, file.id3v2) << file.name;
    for (size_t junk : {size_t{20000}, size_t{50000}}) {
      for (const bool random : {true, false}) {
        SCOPED_TRACE(std::string(file.name) + " behind " + std::to_string(junk) + (random ? " random" : " zero") + " bytes");
        // Junk goes where the audio starts: behind a tag of the file's own.
        std::vector<uint8_t> bytes(plain.begin(), plain.begin() + file.id3v2);
        Append(bytes, random ? RandomBytes(junk, static_cast<uint32_t>(junk)) : std::vector<uint8_t>(junk, 0));
        bytes.insert(bytes.end(), plain.begin() + file.id3v2, plain.end());
        CMp3FileSource source(nullptr);
        ASSERT_EQ(Open(bytes, source), engine::kEngineOk);
        const media::CMp3FileInfo& info = source.GetFileInfo();
        EXPECT_EQ(info.firstFrameOffset, file.id3v2 + junk);
        EXPECT_EQ(info.firstHeader.bitRate, alone.GetFileInfo().firstHeader.bitRate);
        EXPECT_EQ(info.firstHeader.sampleRate, alone.GetFileInfo().firstHeader.sampleRate);
        EXPECT_EQ(source.GetDuration(), alone.GetDuration());
      }
    }
  }
}

// The search for the first frame ends kSyncSearchLimit bytes behind the tags, so a large file
// of another kind costs a bounded read; a stream that starts in time is found.
TEST_F(Mp3SyncConfirmation, TheSearchForTheFirstFrameIsBounded) {
  const std::vector<uint8_t> frames = mp3test::CbrFrames(8);
  for (const auto& [junk, found] : std::vector<std::pair<size_t, bool>>{
           {CMp3FileScanner::kSyncSearchLimit, true}, {CMp3FileScanner::kSyncSearchLimit + 1, false}}) {
    SCOPED_TRACE(junk);
    std::vector<uint8_t> bytes(junk, 0);
    Append(bytes, frames);
    CMp3FileSource source(nullptr);
    EXPECT_EQ(Open(bytes, source), found ? engine::kEngineOk : media::kErrNotMp3);
  }
}

// Each kind of file end and start that a stream may have, built from frames of known lengths:
// what the search takes, and where.
TEST_F(Mp3SyncConfirmation, FramesAtTheEdgesOfTheAudio) {
  using mp3test::CbrFrames;
  const std::vector<uint8_t> one = CbrFrames(1), two = CbrFrames(2);
  const std::vector<uint8_t> tag = mp3test::Id3v1("Song", "", 0);
  std::vector<uint8_t> oneTagged = one, twoCut = two, oneJunk = one, lonelyAfterJunk(500, 0x11);
  Append(oneTagged, tag);
  Append(twoCut, {0xFF, 0xFB});  // the file ends inside the third frame's header
  Append(oneJunk, std::vector<uint8_t>(50, 0x22));
  Append(lonelyAfterJunk, one);
  // Layer II frames of 128 kbit/s at 44100 Hz, as long as the layer III ones above.
  const std::vector<uint8_t> layer2 = CbrFrames(8, {0xFF, 0xFD, 0x80, 0x40}, mp3test::kM1L3_128Length);
  // Layer I frames of 288 kbit/s at 44100 Hz: 78 slots of 4 bytes.
  const std::vector<uint8_t> layer1 = CbrFrames(8, {0xFF, 0xFF, 0x90, 0x40}, 312);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool found;
    uint32_t offset;
  } cases[] = {
      {"a file of one frame", one, true, 0},
      {"one frame and an ID3v1 tag", oneTagged, true, 0},
      {"one frame behind junk", lonelyAfterJunk, true, 500},
      {"two frames and a third cut short", twoCut, true, 0},
      {"one frame and unknown bytes", oneJunk, false, 0},
      {"a layer II stream", layer2, true, 0},
      {"a layer I stream", layer1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMp3FileSource source(nullptr);
    const int result = Open(c.bytes, source);
    EXPECT_EQ(result, c.found ? engine::kEngineOk : media::kErrNotMp3);
    if (c.found && result == engine::kEngineOk) {
      EXPECT_EQ(source.GetFileInfo().firstFrameOffset, c.offset);
    }
  }
}

}  // namespace
