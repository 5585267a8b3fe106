// mediaconv from the command line: AAC (ADTS), MP3 and AC-3 files decoded at their own format
// against reference float decodes, CD images of every kind, and errors as an engine code with
// exit status 1.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/ended_process.h"
#include "support/file_bytes.h"

// Clang names its sanitizers through __has_feature rather than gcc's macros.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MEDIACONV_TEST_CLANG_SANITIZER 1
#endif
#endif
#ifndef MEDIACONV_TEST_CLANG_SANITIZER
#define MEDIACONV_TEST_CLANG_SANITIZER 0
#endif

namespace {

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
  run.status = testsupport::ExitCode(status);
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

// One compressed file decoded by mediaconv --native against its 32-bit float reference decode.
struct DecodeCase {
  const char* file;  // under tests/data, without extension; the reference is the same name .f32
  const char* extension;
  uint32_t rate;
  uint32_t channels;
  size_t shift;      // sample frames the reference has in front of ours: the decoder filters
                     // withhold their start-up delay, the AC-3 chain its first block
  double rmsBound;   // relative to full scale
  double maxBound;   // 0: not bounded (dithered AC-3 output differs sample by sample)
};

// At the file's own rate the converter only rounds to 16 bits, which alone gives
// 2^-16/sqrt(3) = 8.8e-6 RMS and half a step at most.
// AAC: the decoder filter withholds its first frame, the encoder's 1024 samples of priming;
// measured 8.7e-6 to 8.9e-6 RMS, 1.53e-5 max.
constexpr size_t kAacDelay = 1024;
constexpr double kAacRms = 1.2e-5;
// MP3: the full-accuracy bounds of ISO/IEC 11172-4 with the truncation of the output stage.
constexpr size_t kMp3Delay = 1633;
constexpr double kMp3Rms = 2.0e-5;
constexpr double kMp3Max = 1.0 / 16384;
// AC-3: dither makes bit-exact output impossible; the bound is 6e-5 or 1.1 times the spread of
// the reference decoder against itself with other dither (dither_floor.txt), whichever is larger.
constexpr size_t kAc3Delay = 256;
constexpr double kAc3Rms = 6e-5;

class MediaconvNative : public testing::TestWithParam<DecodeCase> {};

double Ac3DitherFloor(const std::string& name) {
  std::ifstream in(Data("ac3/dither_floor.txt"));
  std::string fixture;
  double rms = 0, max = 0;
  while (in >> fixture >> rms >> max)
    if ("ac3/" + fixture == name) return rms;
  return 0;
}

TEST_P(MediaconvNative, DecodeMatchesTheReference) {
  const DecodeCase& c = GetParam();
  Folder folder(std::filesystem::path(c.file).filename().string());
  const std::string out = folder.File("out.wav");
  const ToolRun run = Mediaconv("--native " + Data(std::string(c.file) + c.extension) + " " + out);
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<uint8_t> wav = testsupport::ReadFileBytes(out);
  ASSERT_GE(wav.size(), 46u);
  EXPECT_EQ(wav[22] | (wav[23] << 8), static_cast<int>(c.channels));
  EXPECT_EQ(Le32(wav, 24), c.rate);
  EXPECT_EQ(wav[34], 16);
  const uint32_t dataLength = Le32(wav, 42);
  ASSERT_EQ(wav.size(), 46u + dataLength);
  std::vector<int16_t> decoded(dataLength / 2);
  std::memcpy(decoded.data(), wav.data() + 46, decoded.size() * 2);

  const std::vector<uint8_t> raw = testsupport::ReadFileBytes(Data(std::string(c.file) + ".f32"));
  std::vector<float> reference(raw.size() / 4);
  std::memcpy(reference.data(), raw.data(), reference.size() * 4);
  const size_t shift = c.shift * c.channels;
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
  double rmsBound = c.rmsBound;
  if (std::string(c.extension) == ".ac3") rmsBound = std::fmax(rmsBound, 1.1 * Ac3DitherFloor(c.file));
  std::printf("%-30s rms %.2e max %.2e (bounds %.2e, %.2e)\n", c.file, rms, maxError, rmsBound, c.maxBound);
  EXPECT_LT(rms, rmsBound);
  if (c.maxBound > 0) {
    EXPECT_LT(maxError, c.maxBound);
  }
}

const DecodeCase kDecodeCases[] = {
    {"aac/sine_mono_8000", ".aac", 8000, 1, kAacDelay, kAacRms, 1.0 / 32768},
    {"aac/sweep_stereo_11025", ".aac", 11025, 2, kAacDelay, kAacRms, 1.0 / 32768},
    {"aac/pluck_mono_22050", ".aac", 22050, 1, kAacDelay, kAacRms, 1.0 / 32768},
    {"aac/noise_stereo_32000", ".aac", 32000, 2, kAacDelay, kAacRms, 1.0 / 32768},
    {"aac/sweep_stereo_44100", ".aac", 44100, 2, kAacDelay, kAacRms, 1.0 / 32768},
    {"aac/clicks_mono_48000", ".aac", 48000, 1, kAacDelay, kAacRms, 1.0 / 32768},
    {"mp3/m1_32k_mono_square_crc", ".mp3", 32000, 1, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m1_44k_dual_sine", ".mp3", 44100, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m1_44k_joint_silence", ".mp3", 44100, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m1_44k_joint_sweep", ".mp3", 44100, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m1_44k_joint_vbr_square", ".mp3", 44100, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m1_48k_stereo_noise", ".mp3", 48000, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m25_11k_joint_sweep", ".mp3", 11025, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m25_12k_stereo_noise_crc", ".mp3", 12000, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m25_8k_mono_square", ".mp3", 8000, 1, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m2_16k_mono_sine_crc", ".mp3", 16000, 1, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m2_22k_joint_sweep", ".mp3", 22050, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"mp3/m2_24k_stereo_noise_vbr", ".mp3", 24000, 2, kMp3Delay, kMp3Rms, kMp3Max},
    {"ac3/stereo_48k_448k", ".ac3", 48000, 2, kAc3Delay, kAc3Rms, 0},
    {"ac3/stereo_lfe_48k_192k", ".ac3", 48000, 2, kAc3Delay, kAc3Rms, 0},
    {"ac3/stereo_32k_96k", ".ac3", 32000, 2, kAc3Delay, kAc3Rms, 0},
    {"ac3/stereo_44k_192k", ".ac3", 44100, 2, kAc3Delay, kAc3Rms, 0},
    {"ac3/mono_32k_192k", ".ac3", 32000, 1, kAc3Delay, kAc3Rms, 0},
    {"ac3/mono_48k_64k", ".ac3", 48000, 1, kAc3Delay, kAc3Rms, 0},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, MediaconvNative, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           std::string name = info.param.file;
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });

