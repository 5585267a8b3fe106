// CWavReader: which headers it accepts and where it finds the samples, which it refuses, and
// that it hands on exactly the samples of the "data" chunk from a seek position.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media_format.h"
#include "foundation/file_io.h"
#include "engine/ring_buffer.h"
#include "media/wav_reader.h"
#include "support/file_bytes.h"
#include "tests/media/wav_test_support.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempFolder;
using namespace wav_test;

struct Refused {
  const char* name;
  std::vector<uint8_t> file;
  const char* problem = "";  // part of the reason the reader gives
};

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t length) {
  file.resize(length);
  return file;
}

std::vector<uint8_t> Renamed(std::vector<uint8_t> file, size_t at, const char* id) {
  std::memcpy(&file[at], id, 4);
  return file;
}

std::vector<Refused> RefusedFiles() {
  const std::vector<uint8_t> good = Riff({Fmt(2, 44100, 16), Data(Ramp(400))});
  Chunk hugeList{"LIST", 0xFFFFFFF0u, Ramp(8)};
  Chunk fmtCutShort = Fmt(2, 44100, 16);
  fmtCutShort.body.resize(8);
  return {
      {"empty file", {}},
      {"truncated RIFF header", Cut(good, 10)},
      {"header cut inside fmt", Cut(good, 30)},
      {"not RIFF", Renamed(good, 0, "RIFX")},
      {"not WAVE", Renamed(good, 8, "AVI ")},
      {"fmt too short", Riff({Fmt(2, 44100, 16, 14), Data(Ramp(400))})},
      {"zero channels", Riff({Fmt(0, 44100, 16), Data(Ramp(400))})},
      {"zero rate", Riff({Fmt(2, 0, 16), Data(Ramp(400))})},
      {"24-bit samples", Riff({Fmt(2, 44100, 24), Data(Ramp(600))})},
      {"no data chunk", Riff({Fmt(2, 44100, 16), {"LIST", 4, Ramp(4)}})},
      {"no fmt chunk", Riff({Data(Ramp(400))})},
      {"chunk size past the end", Riff({Fmt(2, 44100, 16), hugeList, Data(Ramp(400))})},
      {"fmt body cut by the end of the file", Riff({fmtCutShort})},
      // Shapes that cannot be played as PCM, or whose frame size or byte rate overflow.
      {"32768 channels of 16 bits", Riff({Fmt(32768, 44100, 16), Data(Ramp(400))}), "32768 channels"},
      {"9 channels", Riff({Fmt(9, 44100, 16), Data(Ramp(360))}), "9 channels"},
      {"65535 channels of 8 bits", Riff({Fmt(65535, 8000, 8), Data(Ramp(400))}), "65535 channels"},
      {"u-law (tag 7)", Riff({Fmt(1, 8000, 8, 16, 7), Data(Ramp(400))}), "format tag 7"},
      {"ADPCM (tag 2)", Riff({Fmt(2, 32000, 16, 16, 2), Data(Ramp(400))}), "format tag 2"},
      {"IEEE float (tag 3)", Riff({Fmt(2, 44100, 16, 16, 3), Data(Ramp(400))}), "format tag 3"},
      {"extensible float", Riff({ExtensibleFmt(2, 44100, 16, 3), Data(Ramp(400))}), "not PCM"},
      {"extensible without its sub-format", Riff({Fmt(2, 44100, 16, 18, 0xFFFE), Data(Ramp(400))}), "not PCM"},
      {"1 Hz", Riff({Fmt(2, 1, 16), Data(Ramp(400))}), "sample rate 1 Hz"},
      {"999 Hz", Riff({Fmt(1, 999, 8), Data(Ramp(400))}), "sample rate 999 Hz"},
      {"192001 Hz", Riff({Fmt(2, 192001, 16), Data(Ramp(400))}), "sample rate 192001 Hz"},
      {"4294967295 Hz", Riff({Fmt(8, 0xFFFFFFFFu, 16), Data(Ramp(400))}), "sample rate 4294967295 Hz"},
  };
}

TEST(WavReader, RefusesDamagedHeadersAsInvalidFiles) {
  TempFolder folder("wav_reader_refused");
  for (const Refused& c : RefusedFiles()) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFileBytes(folder.File("bad.wav"), c.file);
    media::CWavReader reader(nullptr);
    EXPECT_EQ(reader.Open(folder.File("bad.wav"), 0), engine::kErrInvalidFile);
    EXPECT_EQ(reader.GetSongFileCount(), 0);
    EXPECT_NE(reader.GetHeaderProblem().find(c.problem), std::string::npos) << reader.GetHeaderProblem();
    EXPECT_FALSE(reader.GetHeaderProblem().empty());
  }
}

TEST(WavReader, MissingFileIsAnOpenFailure) {
  media::CWavReader reader(nullptr);
  EXPECT_EQ(reader.Open("/nonexistent/tavoro.wav", 0), engine::kErrFileOpenFailed);
}

struct Accepted {
  const char* name;
  std::vector<uint8_t> file;
  uint32_t dataOffset;
  uint32_t dataLength;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
};

