// Fuzzes the simulated recorder's readers: the cue sheet of a disc image (whose track files'
// sizes come from the input too) and the medium file. A cue sheet that reads back is written
// and read again: the second writing must equal the first.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/aspi/sim_config.h"
#include "platform/aspi/sim_cue.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

uint32_t BlocksFromInput(const std::string&, int track) {
  return g_size ? static_cast<uint32_t>(g_data[static_cast<size_t>(track) % g_size]) * 37 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  const std::string text(reinterpret_cast<const char*>(data), size);
  aspi::SimDisc disc;
  std::string error;
  if (aspi::ReadCueSheet(text, BlocksFromInput, "", &disc, &error)) {
    const std::string once = aspi::WriteCueSheet(disc);
    aspi::SimDisc again;
    if (!aspi::ReadCueSheet(once, BlocksFromInput, "", &again, &error)) std::abort();
    if (aspi::WriteCueSheet(again) != once) std::abort();
  }
  aspi::SimDriveConfig drive;
  std::vector<std::string> errors;
  aspi::ParseMediumText(text, drive, &errors);
  return 0;
}