TEST(Mediaconv, CompressedInputWithoutNativeBecomesACdImage) {
  struct Case {
    const char* file;
    uint8_t channels;  // ADTS keeps the stream's channels; MP3 and AC-3 are mixed to stereo
  } cases[] = {{"mp3/m25_8k_mono_square.mp3", 2},
               {"mp3file/cbr_m1_48k_info_id3v2.mp3", 2},
               {"ac3/multi_51_32k.ac3", 2},
               {"ac3/mono_48k_64k.ac3", 2}};
  for (const Case& c : cases) {
    Folder folder("cd_image");
    const std::string out = folder.File("out.wav");
    const ToolRun run = Mediaconv(Data(c.file) + " " + out);
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.output;
    const std::vector<uint8_t> wav = testsupport::ReadFileBytes(out);
    ASSERT_GE(wav.size(), 46u);
    EXPECT_EQ(Le32(wav, 24), 44100u) << c.file;
    EXPECT_EQ(wav[22], c.channels) << c.file;
    EXPECT_EQ(wav[34], 16) << c.file;
    EXPECT_GT(Le32(wav, 42), 44100u / 10 * 4) << c.file << " holds at least a tenth of a second";
  }
}

TEST(Mediaconv, AdtsWithoutNativeIsResampledToCdRate) {
  Folder folder("adts_cd");
  const std::string out = folder.File("out.wav");
  const ToolRun run = Mediaconv(Data("aac/sine_stereo_24000.aac") + " " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<uint8_t> wav = testsupport::ReadFileBytes(out);
  ASSERT_GE(wav.size(), 46u);
  EXPECT_EQ(Le32(wav, 24), 44100u);
  EXPECT_EQ(wav[22], 2);
}

TEST(Mediaconv, WavBecomesACdImageOrACopy) {
  Folder folder("wav");
  const std::string input = Data("wav/sine_s16_mono_11025.wav");
  ASSERT_EQ(Mediaconv(input + " " + folder.File("cd.wav")).status, 0);
  const std::vector<uint8_t> cd = testsupport::ReadFileBytes(folder.File("cd.wav"));
  ASSERT_GE(cd.size(), 46u);
  EXPECT_EQ(Le32(cd, 24), 44100u);
  EXPECT_EQ(cd[22], 2);
  ASSERT_EQ(Mediaconv("--native " + input + " " + folder.File("copy.wav")).status, 0);
  const std::vector<uint8_t> copy = testsupport::ReadFileBytes(folder.File("copy.wav"));
  const std::vector<uint8_t> original = testsupport::ReadFileBytes(input);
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
    EXPECT_EQ(testsupport::ReadFileBytes(folder.File("e.wav")).size(), 46u) << mode;
  }

  // 8-bit samples come out as 16-bit ones at the file's own rate.
  const std::string eightBit = Data("wav/sine_u8_mono_8000.wav");
  ASSERT_EQ(Mediaconv("--native " + eightBit + " " + folder.File("wide.wav")).status, 0);
  const std::vector<uint8_t> wide = testsupport::ReadFileBytes(folder.File("wide.wav"));
  const std::vector<uint8_t> narrow = testsupport::ReadFileBytes(eightBit);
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
  std::ofstream(folder.File("bad.mp3"), std::ios::binary) << "ID3 and then nothing that looks like a frame";
  std::ofstream(folder.File("bad.ac3"), std::ios::binary) << "no sync word here";
  struct Case {
    std::string arguments;
    std::string code;
  };
  const Case cases[] = {
      {folder.File("bad.wav") + " " + folder.File("o1.wav"), "error -7"},
      {folder.File("missing.wav") + " " + folder.File("o2.wav"), "error -6"},
      {folder.File("bad.aac") + " " + folder.File("o3.wav"), "error -7"},
      {folder.File("song.ogg") + " " + folder.File("o4.wav"), "error -17"},
      {folder.File("bad.mp3") + " " + folder.File("o5.wav"), "error -7"},
      {folder.File("bad.mp3") + " " + folder.File("o5.wav"), "no MPEG audio frame header found"},
      {folder.File("bad.ac3") + " " + folder.File("o6.wav"), "error -7"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Mediaconv(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_NE(run.output.find(c.code), std::string::npos) << run.output;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File("o1.wav")));
  EXPECT_EQ(Mediaconv("only-one-argument").status, 2);
}

// A conversion takes the output's name only once it is whole: a run that fails leaves whatever
// was there (a file, a link and its file, a folder) as it was, a finished one replaces a file and
// keeps its permissions (through a link, the file the link names), and an output that is the
// input itself is refused before it is touched. Nothing is left beside them.
TEST(Mediaconv, AFailedRunLeavesTheOutputsNameAsItWas) {
  Folder folder("kept");
  const std::string good = Data("wav/sine_s16_mono_11025.wav");
  std::ofstream(folder.File("bad.wav"), std::ios::binary) << "RIFF\x04\0\0\0WAVE";
  std::filesystem::copy_file(good, folder.File("same.wav"));
  std::ofstream(folder.File("old.wav"), std::ios::binary) << "the old output";
  std::ofstream(folder.File("target.wav"), std::ios::binary) << "what the link names";
  std::filesystem::create_symlink(folder.File("target.wav"), folder.File("link.wav"));
  std::filesystem::create_directory(folder.File("folder.wav"));
  auto bytes = [](const std::string& path) { return testsupport::ReadFileBytes(path); };
  const std::vector<uint8_t> sameBefore = bytes(folder.File("same.wav"));

  struct Case {
    std::string input, output;
    const char* said;
  };
  const Case cases[] = {
      {folder.File("bad.wav"), folder.File("old.wav"), "error -7"},
      {folder.File("bad.wav"), folder.File("link.wav"), "error -7"},
      {good, folder.File("folder.wav"), "error -6"},
      {folder.File("same.wav"), folder.File("same.wav"), "the output is the input file"},
      {"--native " + folder.File("same.wav"), folder.File("same.wav"), "the output is the input file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " " + c.output);
    const ToolRun run = Mediaconv(c.input + " " + c.output);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
  EXPECT_EQ(bytes(folder.File("old.wav")), std::vector<uint8_t>(std::string_view("the old output").begin(), std::string_view("the old output").end()));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.wav")));
  EXPECT_EQ(std::filesystem::file_size(folder.File("target.wav")), std::string_view("what the link names").size());
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("folder.wav")));
  EXPECT_EQ(bytes(folder.File("same.wav")), sameBefore);

  ASSERT_EQ(chmod(folder.File("old.wav").c_str(), 0640), 0);
  const ToolRun run = Mediaconv("--native " + good + " " + folder.File("old.wav"));
  ASSERT_EQ(run.status, 0) << run.output;
  // A 16-bit WAV's own samples, copied: the file ends as the input does.
  const std::vector<uint8_t> written = bytes(folder.File("old.wav")), input = bytes(good);
  ASSERT_GT(written.size(), 1000u);
  EXPECT_TRUE(std::equal(written.end() - 1000, written.end(), input.end() - 1000));
  EXPECT_EQ(std::filesystem::status(folder.File("old.wav")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);

  ASSERT_EQ(Mediaconv("--native " + good + " " + folder.File("link.wav")).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.wav")));
  EXPECT_EQ(bytes(folder.File("target.wav")), written);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File(""))) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.wav", "folder.wav", "link.wav", "old.wav", "same.wav", "target.wav"}));
}

// A new output is made as the user's new files are: its permissions are what the umask leaves;
// a name as long as the file system takes, or with letters a download's title may not have, is
// written, given as it is in the current folder; and what a killed run left beside the output
// is taken away by the next.
TEST(Mediaconv, ANewOutputIsMadeAsTheUsersNewFilesAre) {
  Folder folder("new_output");
  const std::string good = Data("wav/sine_s16_mono_11025.wav");
  const std::string longName = std::string(240, 'n') + ".wav";
  const std::string ended = std::to_string(testsupport::EndedProcess());
  const std::string leftover = "left.wav.tavoro-tmp-" + ended + "-aB3xY9";
  std::ofstream(folder.File(leftover)) << "a killed run's part";
  const struct {
    const char* umask;
    std::string name;
    std::filesystem::perms mode;
  } cases[] = {
      {"077", "private.wav", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write},
      {"002", "shared.wav", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                std::filesystem::perms::group_read | std::filesystem::perms::group_write |
                                std::filesystem::perms::others_read},
      {"022", longName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                            std::filesystem::perms::group_read | std::filesystem::perms::others_read},
      {"022", "left.wav", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                              std::filesystem::perms::group_read | std::filesystem::perms::others_read},
      {"022", "Track: 1?.wav", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_read | std::filesystem::perms::others_read},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    // Run in the folder under the case's umask, as a user's shell with that setting runs it.
    const std::string command = "cd '" + folder.File("") + "' && umask " + c.umask + " && " + MEDIACONV_PATH + " " + good + " '" + c.name + "'";
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ASSERT_EQ(testsupport::ExitCode(pclose(pipe)), 0) << output;
    EXPECT_EQ(std::filesystem::status(folder.File(c.name)).permissions() & std::filesystem::perms::all, c.mode);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.File(leftover)));
}

