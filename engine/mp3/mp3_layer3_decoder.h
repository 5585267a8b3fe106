#pragma once
// Decoding of one synchronised layer III frame into 16-bit PCM: side information and CRC,
// the bit reservoir, scale factors and Huffman values per granule and channel, then the
// reconstruction, hybrid filter bank and synthesis.
#include <cstddef>
#include <cstdint>

#include "engine/bit_reader.h"
#include "engine/mp3/mp3_bit_buffer.h"
#include "engine/mp3/mp3_bitstream.h"
#include "engine/mp3/mp3_hybrid_filter.h"
#include "engine/mp3/mp3_reconstruction.h"
#include "engine/mp3/mp3_side_info.h"
#include "engine/mp3/mp3_status.h"
#include "engine/mp3/mp3_synthesis.h"

namespace engine::mp3 {

class CMp3Layer3Decoder {
 public:
  explicit CMp3Layer3Decoder(CMp3Bitstream& bitstream);

  // Called with the bitstream on a frame header; out receives size bytes at most, as
  // outputChannels channels (1 or 2) whatever the frame's own channel mode.
  Mp3Ssc DecodeFrame(int16_t* out, size_t size, unsigned outputChannels, size_t* bytes);
  // Empties the bit reservoir; full also clears the filter-bank and synthesis state.
  void Reset(bool full);

 private:
  bool FillReservoir(unsigned mainDataBytes);
  void DecodeGranule(unsigned gr, BitReader& bits, int16_t*& out);
  void DecodeGranuleWithoutMainData(int16_t*& out);
  void ReadScaleFactors(unsigned gr, unsigned ch, BitReader& bits);
  void ReadMpeg1ScaleFactors(unsigned gr, unsigned ch, BitReader& bits);
  void ReadMpeg2ScaleFactors(unsigned ch, BitReader& bits);
  void ReadHuffmanValues(GranuleChannel& g, BitReader& bits, size_t part3End, int* values);
  // Maps the frame's channels of subband samples into the output channels and synthesises.
  void Synthesize(int16_t*& out);

  CMp3Bitstream& m_bitstream;
  CMp3BitBuffer m_reservoir;
  FrameParams m_frame;
  unsigned m_outputChannels = 0;
  uint32_t m_headerBits = 0;
  uint32_t m_frameLengthBits = 0;
  SideInfo m_side;
  ScaleFactors m_scaleFactors[2];
  int m_values[2][576];
  alignas(64) float m_spectrum[2][576];
  alignas(64) float m_slots[2][18][32];
  // The main data of the frame as one run of bytes, with spare zero bytes behind it.
  uint8_t m_mainData[2048 + 8];
  CMp3HybridFilter m_hybrid;
  CMp3Synthesis m_synthesis;
};

}  // namespace engine::mp3
