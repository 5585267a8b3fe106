#pragma once
// A drive that reads the table of contents and the disc information the way the recorder
// families do (READ DISC INFORMATION, READ TOC, READ TRACK INFORMATION), through the drive
// base's request block, track table and common disc-information steps.
#include <vector>

#include "cdrdevice/drive_families.h"

namespace dravfuzz {

class FuzzDrive : public dravik::CCdrHP8100 {
 public:
  FuzzDrive() : CCdrHP8100(0, 0) {}

  int getNumTrks() override {
    unsigned char info[10] = {};
    if (!Send({0x51, 0, 0, 0, 0, 0, 0, 0, 10, 0}, info, sizeof info)) return -1;
    return info[6];
  }
  int readTOC(_trkTime* tracks, _trkTime* total) override {
    const int n = getNumTrks();
    std::vector<unsigned char> answer(dravik::kTocResponseBytes);
    if (!Send({0x43, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0}, answer.data(), static_cast<uint32_t>(answer.size()))) return 0;
    if (tracks && total)
      StoreTOCTimes(answer.data(), Request()->bytesMoved, tracks, total, n);
    else
      StoreTOC(answer.data(), Request()->bytesMoved);
    return 1;
  }
  int getTrackAddrAndLen(short track, unsigned long* start, unsigned long* length) override {
    *start = *length = 0;
    unsigned char info[28] = {};
    const uint8_t t = static_cast<uint8_t>(track);
    if (!Send({0x52, 1, 0, 0, 0, t, 0, 0, 28, 0}, info, sizeof info)) return 0;
    *start = static_cast<unsigned long>(GetBE32(info + 8));
    *length = static_cast<unsigned long>(GetBE32(info + 24));
    return 1;
  }
  int getDiscInfo(int* flags, int* tracks, _trkTime* times) override {
    int word = readTOC(nullptr, nullptr) ? 0x80 : 0;
    unsigned char info[10] = {};
    if (Send({0x51, 0, 0, 0, 0, 0, 0, 0, 10, 0}, info, sizeof info)) word |= 0x02 | (info[8] == 0 ? 0x20 : 0);
    return FinishDiscInfo(word, getNumTrks(), flags, tracks, times, info[2] & 1);
  }

 private:
  int Send(std::initializer_list<uint8_t> cdb, unsigned char* data, uint32_t length) {
    return ExecuteCommand(cdb, data, length, 20000);
  }
};

}  // namespace dravfuzz
