#pragma once
// The simulated bus of TAVORO_ASPI=sim:SPEC[;SPEC...], SPEC = MODEL[@ADAPTER.TARGET]:IMAGE-DIR,
// and the lines of IMAGE-DIR/medium that this transport reads: "delay OPCODE MS|never" (OPCODE
// in hexadecimal) slows a command down or keeps it from ever ending.
#include <map>
#include <string>
#include <vector>

#include "platform/aspi/sim_drive_table.h"

namespace aspi {

inline constexpr int kNeverMs = -1;

struct SimDriveConfig {
  const SimDriveModel* model = nullptr;
  int adapter = 0;
  int target = 0;
  std::string imageDir;
  std::map<int, int> delayMs;  // by opcode; kNeverMs: the command never ends
};

// The drives of a spec list (the text after "sim:"). Entries that cannot be used are left out
// with a line in errors: an unknown model, a bad or taken position, a missing image folder.
std::vector<SimDriveConfig> ParseSimSpec(const std::string& specs, std::vector<std::string>* errors);

// Reads the delay lines of a medium file's text into the drive.
void ParseMediumText(const std::string& text, SimDriveConfig& drive, std::vector<std::string>* errors);

}  // namespace aspi
