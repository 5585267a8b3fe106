// CWavWriter: the header it leaves, its drain threshold and restart, and its time position.
#include <gtest/gtest.h>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "media/wav_reader.h"
#include "media/wav_writer.h"
#include "tests/media/wav_test_support.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempFolder;
using namespace wav_test;

// The writer takes its header from this format: rate 22050, one channel and 2 bytes per sample
// give a 16-bit mono fmt record with byte rate 44100.
engine::CMediaFormat Format(uint32_t rate, uint32_t channels, uint32_t bytesPerSample) {
  engine::CMediaFormat format;
  format.SetEffectiveRate(rate);
  format.SetChannels(channels);
  format.SetBytesPerSample(bytesPerSample);
  return format;
}

// A failed ASSERT here returns only from this helper, not from the test, so the caller goes on
// with nothing written.
void Write(engine::CRingBuffer& ring, const std::vector<uint8_t>& bytes) {
  uint8_t* span = ring.ReserveWrite(bytes.size());
  ASSERT_NE(span, nullptr);
  std::memcpy(span, bytes.data(), bytes.size());
  ring.CommitWrite(bytes.size());
}

// A writer on a 64 KiB ring, its file opened; Close completes the file.
struct WriterRig {
  // Opened keeps Open's result so each test can assert on it; Open runs after the ring is
  // connected and the format set.
  WriterRig(const std::string& path, const engine::CMediaFormat& format) {
    writer.ConnectInput(&ring);
    writer.SetFormat(format);
    opened = writer.Open(path);
  }
  // Completes the file even when an ASSERT leaves the test before its own Close.
  ~WriterRig() { Close(); }
  void Close() {
    writer.Close();
    writer.ClearInput();
  }
  media::CWavWriter writer{nullptr};
  // Declared after writer because the ring is built with the writer's address, and members are
  // built in declaration order.
  engine::CRingBuffer ring{65536, nullptr, &writer};
  int opened = -1;
};

TEST(WavWriter, ClosedWithoutDataLeavesAnEmptyWaveFile) {
  TempFolder folder("wav_writer_empty");
  {
    media::CWavWriter writer(nullptr);
    writer.SetFormat(Format(22050, 1, 2));
    ASSERT_EQ(writer.Open(folder.File("empty.wav")), 0);
    writer.Close();
  }
  const std::vector<uint8_t> file = ReadFile(folder.File("empty.wav"));
  // The RIFF length 38 is 4 ("WAVE") + 26 (fmt header and 18-byte body) + 8 (empty data header);
  // the whole file is 46 bytes.
  std::vector<uint8_t> expected = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0};
  // An 18-byte fmt body whose extra-size field is 0, as the writer leaves it.
  const std::vector<uint8_t> fmt = FmtBody(1, 1, 22050, 16, 18);
  expected.insert(expected.end(), fmt.begin(), fmt.end());
  expected.insert(expected.end(), {'d', 'a', 't', 'a', 0, 0, 0, 0});
  EXPECT_EQ(file, expected);
}

TEST(WavWriter, DrainsLargeBlocksAndTheRestAtTheEnd) {
  TempFolder folder("wav_writer_drain");
  const std::vector<uint8_t> samples = Ramp(5000);
  {
    WriterRig rig(folder.File("out.wav"), Format(44100, 2, 2));
    ASSERT_EQ(rig.opened, 0);
    auto& writer = rig.writer;
    auto& ring = rig.ring;
    ASSERT_EQ(writer.Prepare(), 0);
    Write(ring, samples);
    // Held back: a block this small stays in the ring until the end of data is set.
    EXPECT_EQ(ring.GetReadable(), 5000u) << "5000 bytes are too few to write before the end";
    ring.SetEndOfData(true);
    // Setting the end of data drains the remainder within this call.
    EXPECT_EQ(ring.GetReadable(), 0u);
    rig.Close();
  }
  const std::vector<uint8_t> file = ReadFile(folder.File("out.wav"));
  // The 46-byte header of the empty case, then the samples.
  ASSERT_EQ(file.size(), 46u + 5000);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 46, file.end()), samples);
  // The file reads back through the WAV reader with the lengths the writer completed.
  media::CWavReader reader(nullptr);
  ASSERT_EQ(reader.Open(folder.File("out.wav"), 0), 0);
  EXPECT_EQ(reader.GetDataOffset(), 46u);
  EXPECT_EQ(reader.GetDataLength(), 5000);
  // 44100 Hz × 2 channels × 2 bytes = 176400 bytes a second.
  EXPECT_EQ(reader.GetFormatBlock().avgBytesPerSec, 176400u);
}