// Streams of kinds the decoders do not play are refused with exit status 1 and say why; no
// output file is left behind.
TEST(Mediaconv, StreamsOfKindsNotDecodedAreRefusedByName) {
  Folder folder("refused");
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"mp3/l3_m1_48k_free_format.mp3", "free-format MP3 is not supported"},
      {"ac3/eac3_stereo_48k.ac3", "E-AC-3 is not supported"},
      {"ac3/stereo_48k_swapped.ac3", "byte-swapped AC-3"},
      {"aac/pns_stereo_44100.aac", "error -68"},
      {"aac/pns_stereo_44100.aac", "AAC noise substitution (codebook 13) is not supported"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"--native ", ""}) {
      const std::string out = folder.File("out.wav");
      const ToolRun run = Mediaconv(mode + Data(c.file) + " " + out);
      EXPECT_EQ(run.status, 1) << c.file << " " << mode << run.output;
      EXPECT_NE(run.output.find(c.message), std::string::npos) << c.file << " " << mode << run.output;
      EXPECT_FALSE(std::filesystem::exists(out)) << c.file;
    }
  }
}

// An MP3 stream whose sample rate changes plays up to the change, and says why it ends there.
TEST(Mediaconv, StreamThatChangesItsRateEndsThereWithAWarning) {
  Folder folder("rate");
  const std::string out = folder.File("out.wav");
  const ToolRun run = Mediaconv("--native " + Data("mp3/l3_m1_rate_change.mp3") + " " + out);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("warning: the MP3 stream changes its sample rate"), std::string::npos) << run.output;
  const std::vector<uint8_t> wav = testsupport::ReadFileBytes(out);
  ASSERT_GE(wav.size(), 46u);
  EXPECT_EQ(Le32(wav, 24), 48000u);
  // Ten frames of 1152 stereo samples less the 1633 the decoder withholds.
  EXPECT_EQ(Le32(wav, 42), (10u * 1152 - 1633) * 4);
}

