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
#include <cmath>
#include <cstring>
#include <fstream>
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
  auto stats = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) { return line.rfind("stats ", 0) == 0; });
  ASSERT_NE(stats, run.lines.end());
  std::istringstream values(*stats);
  std::string word;
  uint32_t v[10] = {};
  values >> word;
  for (uint32_t& value : v) values >> value;
  EXPECT_EQ(word, "stats");
  EXPECT_EQ(v[0], 105u);
  EXPECT_GE(v[1], 105u * 417);
  EXPECT_LE(v[1], 105u * 418);
  EXPECT_EQ(v[2], 26u);
  EXPECT_EQ(v[3], 1u);
  EXPECT_EQ(v[4], 0u);
  EXPECT_EQ(v[5], 1152u) << "the first timestamp, of packet 2";
  EXPECT_EQ(v[6], 131u * 1152);
  EXPECT_EQ(v[7], 2u);
  EXPECT_EQ(v[8], 132u);
}

}  // namespace
