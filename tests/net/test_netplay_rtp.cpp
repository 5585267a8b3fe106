// netplay over UDP against the test delivery server: the server sends the track's MP3 or AC-3
// frames as RTP packets to the port the session request names. The receiver drops the source's
// first packet (probation), so the output is the local decode of the track file (mediaconv
// --native) without the first packet's samples, equal sample for sample once the decoder's
// first frames have passed. With test drops the congestion error comes once and play goes on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/free_udp_port.h"
#include "support/registry_sandbox.h"
#include "tests/net/delivery_server_process.h"

namespace {

using namespace nettest;

std::string Netplay() { return tavoro_sibling_program("netplay"); }
std::string Mediaconv() { return tavoro_sibling_program("mediaconv"); }
std::string Trackgen() { return tavoro_sibling_program("trackgen"); }

std::vector<int16_t> WavSamples(const fs::path& path) {
  const std::vector<uint8_t> bytes = WavData(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

struct Track {
  fs::path file;
  std::vector<int16_t> local;  // its local decode
};

Track MakeTrack(const std::string& name, const std::string& song) {
  Track track;
  track.file = TempDir() / (name + ".qv1");
  EXPECT_EQ(RunProgram(Trackgen(), {"--song", std::string(TAVORO_TEST_DATA) + "/" + song, track.file.string()}).status, 0);
  const fs::path wav = TempDir() / (name + "_local.wav");
  EXPECT_EQ(RunProgram(Mediaconv(), {"--native", track.file.string(), wav.string()}).status, 0);
  track.local = WavSamples(wav);
  return track;
}

bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The ten values of netplay's "stats" line, in the record's order.
std::optional<std::array<uint32_t, 10>> StatsOf(const RunResult& run) {
  auto stats = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) { return line.rfind("stats ", 0) == 0; });
  if (stats == run.lines.end()) return std::nullopt;
  std::istringstream values(stats->substr(6));
  std::array<uint32_t, 10> v{};
  for (uint32_t& value : v) values >> value;
  if (!values) return std::nullopt;
  return v;
}

// The statistics of the 128 kbit/s stream of 132 packets (one frame of 417 or 418 bytes each,
// numbered 1 to 132, packet 1 on probation): received, lost and largest gap as given.
void ExpectStatsOfTheMp3Stream(const RunResult& run, uint32_t received, uint32_t lost, uint32_t largestGap) {
  const std::optional<std::array<uint32_t, 10>> values = StatsOf(run);
  ASSERT_TRUE(values);
  const std::array<uint32_t, 10>& v = *values;
  EXPECT_EQ(v[0], received);
  EXPECT_GE(v[1], received * 417);
  EXPECT_LE(v[1], received * 418);
  EXPECT_EQ(v[2], lost);
  EXPECT_EQ(v[3], largestGap);
  EXPECT_EQ(v[4], 0u);
  EXPECT_EQ(v[5], 1152u) << "the first timestamp, of packet 2";
  EXPECT_EQ(v[6], 131u * 1152);
  EXPECT_EQ(v[7], 2u);
  EXPECT_EQ(v[8], 132u);
}

// The streamed samples equal the local decode's from the second packet on, once the decoder's
// first two frames after the cut have passed.
size_t SamplesDifferingFromTheLocalDecode(const std::vector<int16_t>& streamed, const Track& track, size_t skipped) {
  size_t differing = 0;
  for (size_t i = 2 * skipped; i + skipped < track.local.size() && i < streamed.size(); ++i)
    differing += streamed[i] != track.local[i + skipped];
  return differing;
}

class NetplayRtp : public ::testing::Test {
 protected:
  RunResult Play(const DeliveryServer& server, std::vector<std::string> settings) {
    m_out = TempDir() / ("rtp_" + std::to_string(++s_runs) + ".wav");
    std::vector<std::string> arguments = {"--stats", "--set", "Protocol=1", "--set",
                                          "UDP Port=" + std::to_string(testsupport::FreeUdpPortPair())};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.push_back("qvv://127.0.0.1:" + server.Delivery() + "/1/song");
    arguments.push_back(m_out.string());
    return RunProgram(Netplay(), arguments, 30000);
  }

