/*
 * Decodes one layer III frame into 16-bit PCM. DecodeFrame reads the header and side-information
 * bytes and checks the CRC when one is present. FillReservoir then appends the frame's main data
 * to the reservoir ring and opens a read window that starts main_data_begin bytes back. Each
 * granule reads its scale factors and Huffman values per channel within its part2_3_length bits,
 * then requantizes, applies stereo processing, reorders, reduces aliasing and runs the hybrid
 * filter. Synthesize then writes PCM and advances out. When the reservoir cannot reach back far
 * enough, the granules run on zero spectra, so the filter and synthesis state still move on.
 */
#include "engine/mp3/mp3_layer3_decoder.h"

#include <algorithm>
#include <cstring>

#include "engine/mp3/mp3_huffman.h"
#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

CMp3Layer3Decoder::CMp3Layer3Decoder(CMp3Bitstream& bitstream) : m_bitstream(bitstream), m_reservoir(2048) {
  // Building the Huffman tables here keeps that work out of the first frame's decode.
  CMp3Huffman::Instance();
  Reset(true);
}

void CMp3Layer3Decoder::Reset(bool full) {
  m_reservoir.Reset();
  // A partial reset keeps the overlap and synthesis history, so later output continues from the
  // filters' past.
  if (!full) return;
  m_hybrid.Reset();
  m_synthesis.Reset();
  std::memset(m_spectrum, 0, sizeof(m_spectrum));
  std::memset(m_values, 0, sizeof(m_values));
}

Mp3Ssc CMp3Layer3Decoder::DecodeFrame(int16_t* out, size_t size, unsigned outputChannels, size_t* bytes) {
  *bytes = 0;
  const CMp3FrameHeader& header = m_bitstream.Header();
  const bool mpeg1 = header.versionIndex == 0;
  // For example, a frame of 1152 samples written to two channels needs 1152 × 2 × 2 = 4608 bytes.
  const size_t need = size_t{header.SamplesPerFrame()} * outputChannels * 2;
  // Nothing has been taken from the bitstream yet, so the caller can retry the same frame with a
  // larger buffer.
  if (size < need) return kSscBufferTooSmall;

  m_frame.versionIndex = header.versionIndex;
  m_frame.sampleRateIndex = header.sampleRateIndex;
  m_frame.channels = header.channels;
  m_frame.mode = header.mode;
  m_frame.modeExtension = header.modeExtension;
  m_headerBits = header.HeaderBits();
  m_frameLengthBits = header.frameLengthBits;

  // Header, CRC word and side information: copied as they stand where the frame starts on a
  // byte of the ring (as every frame does after the first), else read byte by byte.
  const unsigned sideBytes = SideInfoBytes(mpeg1, header.channels);
  // Room for 6 bytes of header and CRC word plus at most 32 bytes of side information.
  uint8_t head[6 + 32];
  const unsigned headBytes = m_headerBits / 8 + sideBytes;
  if ((m_bitstream.ReadPosition() & 7) == 0) {
    m_bitstream.PeekBytes(head, headBytes);
    m_bitstream.Skip(8L * headBytes);
  } else {
    for (unsigned i = 0; i < headBytes; ++i) head[i] = static_cast<uint8_t>(m_bitstream.ReadBits(8));
  }
  const uint8_t* side = head + m_headerBits / 8;
  if (header.crcPresent) {
    // The CRC covers header bytes 2 and 3, then the side information, and is compared with the
    // big-endian word in bytes 4 and 5.
    uint16_t crc = Mp3Crc16(head + 2, 2);
    crc = Mp3Crc16(side, sideBytes, crc);
    if (crc != ((head[4] << 8) | head[5])) {
      // With the reservoir emptied, a later frame that points back into it finds too few bytes
      // held and decodes as silence until the ring refills.
      m_reservoir.Reset();
      return kSscCrcError;
    }
  }
  // Any request other than 1 is treated as 2 channels.
  m_outputChannels = outputChannels == 1 ? 1 : 2;
  BitReader sideBits(side, sideBytes);
  ReadSideInfo(sideBits, mpeg1, header.channels, &m_side);

  // Main data is what the frame holds after its header and side information; a negative result
  // becomes 0. For example, 3336 frame bits − 32 header bits − 256 side bits = 3048 bits, or 381
  // bytes.
  long mainBits = static_cast<long>(m_frameLengthBits) - static_cast<long>(m_headerBits) - 8L * sideBytes;
  unsigned mainBytes = mainBits > 0 ? static_cast<unsigned>(mainBits / 8) : 0;
  const bool haveMainData = FillReservoir(mainBytes);

  // MPEG-1 frames carry two granules, the lower-rate versions one.
  const unsigned granules = mpeg1 ? 2 : 1;
  if (haveMainData) {
    // The window runs from main_data_begin bytes back through the end of this frame's main data.
    size_t runBytes = static_cast<size_t>(m_reservoir.BitsValid() / 8);
    m_reservoir.PeekBytes(m_mainData, runBytes);
    // The eight zero bytes behind the run are what a read past its end sees; m_mainData keeps 8
    // spare bytes for them.
    std::memset(m_mainData + runBytes, 0, 8);
    BitReader bits(m_mainData, runBytes);
    for (unsigned gr = 0; gr < granules; ++gr) DecodeGranule(gr, bits, out);
    // What the granules used is gone; the rest may be pointed at by the next frame.
    m_reservoir.Skip(static_cast<long>(std::min(bits.Position(), runBytes * 8)));
  } else {
    // Each granule still runs the filter bank, so the previous overlap plays out and the output
    // length stays the same.
    for (unsigned gr = 0; gr < granules; ++gr) DecodeGranuleWithoutMainData(out);
  }

  *bytes = need;
  return haveMainData ? kSscOk : kSscNoMainData;
}

