// Fuzzes what Dravik makes of its drives' answers: a transport double answers every command with
// status, sense and bytes from the input, through a bus scan (init), READ TOC into the track
// table with and without times, and the disc information with a record per track.
#include <cstdint>
#include <memory>
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "fuzz_bus.h"
#include "fuzz_drive.h"
#include "platform/shared_library.h"

namespace {

class FuzzDevice : public CCDRDEVICE {
 public:
  void Adopt(dravik::CScsiCdr* drive) {
    delete m_drive;
    m_drive = drive;
  }
};

// libwnaspi32.so stays loaded for the whole run, the double installed in it per input.
using InstallFunction = void(aspi::Backend*);
InstallFunction* Installer() {
  static std::unique_ptr<platform::SharedLibrary> library = platform::SharedLibrary::Load("wnaspi32.dll");
  static InstallFunction* install = library ? library->Function<InstallFunction>("InstallASPIBackend") : nullptr;
  return install;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFunction* install = Installer();
  if (!install) __builtin_trap();
  dravfuzz::FuzzBus bus(data, size);
  install(&bus);
  {
    FuzzDevice device;
    device.init(nullptr);
    device.Adopt(new dravfuzz::FuzzDrive);
    std::vector<_trkTime> tracks(dravik::kMaxTrackRecords);
    _trkTime total{};
    device.readTOC(tracks.data(), &total);
    device.readTOC(nullptr, nullptr);
    std::vector<_trkTime> times(dravik::kMaxTrackRecords);
    int flags = 0, count = 0;
    device.getDiscInfo(&flags, &count, times.data());
  }
  install(nullptr);
  return 0;
}