  testsupport::RegistrySandbox m_registry;
  fs::path m_out;
  static inline int s_runs = 0;
};

// Songs at 32, 44.1 and 48 kHz: with "Performance Tradeoff" 0 the player plays every stream at
// the rate the server announces, the song file's own, as the local decode does.
struct StreamCase {
  const char* name;
  const char* song;
  uint32_t rate;
  size_t firstPacketFrames;  // sample frames of one codec frame (one packet)
  size_t channels;
  // 0: equal sample for sample. AC-3 fills bands without bits with dither from a generator that
  // starts with the decoding, so a decode that starts one frame later has other noise there:
  // the least ratio of signal to difference, in dB.
  double minSnrDb;
};

TEST_F(NetplayRtp, PlaysTheLocalDecodeFromTheSecondPacketOn) {
  for (const StreamCase& c : {StreamCase{"mp3", "mp3file/cbr_m1_44k_128.mp3", 44100, 1152, 2, 0},
                              StreamCase{"mp3_32", "mp3/m1_32k_mono_square_crc.mp3", 32000, 1152, 1, 0},
                              StreamCase{"mp3_48", "mp3/m1_48k_stereo_noise.mp3", 48000, 1152, 2, 0},
                              StreamCase{"ac3", "ac3/stereo_44k_192k.ac3", 44100, 1536, 2, 40},
                              StreamCase{"ac3_32", "ac3/stereo_32k_96k.ac3", 32000, 1536, 2, 40},
                              StreamCase{"ac3_48", "ac3/stereo_48k_448k.ac3", 48000, 1536, 2, 40}}) {
    SCOPED_TRACE(c.name);
    const Track track = MakeTrack(c.name, c.song);
    ASSERT_FALSE(track.local.empty());
    DeliveryServer server({"--track", track.file.string(), "--rtp-frames", "1", "--rtp-delay", "300"});
    ASSERT_NE(server.delivery, 0);
    RunResult run = Play(server, {"--set", "Performance Tradeoff=0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.lines, "finished"));
    EXPECT_EQ(WavSampleRate(m_out), c.rate);

    const std::vector<int16_t> streamed = WavSamples(m_out);
    const size_t skipped = c.firstPacketFrames * c.channels;
    ASSERT_GE(streamed.size() + skipped, track.local.size()) << "everything but the first packet";
    // The decoder's first two frames after the cut differ (no reservoir, no overlap before).
    const size_t settle = 2 * c.firstPacketFrames * c.channels;
    size_t differing = 0;
    double signal = 0, noise = 0;
    for (size_t i = settle; i + skipped < track.local.size(); ++i) {
      const double want = track.local[i + skipped], got = streamed[i];
      differing += got != want;
      signal += want * want;
      noise += (got - want) * (got - want);
    }
    if (c.minSnrDb == 0) {
      EXPECT_EQ(differing, 0u);
    } else {
      const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
      std::printf("%s over RTP against the local decode: %.1f dB\n", c.name, snr);
      EXPECT_GT(snr, c.minSnrDb);
    }
  }
}

TEST_F(NetplayRtp, LossReportsCongestionOnceAndPlayGoesOn) {
  // 132 frames of 417 or 418 bytes, one per packet, numbered 1 to 132.
  const Track track = MakeTrack("mp3_loss", "mp3file/cbr_m1_44k_128.mp3");
  DeliveryServer server({"--track", track.file.string(), "--rtp-frames", "1", "--rtp-delay", "300"});
  ASSERT_NE(server.delivery, 0);
  RunResult run = Play(server, {"--set", "Drop Frequency=5", "--set", "Drop Gap=1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "error -53"), 1);
  EXPECT_TRUE(Contains(run.lines, "finished"));

  // Packet 1 is on probation; of 2 to 132 the test drops 5, 10, ... 130 (26 packets): 105
  // arrive, and each drop shows as a gap of one when the next packet comes.
  ExpectStatsOfTheMp3Stream(run, 105, 26, 1);
}

// Between the packets of the stream, datagrams that are no RTP packet (cut short, version 1,
// padding that counts 0 bytes, 15 CSRC entries announced and none there, an extension of 0x4000
// words and none there), each numbered as the packet it comes before: every one is dropped whole,
// so every good packet plays, and the statistics are those of the good packets alone.
TEST_F(NetplayRtp, MalformedDatagramsBetweenThePacketsCostNoGoodPacket) {
  // 132 frames of 417 or 418 bytes, one per packet, numbered 1 to 132.
  const Track track = MakeTrack("mp3_malformed", "mp3file/cbr_m1_44k_128.mp3");
  ASSERT_FALSE(track.local.empty());
  DeliveryServer server({"--track", track.file.string(), "--rtp-frames", "1", "--rtp-delay", "300", "--rtp-malformed"});
  ASSERT_NE(server.delivery, 0);
  RunResult run = Play(server, {"--set", "Performance Tradeoff=0"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.lines, "finished"));
  EXPECT_FALSE(Contains(run.lines, "error -53"));

  const std::vector<int16_t> streamed = WavSamples(m_out);
  const size_t skipped = 1152 * 2;  // the first packet, on probation
  ASSERT_GE(streamed.size() + skipped, track.local.size()) << "every packet but the first";
  EXPECT_EQ(SamplesDifferingFromTheLocalDecode(streamed, track, skipped), 0u);

  // Packets 2 to 132 arrive; none is lost.
  ExpectStatsOfTheMp3Stream(run, 131, 0, 0);
}

}  // namespace
