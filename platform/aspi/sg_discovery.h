#pragma once
// Finds the CD and DVD drives (SCSI device type 5) among the SCSI generic devices that sysfs
// lists under SYSFS/class/scsi_generic, in host:channel:id:lun order. The n-th drive takes bus
// position n: adapter n / 7, target n % 7; the bus has 49 positions, so at most 49 are kept.
#include <string>
#include <vector>

namespace aspi {

struct SgDrive {
  std::string name;  // "sg3"
  int host = 0, channel = 0, id = 0, lun = 0;
};

// The drives in bus order; drives beyond the 49th are reported in errors and left out.
std::vector<SgDrive> DiscoverSgDrives(const std::string& sysfsRoot, std::vector<std::string>* errors);

}  // namespace aspi
