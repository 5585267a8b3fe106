#pragma once
// Side information of a layer III frame (ISO/IEC 11172-3 2.4.1.7, ISO/IEC 13818-3 2.4.1.7)
// and the values the decoder derives per granule and channel.
#include <cstdint>

#include "engine/bit_reader.h"

namespace engine::mp3 {

struct GranuleChannel {
  uint32_t part2_3_length = 0;
  uint32_t big_values = 0;
  uint32_t global_gain = 0;
  uint32_t scalefac_compress = 0;
  uint32_t window_switching_flag = 0;
  uint32_t block_type = 0;
  uint32_t mixed_block_flag = 0;
  uint32_t table_select[3] = {};
  uint32_t subblock_gain[3] = {};
  uint32_t region0_count = 0;
  uint32_t region1_count = 0;
  uint32_t preflag = 0;
  uint32_t scalefac_scale = 0;
  uint32_t count1table_select = 0;

  // Derived while decoding.
  uint32_t intensity_scale = 0;  // MPEG-2 right channel
  uint32_t nonzeroLimit = 0;     // one past the last non-zero line
  uint32_t longBandsNonzero = 0;
  uint32_t shortBandsNonzero[3] = {};  // per window: one past the last band with a non-zero line
  uint32_t nonzeroSubbands = 0;

  bool ShortWindows() const { return window_switching_flag && block_type == 2; }
  bool Mixed() const { return ShortWindows() && mixed_block_flag; }
};

struct SideInfo {
  uint32_t main_data_begin = 0;
  uint32_t private_bits = 0;
  uint32_t scfsi[2][4] = {};
  GranuleChannel gr[2][2];
};

// Bytes of side information: MPEG-1 17 or 32, MPEG-2 and 2.5 9 or 17.
inline unsigned SideInfoBytes(bool mpeg1, unsigned channels) {
  return mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
}

// Reads the side information; granules with impossible values are made empty.
void ReadSideInfo(BitReader& bits, bool mpeg1, unsigned channels, SideInfo* info);

// CRC-16 of ISO/IEC 11172-3 (polynomial 0x8005, initial value 0xFFFF) over bytes.
uint16_t Mp3Crc16(const uint8_t* data, size_t size, uint16_t crc = 0xFFFF);

}  // namespace engine::mp3
