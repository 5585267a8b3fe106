// mediaconv from the command line: ADTS files decoded at their own format against ffmpeg's
// float decodes, WAV files to CD images, and errors as an engine code with exit status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Data(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/" + name; }

struct ToolRun {
  int status;
  std::string output;  // stdout and stderr
};

ToolRun Mediaconv(const std::string& arguments) {
  const std::string command = std::string(MEDIACONV_PATH) + " " + arguments + " 2>&1";
  ToolRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class Folder {
 public:
  explicit Folder(const std::string& name)
      : m_path(std::filesystem::temp_directory_path() / ("tavoro_mediaconv_" + name + "_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_path);
  }
  ~Folder() { std::filesystem::remove_all(m_path); }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

struct AacCase {
  const char* name;
  uint32_t rate;
  uint32_t channels;
};

// The decoder filter withholds 2112 sample frames of start-up delay that ffmpeg's decode keeps.
constexpr size_t kDelayFrames = 2112;
// Relative to full scale. At the file's own rate the converter only rounds to 16 bits, which
// alone gives 2^-16/sqrt(3) = 8.8e-6 RMS and half a step at most (measured: 8.7e-6 to 8.9e-6
// RMS, 1.53e-5 max); the bounds leave room for the decoder's own small differences.
constexpr double kRmsBound = 1.2e-5;
constexpr double kMaxBound = 1.0 / 32768;

class MediaconvAdts : public testing::TestWithParam<AacCase> {};

TEST_P(MediaconvAdts, NativeDecodeMatchesTheReference) {
  const AacCase& c = GetParam();
  Folder folder(c.name);
  const std::string out = folder.File("out.wav");
  const ToolRun run = Mediaconv("--native " + Data(std::string("aac/") + c.name + ".aac") + " " + out);
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<uint8_t> wav = ReadAll(out);
  ASSERT_GE(wav.size(), 46u);
  EXPECT_EQ(wav[22] | (wav[23] << 8), static_cast<int>(c.channels));
  EXPECT_EQ(Le32(wav, 24), c.rate);
  EXPECT_EQ(wav[34], 16);
  const uint32_t dataLength = Le32(wav, 42);
  ASSERT_EQ(wav.size(), 46u + dataLength);
  std::vector<int16_t> decoded(dataLength / 2);
  std::memcpy(decoded.data(), wav.data() + 46, decoded.size() * 2);

  const std::vector<uint8_t> raw = ReadAll(Data(std::string("aac/") + c.name + ".f32"));
  std::vector<float> reference(raw.size() / 4);
  std::memcpy(reference.data(), raw.data(), reference.size() * 4);
  const size_t shift = kDelayFrames * c.channels;
  ASSERT_GT(reference.size(), shift);
  // Every reference sample after the delay is there (the last frame is padded, not cut).
  ASSERT_GE(decoded.size() + shift, reference.size());

  double sumSquares = 0.0, maxError = 0.0;
  const size_t count = reference.size() - shift;
  for (size_t i = 0; i < count; ++i) {
    const double expected = std::fmax(-1.0, std::fmin(32767.0 / 32768, reference[i + shift]));
    const double error = decoded[i] / 32768.0 - expected;
    sumSquares += error * error;
    maxError = std::fmax(maxError, std::fabs(error));
  }
  const double rms = std::sqrt(sumSquares / static_cast<double>(count));
  std::printf("%-22s rms %.2e max %.2e (bounds %.1e, %.1e)\n", c.name, rms, maxError, kRmsBound, kMaxBound);
  EXPECT_LT(rms, kRmsBound);
  EXPECT_LT(maxError, kMaxBound);
}

const AacCase kAacCases[] = {
    {"sine_mono_8000", 8000, 1},
    {"sweep_stereo_11025", 11025, 2},
    {"pluck_mono_22050", 22050, 1},
    {"noise_stereo_32000", 32000, 2},
    {"sweep_stereo_44100", 44100, 2},
    {"clicks_mono_48000", 48000, 1},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, MediaconvAdts, testing::ValuesIn(kAacCases),
                         [](const testing::TestParamInfo<AacCase>& info) { return std::string(info.param.name); });

TEST(Mediaconv, AdtsWithoutNativeIsResampledToCdRate) {
  Folder folder("adts_cd");
  const std::string out = folder.File("out.wav");
  const ToolRun run = Mediaconv(Data("aac/sine_stereo_24000.aac") + " " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> wav = ReadAll(out);
  ASSERT_GE(wav.size(), 46u);
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(wav[22], 2);
}

TEST(Mediaconv, WavBecomesACdImageOrACopy) {
  Folder folder("wav");
  const std::string input = Data("wav/sine_s16_mono_11025.wav");
  ASSERT_EQ(Mediaconv(input + " " + folder.File("cd.wav")).status, 0);
  const std::vector<uint8_t> cd = ReadAll(folder.File("cd.wav"));
  ASSERT_GE(cd.size(), 46u);
  EXPECT_EQ(Le32(cd, 24), 44100u);
  EXPECT_EQ(cd[22], 2);
  ASSERT_EQ(Mediaconv("--native " + input + " " + folder.File("copy.wav")).status, 0);
  const std::vector<uint8_t> copy = ReadAll(folder.File("copy.wav"));
  const std::vector<uint8_t> original = ReadAll(input);
  ASSERT_GE(copy.size(), 46u);
  EXPECT_EQ(std::vector<uint8_t>(copy.begin() + 46, copy.end()), std::vector<uint8_t>(original.begin() + 44, original.end()));

  // A file without samples gives a file without samples.
  const std::string empty = folder.File("empty.wav");
  {
    std::ofstream out(empty, std::ios::binary);
    const char header[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0";
    out.write(header, sizeof header - 1);
  }
  for (const char* mode : {"", "--native "}) {
    ASSERT_EQ(Mediaconv(std::string(mode) + empty + " " + folder.File("e.wav")).status, 0) << mode;
    EXPECT_EQ(ReadAll(folder.File("e.wav")).size(), 46u) << mode;
  }

  // 8-bit samples come out as 16-bit ones at the file's own rate.
  const std::string eightBit = Data("wav/sine_u8_mono_8000.wav");
  ASSERT_EQ(Mediaconv("--native " + eightBit + " " + folder.File("wide.wav")).status, 0);
  const std::vector<uint8_t> wide = ReadAll(folder.File("wide.wav"));
  const std::vector<uint8_t> narrow = ReadAll(eightBit);
  ASSERT_GE(wide.size(), 46u);
  EXPECT_EQ(wide[34], 16);
  EXPECT_EQ(Le32(wide, 24), 8000u);
  ASSERT_EQ(wide.size() - 46, 2 * (narrow.size() - 44));
  for (size_t i = 44; i < narrow.size(); ++i) {
    const int16_t sample = static_cast<int16_t>(wide[46 + 2 * (i - 44)] | (wide[47 + 2 * (i - 44)] << 8));
    ASSERT_EQ(sample, (narrow[i] - 128) * 256) << i;
  }
}

TEST(Mediaconv, ErrorsNameTheEngineCodeAndExitWithOne) {
  Folder folder("errors");
  std::ofstream(folder.File("bad.wav"), std::ios::binary) << "RIFF\x04\0\0\0WAVE";
  std::ofstream(folder.File("bad.aac"), std::ios::binary) << "not an ADTS stream";
  struct Case {
    std::string arguments;
    std::string code;
  };
  const Case cases[] = {
      {folder.File("bad.wav") + " " + folder.File("o1.wav"), "error -7"},
      {folder.File("missing.wav") + " " + folder.File("o2.wav"), "error -6"},
      {folder.File("bad.aac") + " " + folder.File("o3.wav"), "error -7"},
      {folder.File("song.ogg") + " " + folder.File("o4.wav"), "error -17"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Mediaconv(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_NE(run.output.find(c.code), std::string::npos) << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("o1.wav")));
  EXPECT_EQ(Mediaconv("only-one-argument").status, 2);
}

}  // namespace
