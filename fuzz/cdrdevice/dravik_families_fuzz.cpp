// Fuzzes every drive family's operations over a transport double that answers each command
// with status, sense and bytes from the input (fuzz_bus.h). The first byte picks the model row;
// the operations run as the recorder and the disc checks call them.
#include <cstdint>
#include <memory>
#include <vector>

#include "cdrdevice/drive_factory.h"
#include "cdrdevice/model_table.h"
#include "cdrdevice/scsi_cdr.h"
#include "fuzz_bus.h"
#include "platform/shared_library.h"

namespace {

using InstallFunction = void(aspi::Backend*);
// The library and its installer are looked up once per process in function statics. Every later
// call returns the same pointer, which is null if loading or the symbol lookup failed.
InstallFunction* Installer() {
  static std::unique_ptr<platform::SharedLibrary> library = platform::SharedLibrary::Load("wnaspi32.dll");
  static InstallFunction* install = library ? library->Function<InstallFunction>("InstallASPIBackend") : nullptr;
  return install;
}

// Each call below pulls its answers from the bus in turn, so this order decides which input bytes
// answer which command. No result is checked; the run only looks for crashes.
void Exercise(dravik::CScsiCdr& drive) {
  std::vector<_trkTime> tracks(dravik::kMaxTrackRecords);
  _trkTime total{};
  int flags = 0, count = 0;
  drive.getNumTrks();
  drive.getDiscInfo(&flags, &count, tracks.data());
  drive.readTOC(tracks.data(), &total);
  int speeds[8] = {};
  drive.getAllWrtSpeeds(speeds);
  // Write speed 0 and write speed 2 are both requested.
  drive.setWrtSpeed(0);
  drive.setWrtSpeed(2);
  drive.enableSimWrtMode(1);
  drive.setISRCcode("USABC9912345");
  drive.enableWriteTAOMode();
  drive.displayCurrentSense();
  // The first write passes a whole chunk. The second passes only 1000 bytes of the same buffer,
  // with 1 as its last argument instead of 0.
  std::vector<unsigned char> chunk(dravik::kChunkBytes, 0x5A);
  drive.writeToCurrentTrack(chunk.data(), chunk.size(), 0);
  drive.writeToCurrentTrack(chunk.data(), 1000, 1);
  drive.finishWriteToCurrentTrack();
  drive.readTrackInfo(1);
  drive.writeTOC();
  char isrc[12] = {};
  drive.readISRCcode(1, isrc);
  // The thirteen entries are raw values 0 to 9, not digit characters. The same buffer is then
  // handed to readUPCcode.
  char upc[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3};
  drive.setUPCcode(upc);
  drive.readUPCcode(upc);
  unsigned long start = 0, length = 0;
  drive.getTrackAddrAndLen(1, &start, &length);
  // Track 255 is asked for as well as track 1.
  drive.getTrackAddrAndLen(255, &start, &length);
  _trkTime time{};
  drive.getTrackTimeLen(2, &time);
  // Raw audio is read only when the drive reports it is ready. The three-block buffer's size is
  // narrowed to unsigned short for the call.
  if (drive.rawReadReady()) {
    std::vector<unsigned char> audio(3 * dravik::kBlockBytes);
    drive.readRawAudio(0, audio.data(), static_cast<unsigned short>(audio.size()));
  }
  drive.reset(1);
  drive.getLastError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFunction* install = Installer();
  // A library that fails to load stops the run here, rather than letting every input pass without
  // reaching a drive.
  if (!install) __builtin_trap();
  if (size < 1) return 0;
  // Byte 0 is kept for the model row, and the bus answers from the rest of the input.
  dravfuzz::FuzzBus bus(data + 1, size - 1);
  install(&bus);
  {
    // The modulo makes every value of byte 0 pick an existing row. The drive is destroyed at the
    // closing brace, before the backend is removed, while the bus outlives both. A null drive is
    // skipped.
    std::unique_ptr<dravik::CScsiCdr> drive = dravik::CreateDriveForRow(data[0] % dravik::kModelCount, 0, 0);
    if (drive) Exercise(*drive);
  }
  install(nullptr);
  return 0;
}