TEST(WavWriter, StopAndStartWriteFromTheDataOffsetAgain) {
  TempFolder folder("wav_writer_restart");
  {
    WriterRig rig(folder.File("out.wav"), Format(8000, 1, 1));
    ASSERT_EQ(rig.opened, 0);
    auto& writer = rig.writer;
    auto& ring = rig.ring;
    ASSERT_EQ(writer.Start(), 0);
    Write(ring, std::vector<uint8_t>(20000, 1));
    // 20000 bytes at 8000 bytes a second (mono, 8-bit) is 2500 ms.
    EXPECT_EQ(writer.GetTimePosition(), 2500);
    writer.Stop();
    // The ring's unread bytes are dropped; after Start the writer writes from offset 46 again,
    // over the first run's samples.
    ring.Reset();
    ASSERT_EQ(writer.Start(), 0);
    Write(ring, std::vector<uint8_t>(300, 2));
    ring.SetEndOfData(true);
    rig.Close();
  }
  const std::vector<uint8_t> file = ReadFile(folder.File("out.wav"));
  ASSERT_GE(file.size(), 46u + 300);
  // The data size sits at bytes 42 to 45; its low two bytes hold all of 300.
  EXPECT_EQ(file[42] | (file[43] << 8), 300);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 46, file.begin() + 346), std::vector<uint8_t>(300, 2));
}

TEST(WavWriter, PausedWriterResumesWhereItStopped) {
  TempFolder folder("wav_writer_pause");
  const std::vector<uint8_t> first(10000, 1), second(10000, 2);
  {
    WriterRig rig(folder.File("out.wav"), Format(8000, 1, 1));
    ASSERT_EQ(rig.opened, 0);
    auto& writer = rig.writer;
    auto& ring = rig.ring;
    ASSERT_EQ(writer.Start(), 0);
    Write(ring, first);
    // 10000 bytes are drained as soon as they are written while the writer runs.
    EXPECT_EQ(ring.GetReadable(), 0u);
    writer.Pause();
    Write(ring, second);
    EXPECT_EQ(ring.GetReadable(), second.size()) << "a paused writer drains nothing";
    // Start after Pause drains the held bytes and appends them to the first block, not from the
    // data offset.
    ASSERT_EQ(writer.Start(), 0);
    EXPECT_EQ(ring.GetReadable(), 0u);
    rig.Close();
  }
  std::vector<uint8_t> expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  const std::vector<uint8_t> file = ReadFile(folder.File("out.wav"));
  ASSERT_EQ(file.size(), 46 + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 46, file.end()), expected);
}

TEST(WavWriter, TimePositionIsWholeMilliseconds) {
  // 1000000 × 1000 / 176400 = 5668.9, truncated; the next case's product exceeds 32 bits, yet the
  // result is still exact.
  EXPECT_EQ(media::WaveBytesToMs(1000000, 176400), 5668u);
  EXPECT_EQ(media::WaveBytesToMs(0xFFFFFFFFu, 176400), 24347887u);
  // Truncation, not rounding: 999.99 ms gives 999.
  EXPECT_EQ(media::WaveBytesToMs(176399, 176400), 999u);
  // A zero byte rate gives 0 rather than a division by zero.
  EXPECT_EQ(media::WaveBytesToMs(5, 0), 0u);
}

}  // namespace