bool CMp3Layer3Decoder::FillReservoir(unsigned mainDataBytes) {
  // Negative valid bits count as none; partial bytes are rounded down.
  long heldBytes = std::max(m_reservoir.BitsValid(), 0L) / 8;
  // Drop the oldest bytes when the new main data does not fit.
  if (m_reservoir.FreeBytes() < mainDataBytes) {
    // Dropping exactly the shortfall lets this frame's main data fit in full.
    long drop = static_cast<long>(mainDataBytes - m_reservoir.FreeBytes());
    m_reservoir.Skip(drop * 8);
    heldBytes -= drop;
  }
  // Byte-align what is held: main data starts on a byte.
  heldBytes = std::max(heldBytes, 0L);
  size_t start = m_reservoir.WritePosition();
  // The read window covers only the whole bytes held just before the write position, so any
  // leftover bits are left out.
  m_reservoir.SetReadWindow(start - static_cast<size_t>(heldBytes), heldBytes * 8);
  size_t copied = m_reservoir.CopyFrom(m_bitstream, mainDataBytes);
  // The rest of the frame (when the ring held less) is passed over.
  if (copied < mainDataBytes) m_bitstream.Skip(8L * static_cast<long>(mainDataBytes - copied));
  const unsigned begin = m_side.main_data_begin;
  // Fails when the frame's own bytes are incomplete or main_data_begin reaches further back than
  // is held; for example, begin 100 with 60 bytes held gives false.
  if (copied < mainDataBytes || heldBytes < static_cast<long>(begin)) return false;
  // For example, begin 100 and 381 copied bytes give a window of 481 bytes.
  m_reservoir.SetReadWindow(start - begin, static_cast<long>(begin + copied) * 8);
  return true;
}

