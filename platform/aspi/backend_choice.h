#pragma once
// Picks the transport's backend from TAVORO_ASPI, once, when the library is loaded:
//   unset or "sg[:SYSFS]"  recorders through SCSI generic, found under SYSFS (default /sys)
//   "sim:SPEC[;SPEC...]"   simulated drives (sim_config.h)
//   "none"                 no adapters
// Problems with the setting or the drives are reported on standard error.
#include <memory>
#include <string>

#include "platform/aspi/aspi_backend.h"

namespace aspi {

std::unique_ptr<Backend> ChooseBackend(const char* setting);

}  // namespace aspi
