/*
 * Turns the TAVORO_ASPI setting into a backend. A recognized form builds its drives and reports
 * any problems on standard error, and it falls back to a backend with no adapters when no drive is
 * left. An unknown form is reported and also gets no adapters.
 */
#include "platform/aspi/backend_choice.h"

#include <cstdio>

#include "platform/aspi/sg_backend.h"
#include "platform/aspi/sim_backend.h"

namespace aspi {

namespace {

void ReportAll(const std::vector<std::string>& errors) {
  for (const auto& line : errors) std::fprintf(stderr, "wnaspi32: %s\n", line.c_str());
}

}  // namespace

std::unique_ptr<Backend> ChooseBackend(const char* setting) {
  const std::string text = setting ? setting : "";
  std::vector<std::string> errors;
  if (text == "none") return std::make_unique<NoAdaptersBackend>();
  if (text.rfind("sim:", 0) == 0) {
    auto drives = ParseSimSpec(text.substr(4), &errors);
    ReportAll(errors);
    if (drives.empty()) return std::make_unique<NoAdaptersBackend>();
    return std::make_unique<SimBackend>(std::move(drives));
  }
  if (text.empty() || text == "sg" || text.rfind("sg:", 0) == 0) {
    // Only "sg:" followed by a folder is longer than three characters, so "sg:/tmp/sys" searches
    // /tmp/sys while unset, "sg" and "sg:" all search /sys.
    const std::string sysfs = text.size() > 3 ? text.substr(3) : "/sys";
    auto drives = DiscoverSgDrives(sysfs, &errors);
    ReportAll(errors);
    if (drives.empty()) return std::make_unique<NoAdaptersBackend>();
    return std::make_unique<SgBackend>(std::move(drives), "/dev");
  }
  std::fprintf(stderr, "wnaspi32: TAVORO_ASPI=%s is none of sg[:SYSFS], sim:SPEC, none\n", text.c_str());
  return std::make_unique<NoAdaptersBackend>();
}

}  // namespace aspi
