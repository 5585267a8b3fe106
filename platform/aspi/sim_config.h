#pragma once
// The simulated bus of TAVORO_ASPI=sim:SPEC[;SPEC...], SPEC = MODEL[@ADAPTER.TARGET]:IMAGE-DIR,
// and the lines of IMAGE-DIR/medium (OPCODE in hexadecimal):
//   "disc cdr|cdr80|mini|cdrw|xa|none" the medium in the drive (default cdr); cdr80 holds 80
//                                     minutes, mini is an 80 mm disc of 24 minutes
//   "time-scale X"                    the drive's buffer drains at speed x 176,400 B/s x X;
//                                     0 (the default) means no waits
//   "fail OPCODE [after N] K/ASC/ASCQ" that command fails with that sense once N have passed
//   "delay OPCODE MS|never"           slows a command down or keeps it from ever ending
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/aspi/sim_drive_table.h"

namespace aspi {

inline constexpr int kNeverMs = -1;

enum class SimDiscKind { Cdr, Cdr80, Mini, Cdrw, Xa, None };

struct SimFault {
  int opcode = 0;
  int after = 0;  // commands of the opcode that pass first
  uint8_t key = 0, asc = 0, ascq = 0;
};

struct SimDriveConfig {
  const SimDriveModel* model = nullptr;
  int adapter = 0;
  int target = 0;
  std::string imageDir;
  std::map<int, int> delayMs;  // by opcode; kNeverMs: the command never ends
  SimDiscKind disc = SimDiscKind::Cdr;
  double timeScale = 0;
  std::vector<SimFault> faults;
};

// The drives of a spec list (the text after "sim:"). Entries that cannot be used are left out
// with a line in errors: an unknown model, a bad or taken position, a missing image folder.
std::vector<SimDriveConfig> ParseSimSpec(const std::string& specs, std::vector<std::string>* errors);

// Reads the lines of a medium file's text into the drive; malformed lines are reported.
void ParseMediumText(const std::string& text, SimDriveConfig& drive, std::vector<std::string>* errors);

}  // namespace aspi