// A "data" chunk that claims more bytes than the file holds; the file ends with its last byte.
Chunk Overlong(size_t held, uint32_t claimed) {
  Chunk data = Data(Ramp(held));
  data.size = claimed;
  data.pad = false;
  return data;
}

// As a recorder that stopped before it went back leaves it: "data" size 0, and a RIFF length of
// 0 or of the empty file it began with (36).
std::vector<uint8_t> NeverFilledIn(size_t held, uint32_t riffLength) {
  std::vector<uint8_t> file = Riff({Fmt(2, 44100, 16), Overlong(held, 0)});
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riffLength >> (8 * i));
  return file;
}

// As a writer into a pipe leaves it: RIFF and "data" sizes 0xFFFFFFFF, never filled in.
std::vector<uint8_t> Piped(size_t held) {
  std::vector<uint8_t> file = Riff({Fmt(2, 44100, 16), Overlong(held, 0xFFFFFFFFu)});
  std::fill(file.begin() + 4, file.begin() + 8, 0xFF);
  return file;
}

TEST(WavReader, FindsTheSamplesBehindOtherChunks) {
  const std::vector<Accepted> cases = {
      {"44-byte header", Riff({Fmt(2, 44100, 16), Data(Ramp(400))}), 44, 400, 2, 44100, 16},
      {"18-byte fmt", Riff({Fmt(1, 22050, 16, 18), Data(Ramp(400))}), 46, 400, 1, 22050, 16},
      {"odd LIST chunk with its pad byte", Riff({Fmt(2, 8000, 8), {"LIST", 5, Ramp(5)}, Data(Ramp(400))}), 58, 400, 2,
       8000, 8},
      {"JUNK before fmt", Riff({{"JUNK", 6, Ramp(6)}, Fmt(1, 11025, 8), Data(Ramp(301))}), 58, 301, 1, 11025, 8},
      {"extensible PCM", Riff({ExtensibleFmt(2, 32000, 16, 1), Data(Ramp(400))}), 68, 400, 2, 32000, 16},
      {"8 channels at 192000 Hz", Riff({Fmt(8, 192000, 16), Data(Ramp(400))}), 44, 400 - 400 % 16, 8, 192000, 16},
      {"1 channel at 1000 Hz", Riff({Fmt(1, 1000, 8), Data(Ramp(400))}), 44, 400, 1, 1000, 8},
      {"partial last frame cut off", Riff({Fmt(2, 48000, 16), Data(Ramp(403))}), 44, 400, 2, 48000, 16},
      {"empty data", Riff({Fmt(2, 44100, 16), Data({})}), 44, 0, 2, 44100, 16},
      // The samples that are there, in whole frames, however many the header claims.
      {"data four times what the file holds", Riff({Fmt(2, 44100, 16), Overlong(400, 1600)}), 44, 400, 2, 44100, 16},
      {"data past the end, cut inside a frame", Riff({Fmt(2, 44100, 16), Overlong(403, 1000)}), 44, 400, 2, 44100, 16},
      {"sizes of a pipe", Piped(400), 44, 400, 2, 44100, 16},
      {"sizes of a pipe, no samples", Piped(0), 44, 0, 2, 44100, 16},
      {"sizes never filled in", NeverFilledIn(400, 0), 44, 400, 2, 44100, 16},
      {"sizes of the empty file it began", NeverFilledIn(403, 36), 44, 400, 2, 44100, 16},
      {"empty data that the RIFF length counts, a chunk after",
       Riff({Fmt(2, 44100, 16), Data({}), {"LIST", 4, Ramp(4)}}), 44, 0, 2, 44100, 16},
  };
  TempFolder folder("wav_reader_accepted");
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteFileBytes(folder.File("good.wav"), c.file);
    media::CWavReader reader(nullptr);
    ASSERT_EQ(reader.Open(folder.File("good.wav"), 0), engine::kEngineOk);
    EXPECT_EQ(reader.GetDataOffset(), c.dataOffset);
    EXPECT_EQ(reader.GetDataLength(), static_cast<int>(c.dataLength));
    EXPECT_EQ(reader.GetSongFileCount(), 1);
    const media::WaveFormatRecord& format = reader.GetFormatBlock();
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.samplesPerSec, c.rate);
    EXPECT_EQ(format.bitsPerSample, c.bits);
    EXPECT_EQ(format.extraSize, format.formatTag == 0xFFFE ? 22 : 0);
    engine::CMediaFormat info;
    ASSERT_EQ(reader.GetSongFileInfo(0, &info), 0);
    EXPECT_EQ(info.GetCodecType(), engine::kCodecLinearPcm);
    EXPECT_EQ(info.GetSampleRate(), c.rate);
    EXPECT_EQ(info.GetRequestedRate(), c.rate);
    EXPECT_EQ(info.GetBytesPerSample(), c.bits / 8u);
    EXPECT_EQ(info.GetChannels(), c.channels);
  }
}

