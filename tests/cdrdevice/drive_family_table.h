#pragma once
// One simulated drive of each family, with what the tests expect of its discs and its faults.
#include <cstdint>

namespace dravtest {

struct Family {
  const char* model;
  uint32_t pregap;         // the pause each track but the first begins with
  int speed;               // the drive's speed factor, which the tracks are written at
  const char* flags;       // getDiscInfo's flag word of the closed disc
  const char* fixation;    // the opcode and pass count that refuses the fixation of a one-track disc
  int underrunCode;        // the device code of a chunk refused after the buffer ran dry
};

inline constexpr Family kFamilies[] = {
    {"PhilipsCDD2600", 150, 2, "0xB2", "E9", 1},
    {"Creative4210", 150, 2, "0xA3", "E3", 7},
    {"HP7100", 0, 2, "0xA2", "5B after 1", 7},
    {"HP8100", 150, 4, "0xA2", "5B after 1", 7},
    {"YamahaCRW4260", 150, 4, "0x80", "5B after 1", 7},
    {"YamahaCRW4416E", 150, 4, "0x80", "5B after 1", 7},
    {"PlextorPX-W8220T", 150, 8, "0x80", "5B after 1", 7},
};

}  // namespace dravtest