void CMp3Layer3Decoder::DecodeGranule(unsigned gr, BitReader& bits, int16_t*& out) {
  const unsigned channels = m_frame.channels;
  for (unsigned ch = 0; ch < channels; ++ch) {
    GranuleChannel& g = m_side.gr[gr][ch];
    const size_t part2Start = bits.Position();
    // part2_3_length counts both the scale-factor bits and the Huffman bits of this granule and
    // channel.
    const size_t part3End = part2Start + g.part2_3_length;
    ReadScaleFactors(gr, ch, bits);
    ReadHuffmanValues(g, bits, part3End, m_values[ch]);
    // Jumping to the stated end keeps the next channel aligned, however many bits the Huffman
    // decode actually took.
    bits.SetPosition(part3End);
    // An overrun means the values came from past the data, so they are dropped.
    if (bits.Overrun()) std::fill(m_values[ch], m_values[ch] + 576, 0);
    NoteNonzeroBands(m_frame, m_values[ch], g);
    Requantize(m_frame, g, m_scaleFactors[ch], m_values[ch], m_spectrum[ch]);
  }
  // Runs once both channels are requantized; the right channel's scale factors serve as intensity
  // positions.
  ProcessStereo(m_frame, m_side.gr[gr], m_scaleFactors[1], m_spectrum);
  for (unsigned ch = 0; ch < channels; ++ch) {
    const GranuleChannel& g = m_side.gr[gr][ch];
    ReorderShortBlocks(m_frame, g, m_spectrum[ch]);
    ReduceAliasing(m_frame, g, m_spectrum[ch]);
    // The channel index selects that channel's own overlap in the hybrid filter.
    m_hybrid.Run(m_frame, g, ch, m_spectrum[ch], m_slots[ch]);
  }
  Synthesize(out);
}

void CMp3Layer3Decoder::DecodeGranuleWithoutMainData(int16_t*& out) {
  GranuleChannel silent;
  // With nonzeroSubbands 0, Run treats only subband 0 as active, and its lines are the zeros set
  // below; every other subband only releases its overlap.
  silent.nonzeroLimit = 0;
  silent.nonzeroSubbands = 0;
  std::memset(m_spectrum, 0, sizeof(m_spectrum));
  for (unsigned ch = 0; ch < m_frame.channels; ++ch) m_hybrid.Run(m_frame, silent, ch, m_spectrum[ch], m_slots[ch]);
  Synthesize(out);
}

void CMp3Layer3Decoder::Synthesize(int16_t*& out) {
  // In a mono frame the right channel's overlap follows the mono signal, so that a
  // two-channel frame after it continues from there.
  if (m_frame.channels == 1) m_hybrid.CopyOverlap(0, 1);
  if (m_frame.channels == 1 && m_outputChannels == 2) {
    // A mono frame plays on both channels; each channel's synthesis runs on from its own
    // past, so that neither jumps at the change.
    std::memcpy(m_slots[1], m_slots[0], sizeof(m_slots[0]));
  } else if (m_frame.channels == 2 && m_outputChannels == 1) {
    // A two-channel frame in a mono stream is mixed down; the synthesis is linear, so mixing
    // its subband samples mixes its output.
    for (unsigned i = 0; i < 18; ++i)
      for (unsigned sb = 0; sb < 32; ++sb) m_slots[0][i][sb] = 0.5f * (m_slots[0][i][sb] + m_slots[1][i][sb]);
  }
  const float (*rows[2])[32] = {m_slots[0], m_slots[1]};
  // Synthesize returns the position after the written samples, which advances the caller's pointer
  // for the next granule.
  out = m_synthesis.Synthesize(rows, out, m_outputChannels);
}

void CMp3Layer3Decoder::ReadScaleFactors(unsigned gr, unsigned ch, BitReader& bits) {
  if (m_frame.Mpeg1())
    ReadMpeg1ScaleFactors(gr, ch, bits);
  else
    ReadMpeg2ScaleFactors(ch, bits);
}

