#pragma once
// Mark blocks and marked track files for the tests, signed with the project's Sealtone test keys.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/trackgen/sealtone_writer.h"

namespace sealtonetest {

inline trackgen::SealtoneSigner Signer() { return trackgen::TestSealtoneSigner(SEALTONE_KEYS_DIR); }

// A mark from trackgen's item syntax over the given audio ranges; fails the test when it cannot.
inline std::vector<uint8_t> Mark(const std::string& items, const std::vector<trackgen::SealtoneAudio>& audio = {}) {
  trackgen::SealtoneMarkSpec spec;
  std::string error;
  std::vector<uint8_t> block;
  EXPECT_TRUE(trackgen::ParseSealtoneMarkSpec(items, spec, error)) << error;
  EXPECT_TRUE(trackgen::BuildSealtoneMark(spec, audio, Signer(), block, error)) << error;
  return block;
}

inline std::vector<uint8_t> Chain() {
  std::vector<uint8_t> chain;
  std::string error;
  EXPECT_TRUE(trackgen::BuildSealtoneChain(Signer(), chain, error)) << error;
  return chain;
}

inline void PutBe16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace sealtonetest
