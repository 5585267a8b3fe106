#pragma once
// The CD-image WAV files cdrburn writes: RIFF WAVE, PCM at 44,100 Hz, 16 bits, two channels.
#include <cstdint>
#include <string>

namespace cdrburn {

struct CdImageWav {
  uint64_t dataOffset = 0;  // where the samples begin in the file
  uint32_t dataBytes = 0;   // sample bytes, bounded by the file's size
};

// Finds the "fmt " and "data" chunks in the first bytes of a file of fileSize bytes. False with
// a reason when it is not a CD image.
bool ParseCdImageWav(const uint8_t* head, size_t headBytes, uint64_t fileSize, CdImageWav* wav, std::string* why);

}  // namespace cdrburn