void CMp3Layer3Decoder::ReadMpeg1ScaleFactors(unsigned gr, unsigned ch, BitReader& bits) {
  const GranuleChannel& g = m_side.gr[gr][ch];
  ScaleFactors& sf = m_scaleFactors[ch];
  // The low four bits of scalefac_compress choose the bit widths for bands 0–10 (slen1) and bands
  // 11 and up (slen2).
  const unsigned slen1 = kSlen[0][g.scalefac_compress & 15];
  const unsigned slen2 = kSlen[1][g.scalefac_compress & 15];
  // In MPEG-1 every band's illegal value is 7, whatever its width.
  std::fill(std::begin(sf.illegalLong), std::end(sf.illegalLong), 7);
  std::fill(std::begin(sf.illegalShort), std::end(sf.illegalShort), 7);
  if (g.ShortWindows()) {
    unsigned first = 0;
    // A mixed block reads 8 long bands, then short bands from band 3 on.
    if (g.Mixed()) {
      for (unsigned b = 0; b < 8; ++b) sf.longBand[b] = static_cast<uint8_t>(bits.Read(slen1));
      first = 3;
    }
    for (unsigned b = first; b < 12; ++b)
      for (auto& window : sf.shortBand) window[b] = static_cast<uint8_t>(bits.Read(b < 6 ? slen1 : slen2));
    for (auto& window : sf.shortBand) window[12] = 0;
    return;
  }
  static const unsigned kGroupStart[5] = {0, 6, 11, 16, 21};
  for (unsigned group = 0; group < 4; ++group) {
    // With scfsi set, the second granule reuses the first granule's scale factors for this group.
    if (gr == 1 && m_side.scfsi[ch][group]) continue;  // kept from the first granule
    unsigned slen = group < 2 ? slen1 : slen2;
    for (unsigned b = kGroupStart[group]; b < kGroupStart[group + 1]; ++b)
      sf.longBand[b] = static_cast<uint8_t>(bits.Read(slen));
  }
  sf.longBand[21] = 0;
}

void CMp3Layer3Decoder::ReadMpeg2ScaleFactors(unsigned ch, BitReader& bits) {
  GranuleChannel& g = m_side.gr[0][ch];
  ScaleFactors& sf = m_scaleFactors[ch];
  unsigned slen[4] = {};
  unsigned table;
  unsigned sfc = g.scalefac_compress;
  // For the right channel under intensity stereo, the low bit of scalefac_compress is
  // intensity_scale and the rest selects the widths; for example, isc 100 gives widths 2, 4 and 4.
  if (ch == 1 && m_frame.Intensity()) {
    g.intensity_scale = sfc & 1;
    unsigned isc = sfc >> 1;
    if (isc < 180) {
      slen[0] = isc / 36, slen[1] = (isc % 36) / 6, slen[2] = (isc % 36) % 6;
      table = 3;
    } else if (isc < 244) {
      isc -= 180;
      slen[0] = (isc % 64) >> 4, slen[1] = (isc % 16) >> 2, slen[2] = isc % 4;
      table = 4;
    } else {
      isc -= 244;
      slen[0] = isc / 3, slen[1] = isc % 3;
      table = 5;
    }
    g.preflag = 0;
  } else if (sfc < 400) {
    // For example, sfc 300 gives 300 >> 4 = 18, so widths 3 and 3, then 12 >> 2 = 3 and 0.
    slen[0] = (sfc >> 4) / 5, slen[1] = (sfc >> 4) % 5, slen[2] = (sfc & 15) >> 2, slen[3] = sfc & 3;
    table = 0;
    g.preflag = 0;
  } else if (sfc < 500) {
    sfc -= 400;
    slen[0] = (sfc >> 2) / 5, slen[1] = (sfc >> 2) % 5, slen[2] = sfc & 3;
    table = 1;
    g.preflag = 0;
  } else {
    sfc -= 500;
    slen[0] = sfc / 3, slen[1] = sfc % 3;
    table = 2;
    // Only this range turns on preflag.
    g.preflag = 1;
  }
  // The kind is 0 for long, 1 for short and 2 for mixed blocks, and it indexes the partition
  // counts.
  const unsigned kind = !g.ShortWindows() ? 0 : g.Mixed() ? 2 : 1;
  const uint8_t* counts = kLsfPartitions[table][kind];

  // The scale factors in stream order: long bands, then short bands window by window.
  unsigned longBand = 0, shortBand = g.Mixed() ? 3 : 0, window = 0;
  const unsigned longBands = kind == 0 ? 21 : kind == 2 ? 6 : 0;
  for (unsigned part = 0; part < 4; ++part) {
    // The illegal value is all ones at the part's width: 7 for 3 bits, 0 for a width of 0.
    const uint8_t illegal = static_cast<uint8_t>((1u << slen[part]) - 1);
    for (unsigned i = 0; i < counts[part]; ++i) {
      uint8_t value = static_cast<uint8_t>(bits.Read(slen[part]));
      if (longBand < longBands) {
        sf.longBand[longBand] = value;
        sf.illegalLong[longBand++] = illegal;
      } else if (shortBand < 12) {
        sf.shortBand[window][shortBand] = value;
        sf.illegalShort[shortBand] = illegal;
        // Short bands are stored one window after another, so a band is done after its third
        // window.
        if (++window == 3) window = 0, ++shortBand;
      }
    }
  }
  // Bands that no partition reached get zero scale factors and a zero illegal value.
  for (unsigned b = longBand; b < 22; ++b) sf.longBand[b] = 0, sf.illegalLong[b] = 0;
  for (unsigned b = shortBand; b < 13; ++b) {
    for (auto& w : sf.shortBand) w[b] = 0;
    sf.illegalShort[b] = 0;
  }
}

