// Streams the decoders refuse, through the decoder stage: a decoding that reads input but
// writes no audio reports kErrDecoderFailed (-68) to the owner, with the decoder's reason as a
// text before it; a stream that plays and then ends early only gives the text; a stream that
// plays, or an empty input, gives neither.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "tests/engine/recording_element.h"
#include "tools/common/adts_reader.h"
#include "tests/support/file_bytes.h"

namespace engine {
namespace {

std::vector<uint8_t> ReadFixture(const std::string& name) {
  return testsupport::ReadFileBytes(std::string(TAVORO_TEST_DATA) + "/" + name);
}

struct Outcome {
  size_t bytesWritten = 0;
  int failures = 0;           // reports of kErrDecoderFailed
  std::vector<std::string> texts;
};

// Runs one whole input through a stage configured for the codec, until the output ends.
Outcome Decode(std::vector<uint8_t> input, uint32_t codec) {
  std::vector<uint8_t> config;
  uint32_t rate = 48000, channels = 2;
  if (codec == kCodecAac) {
    tools::AdtsStream stream;
    std::string error;
    EXPECT_TRUE(tools::ReadAdtsStream(input, stream, error)) << error;
    input = stream.packets;
    rate = stream.sampleRate;
    channels = stream.channels;
    config = tools::BuildAacConfigBlob(channels, rate, true, 0);
  }
  testing::RecordingOwner owner;
  CDecoderStage stage(&owner);
  testing::RecordingElement reader;
  CRingBuffer in(input.size() + 16, nullptr, &stage);
  CRingBuffer out(1 << 22, &stage, &reader);
  stage.ConnectInput(&in);
  stage.ConnectOutput(&out);
  if (!input.empty()) {
    std::memcpy(in.ReserveWrite(input.size()), input.data(), input.size());
    in.CommitWrite(input.size());
  }
  in.SetEndOfData(true);
  CMediaFormat format;
  format.SetEffectiveRate(rate);
  format.SetEncodedSampleRate(rate);
  format.SetChannels(channels);
  format.SetBytesPerSample(2);
  format.SetCodecType(codec);
  stage.Configure(config.empty() ? nullptr : config.data(), static_cast<uint32_t>(config.size()), format);
  EXPECT_EQ(stage.Start(), 0);
  while (!out.IsEndOfData()) std::this_thread::yield();
  stage.Stop();
  Outcome outcome;
  outcome.bytesWritten = out.GetReadable();
  outcome.failures = owner.Count("error " + std::to_string(kErrDecoderFailed));
  for (const auto& event : owner.events)
    if (event.first.rfind("text ", 0) == 0) outcome.texts.push_back(event.first.substr(5));
  stage.Close();
  stage.ClearInput();
  stage.ClearOutput();
  reader.ClearInput();
  return outcome;
}

struct RefusalCase {
  const char* name;
  std::vector<uint8_t> input;
  uint32_t codec;
  bool plays;         // some audio is written
  const char* text;   // the decoder's reason, or null
};

TEST(DecoderStageRefusals, SilentFailuresReachTheOwnerWithTheirReason) {
  const RefusalCase cases[] = {
      {"AAC noise substitution", ReadFixture("aac/pns_stereo_44100.aac"), kCodecAac, false,
       "AAC noise substitution (codebook 13) is not supported"},
      {"free-format MP3", ReadFixture("mp3/l3_m1_48k_free_format.mp3"), kCodecMp3, false, "free-format MP3 is not supported"},
      {"bytes without MP3 frames", std::vector<uint8_t>(5000, 0x5A), kCodecMp3, false,
       "no MPEG audio layer III frame found"},
      {"E-AC-3", ReadFixture("ac3/eac3_stereo_48k.ac3"), kCodecAc3, false, "E-AC-3 is not supported"},
      {"byte-swapped AC-3", ReadFixture("ac3/stereo_48k_swapped.ac3"), kCodecAc3, false,
       "byte-swapped AC-3 (16-bit words with their low byte first) is not supported"},
      {"bytes without AC-3 sync", std::vector<uint8_t>(5000, 0x5A), kCodecAc3, false, nullptr},
      {"MP3 whose rate changes", ReadFixture("mp3/l3_m1_rate_change.mp3"), kCodecMp3, true,
       "the MP3 stream changes its sample rate; it ends there"},
      {"MP3 that plays", ReadFixture("mp3/m1_48k_stereo_noise.mp3"), kCodecMp3, true, nullptr},
      {"empty MP3", {}, kCodecMp3, false, nullptr},
  };
  for (const RefusalCase& c : cases) {
    const bool empty = c.input.empty();
    const Outcome outcome = Decode(c.input, c.codec);
    EXPECT_EQ(outcome.bytesWritten > 0, c.plays) << c.name;
    // Failed: input was read and nothing played.
    EXPECT_EQ(outcome.failures, !c.plays && !empty ? 1 : 0) << c.name;
    if (c.text != nullptr) {
      ASSERT_EQ(outcome.texts.size(), 1u) << c.name;
      EXPECT_EQ(outcome.texts[0], c.text) << c.name;
    } else {
      EXPECT_TRUE(outcome.texts.empty()) << c.name << ": " << (outcome.texts.empty() ? std::string() : outcome.texts[0]);
    }
  }
}

}  // namespace
}  // namespace engine