// Reads what the reader pushes into a ring that holds the whole data.
std::vector<uint8_t> Pushed(media::CWavReader& reader) {
  engine::CRingBuffer ring(1 << 20, &reader, nullptr);
  reader.ConnectOutput(&ring);
  EXPECT_EQ(reader.Prepare(), 0);
  std::vector<uint8_t> out(ring.GetReadable());
  if (!out.empty()) {
    std::memcpy(out.data(), ring.ReserveRead(out.size()), out.size());
    ring.CommitRead(out.size());
  }
  EXPECT_TRUE(ring.IsEndOfData());
  reader.Stop();
  reader.ClearOutput();
  return out;
}

TEST(WavReader, SeekStartsAtWholeFramesOfTheData) {
  struct Case {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t ms;
    size_t start;
  };
  const Case cases[] = {
      {2, 44100, 16, 1000, 176400}, {1, 11025, 8, 1000, 11025}, {2, 22050, 16, 1, 88}, {1, 8000, 16, 3, 48}};
  TempFolder folder("wav_reader_seek");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::vector<uint8_t> samples = Ramp(c.start + 1000);
    testsupport::WriteFileBytes(folder.File("seek.wav"), Riff({Fmt(c.channels, c.rate, c.bits), Data(samples)}));
    media::CWavReader reader(nullptr);
    ASSERT_EQ(reader.Open(folder.File("seek.wav"), 0), 0);
    EXPECT_EQ(reader.SeekTo(c.ms), static_cast<int>(c.ms));
    EXPECT_EQ(reader.GetStartPosition(), c.start);
    EXPECT_EQ(Pushed(reader), std::vector<uint8_t>(samples.begin() + static_cast<ptrdiff_t>(c.start), samples.end()));
  }
}

TEST(WavReader, TimesComeFromTheByteRate) {
  TempFolder folder("wav_reader_times");
  testsupport::WriteFileBytes(folder.File("t.wav"), Riff({Fmt(2, 44100, 16), Data(Ramp(176400 + 1764))}));
  media::CWavReader reader(nullptr);
  ASSERT_EQ(reader.Open(folder.File("t.wav"), 0), 0);
  EXPECT_EQ(reader.GetDuration(), 1010);
  Pushed(reader);
  EXPECT_EQ(reader.GetTimePosition(), 1010);
}

// A file whose header claims more samples than it holds plays those it holds, from the start
// and from a seek, and lasts as long as they do.
TEST(WavReader, PlaysTheSamplesThatAFileCutShortHolds) {
  TempFolder folder("wav_reader_overlong");
  const std::vector<uint8_t> file = Piped(176400 + 1764 + 2);
  testsupport::WriteFileBytes(folder.File("piped.wav"), file);
  const std::vector<uint8_t> samples(file.begin() + 44, file.end() - 2);
  media::CWavReader reader(nullptr);
  ASSERT_EQ(reader.Open(folder.File("piped.wav"), 0), engine::kEngineOk);
  EXPECT_EQ(reader.GetDuration(), 1010);
  EXPECT_EQ(Pushed(reader), samples);
  EXPECT_EQ(reader.SeekTo(1000), 1000);
  EXPECT_EQ(Pushed(reader), std::vector<uint8_t>(samples.begin() + 176400, samples.end()));
}

// A WAV reader whose file tells how many bytes it had from the system.
class FetchCountingWavReader : public media::CWavReader {
 public:
  using CWavReader::CWavReader;
  uint64_t Fetched() const { return m_file ? m_file->BytesFetched() : 0; }
};

// Described as the catalogue and the track-state probes do it (a regular file opened, its length
// asked), a WAV file costs its header's page, not a block of its samples; played on, each of its
// bytes is read once and the samples pushed are the "data" chunk's bytes. The files sox wrote,
// and one whose samples lie behind a chunk that reaches past the first page.
TEST(WavReader, DescribingReadsTheHeaderAndPlayingReadsEachByteOnce) {
  TempFolder folder("wav_reader_fetched");
  const std::string tagged = folder.File("tagged.wav");
  testsupport::WriteFileBytes(tagged, Riff({Fmt(2, 44100, 16), {"LIST", 6000, Ramp(6000)}, Data(Ramp(176400))}));
  constexpr uint64_t kPage = 4096;
  const struct Case {
    std::string path;
    int durationMs;
    uint64_t headerBytes;  // the most that describing it may read
  } cases[] = {
      {DataPath("sine_s16_stereo_44100.wav"), 400, kPage},
      {DataPath("sweep_s16_mono_48000.wav"), 400, kPage},
      {DataPath("sine_u8_stereo_32000.wav"), 400, kPage},
      {tagged, 1000, kPage + foundation::CFileIO::kBlockSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::vector<uint8_t> file = ReadFile(c.path);
    ASSERT_GT(file.size(), c.headerBytes);
    FetchCountingWavReader reader(nullptr);
    reader.SetRegularFilesOnly(true);
    ASSERT_EQ(reader.Open(c.path, 0), engine::kEngineOk);
    EXPECT_EQ(reader.GetDuration(), c.durationMs);
    EXPECT_LE(reader.Fetched(), c.headerBytes);
    EXPECT_EQ(Pushed(reader), testsupport::WavDataChunk(file));
    EXPECT_EQ(reader.Fetched(), file.size());
  }
}

}  // namespace
