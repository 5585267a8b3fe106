#pragma once
// Runs burnlist, cdrburn, mediaconv and trackgen (beside the test program) for the recording
// tests, and builds the files and registry values a recording starts from.
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "cdrdevice/cd_image_fixture.h"
#include "foundation/app_profile.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

namespace cdrtest {

struct ProgramRun {
  std::vector<std::string> lines;
  int exitCode = -1;
};

// The runtime folder of the programs run here (mode 0700, as the platform asks of one), so that
// the windows burnlist registers never land in a test's temporary folder.
inline const std::string& ProgramRuntimeFolder() {
  static testsupport::TempFolder folder;
  return folder.Path();
}

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) {
  std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + ProgramRuntimeFolder()};
  variables.insert(variables.end(), environment.begin(), environment.end());
  testsupport::ChildProcess child(program, arguments, variables);
  ProgramRun run;
  run.lines = child.ReadAllLines(300000);
  const int status = child.Wait();
  run.exitCode = testsupport::ExitCode(status);
  return run;
}

// burnlist on a simulated recorder of model whose disc image goes to imageDir; temporary
// files under tmpDir.
inline ProgramRun Burnlist(const std::string& model, const std::string& imageDir, const std::string& tmpDir,
                           const std::vector<std::string>& arguments) {
  return RunProgram("burnlist", arguments, {"TAVORO_ASPI=sim:" + model + ":" + imageDir, "TMPDIR=" + tmpDir});
}

// The private folder burnlist keeps its image in under tmpDir.
inline std::string ScratchFolder(const std::string& tmpDir) { return tmpDir + "/tavoro-" + std::to_string(getuid()); }

// The samples of a CD-image WAV file: its data chunk, whole sample frames.
inline std::string WavSamples(const std::string& path) {
  const std::string bytes = dravtest::ReadWhole(path);
  const size_t at = bytes.find("data", 12);
  if (at == std::string::npos || at + 8 > bytes.size()) return std::string();
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + 4);
  const size_t size = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  std::string data = bytes.substr(at + 8, size);
  data.resize(data.size() - data.size() % 4);
  return data;
}

// Data zero-padded to whole 2,352-byte blocks.
inline std::string PaddedBlocks(std::string data) {
  data.resize((data.size() + dravtest::kBlock - 1) / dravtest::kBlock * dravtest::kBlock, '\0');
  return data;
}

// Profile values of the recorder for the child processes (the sandbox's store).
inline void SetRecorderSetting(const char* entry, int value) {
  CAppProfile::Program().WriteProfileIntFlush("Settings", entry, value, true);
}
inline void SetRecorderText(const char* entry, const std::string& value) {
  CAppProfile::Program().WriteProfileStringFlush("Settings", entry, value.c_str(), true);
}
inline int RecorderSetting(const char* entry) { return CAppProfile::Program().GetProfileInt("Settings", entry, 0); }

// The lines of a program's output that start with prefix.
inline std::vector<std::string> LinesStartingWith(const ProgramRun& run, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const auto& line : run.lines)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// The lines of a simulated drive's command log that write or close: WRITE(10), SYNCHRONIZE
// CACHE, CLOSE TRACK/SESSION, RESERVE TRACK and SEND CUE SHEET.
inline std::vector<std::string> WritingCommands(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(dravtest::ReadWhole(log));
  for (std::string line; std::getline(in, line);) {
    const size_t cdb = line.find("cdb ");
    if (cdb == std::string::npos) continue;
    const std::string opcode = line.substr(cdb + 4, 2);
    if (opcode == "2a" || opcode == "35" || opcode == "5b" || opcode == "53" || opcode == "5d") lines.push_back(line.substr(cdb));
  }
  return lines;
}

// The PREVENT/ALLOW MEDIUM REMOVAL commands of a simulated drive's command log, in order: true
// for each that locked the tray, false for each that released it.
inline std::vector<bool> TrayLockCommands(const std::string& log) {
  std::vector<bool> locks;
  std::istringstream in(dravtest::ReadWhole(log));
  for (std::string line; std::getline(in, line);) {
    const size_t cdb = line.find("cdb 1e ");
    // The prevent bit is byte 4: the fifth two-digit field after "cdb ".
    if (cdb != std::string::npos && line.size() >= cdb + 4 + 3 * 4 + 2) locks.push_back(line.substr(cdb + 4 + 3 * 4, 2) != "00");
  }
  return locks;
}

}  // namespace cdrtest
