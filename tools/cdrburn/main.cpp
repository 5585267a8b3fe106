// cdrburn: drives Dravik from the command line, linked to libdravik.so as the player is.
//   cdrburn [--sim MODEL IMAGE-DIR] [--device NAME] --list
// --sim puts one simulated recorder on the bus; --device picks a recorder by its device name.
// --list prints whether a SCSI device answered, the recorders found, and the one selected;
// the exit status is 1 when none was selected.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cdrdevice/cdr_device.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: cdrburn [--sim MODEL IMAGE-DIR] [--device NAME] --list\n");
  return 2;
}

int List(CCDRDEVICE& device, char* name) {
  const int selected = device.init(name);
  std::printf("scsi-device-present %d\n", device.scsiDevicePresent());
  platform::CStringArray* names = nullptr;
  if (device.GetDeviceList(&names)) {
    for (int i = 0; i < names->GetSize(); ++i) std::printf("device %d %s\n", i, names->GetAt(i).c_str());
    delete names;
  }
  if (!selected || !device.m_vendorProduct) {
    std::printf("selected none\n");
    return 1;
  }
  std::printf("selected %s\n", device.m_vendorProduct);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  char* deviceName = nullptr;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sim" && i + 2 < argc) {
      const std::string setting = std::string("sim:") + argv[i + 1] + ":" + argv[i + 2];
      setenv("TAVORO_ASPI", setting.c_str(), 1);
      i += 2;
    } else if (arg == "--device" && i + 1 < argc) {
      deviceName = argv[++i];
    } else if (arg == "--list") {
      list = true;
    } else {
      return Usage();
    }
  }
  if (!list) return Usage();
  if (!g_pCDRDev) {
    std::fprintf(stderr, "cdrburn: the recorder library has no device object\n");
    return 1;
  }
  return List(*g_pCDRDev, deviceName);
}