void CMp3Layer3Decoder::ReadHuffmanValues(GranuleChannel& g, BitReader& bits, size_t part3End, int* values) {
  const CMp3Huffman& huffman = CMp3Huffman::Instance();
  const uint16_t* longB = m_frame.LongBands();
  const uint16_t* shortB = m_frame.ShortBands();
  // Each big value is a pair, so this is the number of spectral lines.
  const unsigned bigEnd = g.big_values * 2;

  unsigned region1, region2;
  if (!g.window_switching_flag) {
    // Region 0 ends at long band region0_count + 1, and region 1 ends region1_count + 1 bands
    // later; both indices are clamped to 22.
    region1 = longB[std::min(g.region0_count + 1, 22u)];
    region2 = longB[std::min(g.region0_count + g.region1_count + 2, 22u)];
  } else {
    if (g.ShortWindows() && !g.Mixed())
      region1 = 3u * shortB[(g.region0_count + 1) / 3];
    else if (g.Mixed() && !m_frame.Mpeg1())
      region1 = longB[6] + 2u * (shortB[4] - shortB[3]);
    else
      region1 = longB[std::min(g.region0_count + 1, 22u)];
    // With window switching there is no region 2: clamped to bigEnd, it ends where region 1's
    // decode already stopped.
    region2 = 576;
  }
  region1 = std::min(region1, bigEnd);
  region2 = std::min(region2, bigEnd);

  unsigned i = 0;
  const unsigned ends[3] = {region1, region2, bigEnd};
  for (unsigned region = 0; region < 3; ++region) {
    // A region that ends at or before the current line is empty, or cut off by an earlier clamp,
    // and is skipped.
    if (ends[region] <= i) continue;
    huffman.DecodePairs(bits, g.table_select[region], values + i, (ends[region] - i) / 2);
    i = ends[region];
  }
  // Quadruples use table 32 or 33 and run up to part3End; the returned index is the first line
  // left at zero.
  i = huffman.DecodeQuads(bits, 32 + g.count1table_select, part3End, values, i);
  std::fill(values + i, values + 576, 0);
}

}  // namespace engine::mp3
