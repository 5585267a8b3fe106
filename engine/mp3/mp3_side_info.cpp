/*
 * Parses a layer III frame's side information field by field from a bit reader, and computes the
 * frame CRC. ReadSideInfo clears the whole SideInfo. It then reads the frame-level fields, and
 * then each granule's channels, granule by granule, through ReadGranuleChannel. That one empties
 * entries whose values are impossible.
 */
#include "engine/mp3/mp3_side_info.h"

#include <array>

namespace engine::mp3 {

namespace {

// Only the sizes and scalefac_compress are zeroed; every other field keeps the value just read.
void MakeEmpty(GranuleChannel& g) {
  g.part2_3_length = 0;
  g.big_values = 0;
  g.scalefac_compress = 0;
}

void ReadGranuleChannel(BitReader& bits, bool mpeg1, GranuleChannel& g) {
  g.part2_3_length = bits.Read(12);
  g.big_values = bits.Read(9);
  g.global_gain = bits.Read(8);
  g.scalefac_compress = bits.Read(mpeg1 ? 4 : 9);
  g.window_switching_flag = bits.Read(1);
  if (g.window_switching_flag) {
    g.block_type = bits.Read(2);
    g.mixed_block_flag = bits.Read(1);
    g.table_select[0] = bits.Read(5);
    g.table_select[1] = bits.Read(5);
    for (uint32_t& gain : g.subblock_gain) gain = bits.Read(3);
    // The region counts are implied: 8 and 12 for pure short blocks, 7 and 13 otherwise.
    g.region0_count = (g.block_type == 2 && !g.mixed_block_flag) ? 8 : 7;
    g.region1_count = 20 - g.region0_count;
  } else {
    for (uint32_t& table : g.table_select) table = bits.Read(5);
    g.region0_count = bits.Read(4);
    g.region1_count = bits.Read(3);
  }
  // Outside MPEG-1, preflag keeps the zero that ReadSideInfo cleared in.
  if (mpeg1) g.preflag = bits.Read(1);
  g.scalefac_scale = bits.Read(1);
  g.count1table_select = bits.Read(1);
  // 576 lines hold at most 288 pairs; a switched window needs a block type.
  if (g.big_values > 288 || (g.window_switching_flag && g.block_type == 0)) MakeEmpty(g);
}

}  // namespace

void ReadSideInfo(BitReader& bits, bool mpeg1, unsigned channels, SideInfo* info) {
  *info = SideInfo{};
  if (mpeg1) {
    info->main_data_begin = bits.Read(9);
    info->private_bits = bits.Read(channels == 1 ? 5 : 3);
    for (unsigned ch = 0; ch < channels; ++ch)
      for (uint32_t& flag : info->scfsi[ch]) flag = bits.Read(1);
  } else {
    info->main_data_begin = bits.Read(8);
    info->private_bits = bits.Read(channels == 1 ? 1 : 2);
  }
  // MPEG-1 frames carry two granules, the others one; the unread granule stays cleared.
  unsigned granules = mpeg1 ? 2 : 1;
  for (unsigned gr = 0; gr < granules; ++gr)
    for (unsigned ch = 0; ch < channels; ++ch) ReadGranuleChannel(bits, mpeg1, info->gr[gr][ch]);
}

uint16_t Mp3Crc16(const uint8_t* data, size_t size, uint16_t crc) {
  // Built once, on the first call. Each entry is its byte run through eight shifts of the
  // polynomial.
  static const std::array<uint16_t, 256> kTable = [] {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      uint16_t value = static_cast<uint16_t>(byte << 8);
      for (int bit = 0; bit < 8; ++bit)
        value = static_cast<uint16_t>((value & 0x8000) ? (value << 1) ^ 0x8005 : value << 1);
      table[byte] = value;
    }
    return table;
  }();
  for (size_t i = 0; i < size; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

}  // namespace engine::mp3