// A leading ID3v2 tag is passed over and a cut last frame is left out: the frames before it
// play, and the cut is named.
TEST(Mediaconv, CutAdtsFilePlaysWhatItHas) {
  Folder folder("cut");
  const std::string out = folder.File("out.wav");
  const ToolRun run = Mediaconv("--native " + Data("aac/id3_cut_mono_16000.aac") + " " + out);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("warning: ADTS frame 12"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cut short"), std::string::npos) << run.output;
  const std::vector<uint8_t> wav = testsupport::ReadFileBytes(out);
  ASSERT_GE(wav.size(), 46u);
  // Twelve frames of 1024 samples less the first, which the decoder withholds, 16-bit mono.
  EXPECT_EQ(Le32(wav, 42), (12u * 1024 - 1024) * 2);
}

// A 44-byte-header WAV file: PCM fields as given, `dataBytes` bytes of a ramp as its samples.
std::vector<uint8_t> WavFile(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes) {
  std::vector<uint8_t> f;
  auto put = [&f](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  f.insert(f.end(), {'R', 'I', 'F', 'F'});
  put(static_cast<uint32_t>(36 + dataBytes), 4);
  f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(tag, 2);
  put(channels, 2);
  put(rate, 4);
  put(static_cast<uint32_t>(uint64_t{rate} * channels * bits / 8), 4);
  put(static_cast<uint16_t>(channels * bits / 8), 2);
  put(bits, 2);
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  put(static_cast<uint32_t>(dataBytes), 4);
  for (size_t i = 0; i < dataBytes; ++i) f.push_back(static_cast<uint8_t>(i * 7));
  return f;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// WAV headers the player cannot play as PCM are refused with -7 and a reason, never by a
// signal (32768 channels of 16 bits made the frame size wrap to 0 and the reader divide by it).
TEST(Mediaconv, UnplayableWavFormatsAreRefusedWithTheirReason) {
  Folder folder("wav_refused");
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  const Case cases[] = {
      {"channels.wav", WavFile(1, 32768, 44100, 16, 65536), "32768 channels"},
      {"mulaw.wav", WavFile(7, 1, 8000, 8, 65536), "format tag 7"},
      {"adpcm.wav", WavFile(2, 2, 22050, 16, 4096), "format tag 2"},
      {"onehertz.wav", WavFile(1, 2, 1, 16, 65536), "sample rate 1 Hz"},
      {"fast.wav", WavFile(1, 2, 384000, 16, 65536), "sample rate 384000 Hz"},
  };
  for (const Case& c : cases) {
    WriteBytes(folder.File(c.name), c.file);
    for (const char* mode : {"", "--native "}) {
      const ToolRun run = Mediaconv(mode + folder.File(c.name) + " " + folder.File("out.wav"));
      EXPECT_EQ(run.status, 1) << c.name << " " << mode << run.output;
      EXPECT_NE(run.output.find("error -7"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
      EXPECT_FALSE(std::filesystem::exists(folder.File("out.wav")));
    }
  }
}

// The lowest rate played, raised to CD audio, multiplies the input by 176: converted in
// bounded pieces, the process stays far below 64 MB beyond its input (a safety bound).
TEST(Mediaconv, SlowWavBecomesACdImageWithoutGrowingBuffers) {
  Folder folder("wav_slow");
  const std::vector<uint8_t> file = WavFile(1, 1, 1000, 8, 400000);
  WriteBytes(folder.File("slow.wav"), file);
  const std::string output = folder.File("cd.wav");
  const std::string input = folder.File("slow.wav");
  // Made before the fork: the child only calls exec.
  const std::string program = MEDIACONV_PATH;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(program.c_str(), program.c_str(), input.c_str(), output.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const long peakKb = usage.ru_maxrss;
  std::printf("mediaconv peak resident size %ld KB for a %zu-byte input\n", peakKb, file.size());
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !MEDIACONV_TEST_CLANG_SANITIZER
  // Sanitizers keep shadow memory and freed blocks of their own; there the WAV fuzz target's
  // malloc limit keeps the bound instead.
  EXPECT_LT(peakKb * 1024, static_cast<long>(file.size()) + (64L << 20));
#endif
  // 400 s of 1000 Hz mono 8-bit is 400 s of CD audio.
  const std::vector<uint8_t> cd = testsupport::ReadFileBytes(output);
  EXPECT_NEAR(static_cast<double>(cd.size() - 46), 400.0 * 176400, 176400.0);
}

}  // namespace
