// Names the tools cannot hold: a file whose name is Latin-1 bytes, as from an old archive or a FAT
// stick, beside the file of the same letters in UTF-8. Read as Windows-1252, the Latin-1 bytes
// spell the other file's name. Every tool refuses the name with a message and never reads, adds,
// records or overwrites the other file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

class UnheldNames : public ::testing::Test {
 protected:
  void SetUp() override {
    m_latin1 = m_folder.Path() + "Caf\xe9.wav";
    m_twin = m_folder.Path() + "Caf\xc3\xa9.wav";
    const std::string data = std::string(TAVORO_TEST_DATA) + "/wav/";
    std::filesystem::copy_file(data + "sine_s16_mono_11025.wav", m_latin1);
    std::filesystem::copy_file(data + "sine_s16_stereo_44100.wav", m_twin);
    m_twinBytes = testsupport::ReadFileBytes(m_twin);
  }

  struct Run {
    std::vector<std::string> lines;
    int status = -1;
  };
  Run Tool(const std::string& program, const std::vector<std::string>& arguments) {
    testsupport::ChildProcess child(tavoro_sibling_program(program.c_str()), arguments,
                                    {"TAVORO_REGISTRY_DIR=" + m_folder.Path() + "registry", "TAVORO_ASPI=none"});
    Run run;
    run.lines = child.ReadAllLines(30000);
    run.status = testsupport::ExitCode(child.Wait());
    return run;
  }

  testsupport::TempFolder m_folder;
  std::string m_latin1, m_twin;
  std::vector<uint8_t> m_twinBytes;
};

TEST_F(UnheldNames, EveryToolRefusesTheNameAndLeavesTheOtherFileAlone) {
  const std::string songs = m_folder.Path() + "SongList";
  const std::string written = m_folder.Path() + "out.wav";
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      {"mediaconv", {m_latin1, written}, 1, {}},
      {"mediaconv", {std::string(TAVORO_TEST_DATA) + "/wav/sweep_s16_mono_48000.wav", m_latin1}, 1, {}},
      {"trackinfo", {m_latin1}, 0, {"{\"path\":\"" + m_folder.Path() + "Caf\xc3\xa9.wav\",\"kind\":null,\"result\":1}"}},
      {"catalogue", {songs, "add", m_latin1}, 0, {"refused\t" + m_latin1}},
      {"catalogue", {songs, "add-list", m_latin1}, 0, {"refused\t" + m_latin1}},
      {"catalogue", {songs, "list"}, 0, {}},
      {"burnlist", {m_latin1}, 1, {}},
  };
  for (const auto& tool : cases) {
    SCOPED_TRACE(std::string(tool.program) + " " + tool.arguments.back());
    const Run run = Tool(tool.program, tool.arguments);
    EXPECT_EQ(run.status, tool.status);
    EXPECT_EQ(run.lines, tool.lines);
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_EQ(testsupport::ReadFileBytes(m_twin), m_twinBytes);
  }
}

}  // namespace
