// A stream over RTP into the decoder: the test server sends an MP3 or AC-3 file as it sends a
// stream over UDP (whole frames per packet), the session hands each payload as a block to the
// block queue, and a decoder stage in scheduling mode decodes them. The receiver drops the
// source's first packet (probation); from the second packet on the output must be the
// reference decode of the file, once the decoder's first frames have passed.
#include <gtest/gtest.h>
#include <poll.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/block_queue.h"
#include "engine/media_format.h"
#include "engine/mp3/mp3_decoder_filter.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "net/rtp_session.h"
#include "net/rtp_sockets.h"
#include "platform/event.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "tests/engine/recording_element.h"
#include "tests/net/delivery_server_process.h"
#include "tests/net/socket_test_support.h"

namespace {

using namespace nettest;

class QuietOwner : public CRtpSessionOwner {
 public:
  void SetWaitingForServer(int) override {}
  void OnCollecting() override {}
  void OnPlaying() override {}
  void OnStreamEnd() override { ++ends; }
  void OnError(int code) override { errors.push_back(code); }
  uint32_t GetPrebufferBytes() override { return 0; }
  int ends = 0;
  std::vector<int> errors;
};

struct StreamCase {
  const char* file;
  const char* reference;  // 32-bit float decode of the whole file
  uint32_t codec;
  uint32_t rate;
  uint32_t channels;
  size_t shift;       // sample frames the reference has in front of the decoder's output
  size_t settle;      // sample frames of output the decoder needs after a cut
  double rmsBound;
};

// MP3 frames borrow main data from the frame before (its reservoir) and overlap with it: the
// first two frames after the cut differ. AC-3 frames stand alone but for the block overlap.
const StreamCase kStreams[] = {
    {"mp3/m1_48k_stereo_noise.mp3", "mp3/m1_48k_stereo_noise.f32", engine::kCodecMp3, 48000, 2,
     engine::mp3::CMp3DecoderFilter::kStartupDelaySamples, 2 * 1152, 2.5e-5},
    {"ac3/stereo_48k_96k_coupled.ac3", "ac3/stereo_48k_96k_coupled.f32", engine::kCodecAc3, 48000, 2, 256, 1536, 7e-5},
};

class RtpDecode : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RtpDecode, FromTheSecondPacketOnTheOutputIsTheReferenceDecode) {
  const StreamCase& c = GetParam();
  testsupport::RegistrySandbox registry;
  QuietOwner owner;
  engine::testing::RecordingOwner stageOwner;
  engine::CDecoderStage stage(&stageOwner);
  engine::testing::RecordingElement reader;
  engine::CBlockQueue queue(1 << 20, nullptr, &stage);
  engine::CRingBuffer out(1 << 22, &stage, &reader);
  platform::Event finished{true, false};
  reader.onDataAvailable = [&] {
    if (out.IsEndOfData()) finished.Set();
  };
  reader.onDrained = [&] { finished.Set(); };

  CRtpSession session(&owner);
  session.SetServerAddress("127.0.0.1");
  session.SetBlockOutput(&queue);
  session.SetSampleRate(c.rate);
  bool opened = false;
  for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
    session.SetDataPort(ClosedPort());
    opened = session.Open() != 0;
  }
  ASSERT_TRUE(opened);

  engine::CMediaFormat format;
  format.SetEffectiveRate(c.rate);
  format.SetEncodedSampleRate(c.rate);
  format.SetChannels(c.channels);
  format.SetBytesPerSample(2);
  format.SetCodecType(c.codec);
  stage.SetContinuousStream(false);  // scheduling mode: packets, timestamps, sequence numbers
  stage.ConnectInput(&queue);
  stage.ConnectOutput(&out);
  stage.Configure(nullptr, 0, format);
  session.Start();
  ASSERT_EQ(stage.Start(), 0);

  const std::string file = std::string(TAVORO_TEST_DATA) + "/" + c.file;
  RunResult run = RunProgram(Python(), {ServerScript(), "--send-rtp-audio", file, "--codec", std::to_string(c.codec),
                                        "--rtp-frames", "1", "--to", std::to_string(session.GetDataPort())});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  std::istringstream sent(run.lines[0]);
  std::string word;
  size_t packets = 0, firstSamples = 0;
  sent >> word >> packets >> firstSamples;
  ASSERT_GT(packets, 3u);
  pollfd data{session.DataSocket()->Handle(), POLLIN, 0};
  ASSERT_TRUE(PumpUntil([&] { return ::poll(&data, 1, 0) == 0; }, 10000));
  EXPECT_EQ(owner.ends, 1) << "the marker of the last packet ends the stream";
  EXPECT_EQ(session.GetStatistics().packetsReceived, packets - 1);
  EXPECT_EQ(session.GetStatistics().packetsLost, 0u);

  ASSERT_EQ(finished.Wait(30000), platform::WaitResult::Signaled);
  stage.Stop();
  std::vector<int16_t> pcm(out.GetReadable() / 2);
  if (!pcm.empty()) {
    std::memcpy(pcm.data(), out.ReserveRead(pcm.size() * 2), pcm.size() * 2);
    out.CommitRead(pcm.size() * 2);
  }
  stage.Close();
  stage.ClearInput();
  stage.ClearOutput();
  reader.ClearInput();

  const std::vector<uint8_t> raw = testsupport::ReadFileBytes(std::string(TAVORO_TEST_DATA) + "/" + c.reference);
  std::vector<float> reference(raw.size() / 4);
  std::memcpy(reference.data(), raw.data(), reference.size() * 4);
  // Output sample frame j is reference frame j + shift + the samples of the dropped packet.
  const size_t offset = (c.shift + firstSamples) * c.channels;
  const size_t from = c.settle * c.channels;
  ASSERT_GT(reference.size(), offset + from);
  const size_t count = std::min(pcm.size(), reference.size() - offset);
  ASSERT_GT(count, from + 1152 * c.channels) << "the output covers the stream after the first packet";
  double sum = 0;
  for (size_t j = from; j < count; ++j) {
    const double expected = std::fmax(-1.0, std::fmin(32767.0 / 32768, reference[j + offset]));
    const double e = pcm[j] / 32768.0 - expected;
    sum += e * e;
  }
  const double rms = std::sqrt(sum / static_cast<double>(count - from));
  std::printf("%-34s over RTP: rms %.2e (bound %.1e) on %zu samples\n", c.file, rms, c.rmsBound, count - from);
  EXPECT_LT(rms, c.rmsBound);
  EXPECT_EQ(stageOwner.Count("error -68") + stageOwner.Count("error -21"), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, RtpDecode, ::testing::ValuesIn(kStreams), [](const auto& info) {
  return std::string(info.param.codec == engine::kCodecMp3 ? "Mp3" : "Ac3");
});

}  // namespace
