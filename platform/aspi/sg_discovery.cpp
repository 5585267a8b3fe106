/*
 * Finds CD and DVD drives among the SCSI generic devices in sysfs. It reads each one's
 * host:channel:id:lun from the folder its device link resolves to, and orders the drives by
 * address so their bus positions follow that order.
 */
#include "platform/aspi/sg_discovery.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "platform/aspi/aspi_request.h"

namespace aspi {

namespace {

// "H:C:T:L" into its four numbers.
bool ParseAddress(const std::string& text, SgDrive& drive) {
  // The fields are filled in this order. Each takes one to nine digits, and every one but the last
  // must be followed by a colon.
  int* fields[] = {&drive.host, &drive.channel, &drive.id, &drive.lun};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    size_t end = at;
    long value = 0;
    while (end < text.size() && end - at < 9 && text[end] >= '0' && text[end] <= '9')
      value = value * 10 + (text[end++] - '0');
    if (end == at) return false;
    *fields[i] = static_cast<int>(value);
    if (i < 3 && (end >= text.size() || text[end] != ':')) return false;
    at = end + 1;
  }
  // The last field must end exactly at the text's end: "2:0:0:0" passes, "2:0:0:0x" does not.
  return at == text.size() + 1;
}

int ReadDeviceType(const std::filesystem::path& file) {
  std::ifstream in(file);
  int type = -1;
  if (!(in >> type)) return -1;
  return type;
}

}  // namespace

std::vector<SgDrive> DiscoverSgDrives(const std::string& sysfsRoot, std::vector<std::string>* errors) {
  namespace fs = std::filesystem;
  std::vector<SgDrive> drives;
  std::error_code error;
  const fs::path folder = fs::path(sysfsRoot) / "class" / "scsi_generic";
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path device = it->path() / "device";
    // Peripheral type 5 only; a missing or unreadable type file reads as -1 and is passed over.
    if (ReadDeviceType(device / "type") != 5) continue;
    // sysfs links "device" to the SCSI device's folder, which is named by its address.
    std::error_code linkError;
    const fs::path target = fs::canonical(device, linkError);
    SgDrive drive;
    drive.name = it->path().filename().string();
    if (linkError || !ParseAddress(target.filename().string(), drive)) {
      if (errors) errors->push_back(drive.name + ": no host:channel:id:lun address");
      continue;
    }
    drives.push_back(drive);
  }
  // The name breaks ties, so equal addresses still give one order.
  std::sort(drives.begin(), drives.end(), [](const SgDrive& a, const SgDrive& b) {
    return std::tie(a.host, a.channel, a.id, a.lun, a.name) < std::tie(b.host, b.channel, b.id, b.lun, b.name);
  });
  const size_t positions = static_cast<size_t>(kAdapters) * kTargetsPerAdapter;
  if (drives.size() > positions) {
    if (errors)
      errors->push_back(std::to_string(drives.size() - positions) + " drives beyond the bus's 49 positions left out");
    // Beyond 7 adapters of 7 targets, which is 49 positions, the remaining drives are reported and
    // dropped.
    drives.resize(positions);
  }
  return drives;
}

}  // namespace aspi
