// cdrburn: drives Dravik from the command line, linked to libdravik.so as the player is.
//   cdrburn [--sim MODEL IMAGE-DIR] [--device NAME] --list
//   cdrburn [--sim MODEL IMAGE-DIR] [--device NAME] [--speed N] [--test] [--isrc K:CODE]...
//           [--close] [TRACK.wav...]
// --sim puts one simulated recorder on the bus; --device picks a recorder by its device name.
// --list prints whether a SCSI device answered, the recorders found, and the one selected.
// Otherwise each CD-image WAV is written as a track with the calls the player's recorder makes,
// the disc is closed with --close, and the disc's state is printed. A failed step prints
// "error: STEP (device code N)"; the exit status is then 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cdrdevice/cdr_device.h"
#include "tools/cdrburn/cd_image_wav.h"

namespace {

// Bounds both the number of tracks and the ISRC track numbers, and sizes the disc-information
// arrays.
constexpr int kMaxTracks = 99;
// Only the file's first 4096 bytes are searched, so a data chunk that starts later is not found.
constexpr size_t kHeadBytes = 4096;

struct Options {
  char* deviceName = nullptr;
  bool list = false;
  int speed = 0;
  bool test = false;
  bool close = false;
  std::map<int, std::string> isrc;  // by track, 1 first
  std::vector<std::string> tracks;
};

int Usage() {
  std::fprintf(stderr,
               "usage: cdrburn [--sim MODEL IMAGE-DIR] [--device NAME] --list\n"
               "       cdrburn [--sim MODEL IMAGE-DIR] [--device NAME] [--speed N] [--test] [--isrc K:CODE]...\n"
               "               [--close] [TRACK.wav...]\n");
  return 2;
}

// Prints whether a SCSI device answered and the device list, freeing the list afterwards. It
// returns 1 when init fails or no vendor and product string is set.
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

// Prints the device's own error code and always returns 1, so callers can return its result
// directly.
int Failed(CCDRDEVICE& device, const char* step) {
  std::printf("error: %s (device code %d)\n", step, device.getErrorInfo());
  return 1;
}

struct OpenWav {
  std::FILE* file = nullptr;
  cdrburn::CdImageWav wav;
};

// Finds the file size by seeking to the end, reads the head, parses it, refuses images with no
// audio, and leaves the file positioned at the first sample. The file may stay open on failure;
// Burn closes every non-null file.
bool OpenCdImage(const std::string& path, OpenWav* open) {
  open->file = std::fopen(path.c_str(), "rb");
  if (!open->file) {
    std::printf("error: %s cannot be opened\n", path.c_str());
    return false;
  }
  std::fseek(open->file, 0, SEEK_END);
  const long size = std::ftell(open->file);
  std::fseek(open->file, 0, SEEK_SET);
  std::vector<uint8_t> head(kHeadBytes);
  const size_t got = std::fread(head.data(), 1, head.size(), open->file);
  std::string why;
  if (size < 0 || !cdrburn::ParseCdImageWav(head.data(), got, static_cast<uint64_t>(size), &open->wav, &why)) {
    std::printf("error: %s is not a CD image: %s\n", path.c_str(), why.c_str());
    return false;
  }
  if (open->wav.dataBytes == 0) {
    std::printf("error: %s holds no audio\n", path.c_str());
    return false;
  }
  return std::fseek(open->file, static_cast<long>(open->wav.dataOffset), SEEK_SET) == 0;
}

// One track as the player's recorder writes it: chunks of the minimum write size, the last
// one (1 to chunk bytes) flagged, then the track finished.
int WriteTrack(CCDRDEVICE& device, const Options& options, int number, OpenWav& open) {
  if (!device.enableSimWrtMode(options.test ? 1 : 0)) return Failed(device, "enableSimWrtMode");
  // The recorder's "no ISRC": 40h and eleven zero bytes.
  char isrc[12] = {0x40};
  // main accepts only codes of exactly 12 characters, so the copy always fills the whole buffer.
  if (const auto given = options.isrc.find(number); given != options.isrc.end())
    std::memcpy(isrc, given->second.data(), 12);
  if (!device.setISRCcode(isrc)) return Failed(device, "setISRCcode");
  if (!device.enableWriteTAOMode()) return Failed(device, "enableWriteTAOMode");
  if (!device.displayCurrentSense()) return Failed(device, "displayCurrentSense");
  // Every write is one chunk except the last. For example, 10000 data bytes with a 2352-byte chunk
  // give four full writes (9408 bytes), then one of 592 bytes, which is flagged as the last.
  const unsigned long chunk = device.minWrtSize();
  if (chunk == 0) return Failed(device, "minWrtSize");
  std::vector<unsigned char> buffer(chunk);
  uint32_t left = open.wav.dataBytes;
  while (left > 0) {
    const uint32_t length = left < chunk ? left : static_cast<uint32_t>(chunk);
    // Reads continue from the data offset set by OpenCdImage, so the RIFF header is never written
    // to the disc.
    if (std::fread(buffer.data(), 1, length, open.file) != length) {
      std::printf("error: track %d cannot be read\n", number);
      return 1;
    }
    left -= length;
    if (!device.writeToCurrentTrack(buffer.data(), length, left == 0 ? 1 : 0))
      return Failed(device, "writeToCurrentTrack");
  }
  if (!device.finishWriteToCurrentTrack()) return Failed(device, "finishWriteToCurrentTrack");
  device.readTrackInfo(1);
  return 0;
}

void PrintDisc(CCDRDEVICE& device) {
  int flags = 0, count = 0;
  _trkTime times[kMaxTracks] = {};
  device.getDiscInfo(&flags, &count, times);
  std::printf("flags 0x%02X tracks %d\n", flags, count);
  // The loop also stops at kMaxTracks, so a reported count larger than the arrays is never used as
  // an index.
  for (int k = 1; k <= count && k <= kMaxTracks; ++k) {
    unsigned long start = 0, length = 0;
    device.getTrackAddrAndLen(static_cast<short>(k), &start, &length);
    // Thirteen bytes leave room to terminate a 12-character code; an empty or unreadable code
    // prints "none".
    char isrc[13] = {};
    const bool read = device.readISRCcode(static_cast<short>(k), isrc) && isrc[0] != 0;
    std::printf("track %d start %lu length %lu isrc %s\n", k, start, length, read ? isrc : "none");
  }
  _trkTime tracks[kMaxTracks] = {};
  _trkTime total = {};
  if (!device.readTOC(tracks, &total)) {
    std::printf("toc unreadable\n");
    return;
  }
  for (int k = 1; k <= count && k <= kMaxTracks; ++k)
    std::printf("toc %d %u:%02u\n", k, tracks[k - 1].minutes, tracks[k - 1].seconds);
  std::printf("total %u:%02u\n", total.minutes, total.seconds);
}

// The device is initialised first. All images are then opened and checked before any write, so a
// bad file fails before the disc is touched. The speed is set only when given, and tracks are
// written in order, numbered from 1. After any failure the files are closed, and the disc is
// neither closed nor printed.
int Burn(CCDRDEVICE& device, const Options& options) {
  if (!device.init(options.deviceName)) return Failed(device, "init");
  std::vector<OpenWav> images(options.tracks.size());
  int status = 0;
  for (size_t i = 0; i < options.tracks.size() && status == 0; ++i)
    if (!OpenCdImage(options.tracks[i], &images[i])) status = 1;
  if (status == 0 && options.speed && !device.setWrtSpeed(options.speed)) status = Failed(device, "setWrtSpeed");
  for (size_t i = 0; i < images.size() && status == 0; ++i)
    status = WriteTrack(device, options, static_cast<int>(i) + 1, images[i]);
  for (auto& image : images)
    if (image.file) std::fclose(image.file);
  if (status) return status;
  if (options.close && !device.writeTOC()) return Failed(device, "writeTOC");
  PrintDisc(device);
  return 0;
}

bool ParseNumber(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // Refuses empty text, trailing characters and values outside low..high; for example, "12x" and
  // "0" for 1..64 both fail.
  if (!*text || *end || parsed < low || parsed > high) return false;
  *value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The setting is put in the environment before any device call in List or Burn. A --sim,
    // --device, --speed or --isrc lacking its values falls through to the "--" check and prints
    // the usage.
    if (arg == "--sim" && i + 2 < argc) {
      const std::string setting = std::string("sim:") + argv[i + 1] + ":" + argv[i + 2];
      setenv("TAVORO_ASPI", setting.c_str(), 1);
      i += 2;
    } else if (arg == "--device" && i + 1 < argc) {
      options.deviceName = argv[++i];
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "--speed" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1, 64, &options.speed)) return Usage();
    } else if (arg == "--test") {
      options.test = true;
    } else if (arg == "--close") {
      options.close = true;
    } else if (arg == "--isrc" && i + 1 < argc) {
      const std::string value = argv[++i];
      const size_t colon = value.find(':');
      int track = 0;
      // The code after the colon must be exactly 12 characters, and the track must be in 1..99. A
      // later --isrc for the same track replaces the earlier one.
      if (colon == std::string::npos || value.size() - colon - 1 != 12 ||
          !ParseNumber(value.substr(0, colon).c_str(), 1, kMaxTracks, &track))
        return Usage();
      options.isrc[track] = value.substr(colon + 1);
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      options.tracks.push_back(arg);
    }
  }
  if (options.tracks.size() > static_cast<size_t>(kMaxTracks)) return Usage();
  // --list cannot be combined with tracks or with any burn option.
  if (options.list && (!options.tracks.empty() || options.close || options.test || options.speed)) return Usage();
  if (!g_pCDRDev) {
    std::fprintf(stderr, "cdrburn: the recorder library has no device object\n");
    return 1;
  }
  return options.list ? List(*g_pCDRDev, options.deviceName) : Burn(*g_pCDRDev, options);
}
