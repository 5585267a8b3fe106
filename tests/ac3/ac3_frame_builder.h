#pragma once
// Builds small synthetic AC-3 frames bit by bit, so that tests can set the fields they are
// about. The default frame is a valid 1/0 frame at 48 kHz, 32 kbit/s, whose blocks carry no
// mantissa bits: every bap is 0, so the output is silence, or dither when dithflag is set.
#include <cstdint>
#include <vector>

namespace ac3_test {

class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (m_bit % 8 == 0) m_bytes.push_back(0);
      if ((value >> i) & 1) m_bytes.back() |= static_cast<uint8_t>(0x80 >> (m_bit % 8));
      ++m_bit;
    }
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_bit = 0;
};

struct FrameFields {
  uint16_t sync = 0x0B77;
  int fscod = 0, frmsizecod = 0, bsid = 8, bsmod = 0, acmod = 1;
  int dialnorm = 31;
  int dialnorm2 = 31;            // second programme of a 1+1 stream
  int addbsiBytes = 0;           // additional bsi skipped by the decoder
  bool dither = false;
  int ditherMask = 3;            // channels whose dithflag follows `dither` (bit per channel)
  int blockSwitchMask = 0;       // channels whose blocks are short pairs (bit per channel)
  bool coupling = false;         // block 0 asks for coupling (with no coupled channel)
  int chbwcod = 0;
  bool blockZeroCouplingStrategy = true;
  int csnroffst = 0, fsnroffst = 0;
  // delta bit allocation of block 0: segments of (offset, length, value)
  std::vector<int> delta;
};

inline std::vector<uint8_t> BuildFrame(const FrameFields& f) {
  BitWriter w;
  w.Put(f.sync, 16);
  w.Put(0, 16);  // crc1, not checked
  w.Put(static_cast<uint32_t>(f.fscod), 2);
  w.Put(static_cast<uint32_t>(f.frmsizecod), 6);
  w.Put(static_cast<uint32_t>(f.bsid), 5);
  w.Put(static_cast<uint32_t>(f.bsmod), 3);
  w.Put(static_cast<uint32_t>(f.acmod), 3);
  if ((f.acmod & 1) && f.acmod != 1) w.Put(0, 2);
  if (f.acmod & 4) w.Put(0, 2);
  if (f.acmod == 2) w.Put(0, 2);
  w.Put(0, 1);  // lfeon
  w.Put(static_cast<uint32_t>(f.dialnorm), 5);
  w.Put(0, 3);  // compre, langcode, audprodie
  if (f.acmod == 0) {
    w.Put(static_cast<uint32_t>(f.dialnorm2), 5);
    w.Put(0, 3);  // compr2e, langcod2e, audprodi2e
  }
  w.Put(0, 2);  // copyrightb, origbs
  w.Put(0, 2);  // timecod1e, timecod2e
  w.Put(f.addbsiBytes > 0 ? 1 : 0, 1);
  if (f.addbsiBytes > 0) {
    w.Put(static_cast<uint32_t>(f.addbsiBytes - 1), 6);
    for (int i = 0; i < f.addbsiBytes; ++i) w.Put(0xA5, 8);
  }
  const int channels = f.acmod == 2 || f.acmod == 0 ? 2 : 1;
  for (int block = 0; block < 6; ++block) {
    for (int c = 0; c < channels; ++c) w.Put((f.blockSwitchMask >> c) & 1, 1);  // blksw
    for (int c = 0; c < channels; ++c) w.Put(f.dither && ((f.ditherMask >> c) & 1) ? 1 : 0, 1);  // dithflag
    w.Put(0, 1);                                                     // dynrnge
    if (f.acmod == 0) w.Put(0, 1);                                   // dynrng2e
    if (block == 0) {
      w.Put(f.blockZeroCouplingStrategy ? 1 : 0, 1);                 // cplstre
      if (f.blockZeroCouplingStrategy) w.Put(f.coupling ? 1 : 0, 1); // cplinu
      if (f.blockZeroCouplingStrategy && f.coupling) {
        for (int c = 0; c < channels; ++c) w.Put(0, 1);              // chincpl
        if (f.acmod == 2) w.Put(0, 1);                               // phsflginu
        w.Put(0, 4), w.Put(0, 4), w.Put(0, 2);                       // cplbegf, cplendf, cplbndstrc
      }
      if (f.acmod == 2) w.Put(0b10000, 5);                           // rematstr + 4 flags
      for (int c = 0; c < channels; ++c) w.Put(1, 2);                // chexpstr D15
      for (int c = 0; c < channels; ++c) w.Put(static_cast<uint32_t>(f.chbwcod), 6);
      int groups = (3 * f.chbwcod + 73 - 1) / 3;
      for (int c = 0; c < channels; ++c) {
        w.Put(10, 4);                                                // absolute exponent
        for (int g = 0; g < groups; ++g) w.Put(62, 7);               // deltas 0, 0, 0
        w.Put(0, 2);                                                 // gainrng
      }
      w.Put(1, 1);                                                   // baie
      w.Put(0b10100101011, 11);                                      // sdcycod..floorcod
      w.Put(1, 1);                                                   // snroffste
      w.Put(static_cast<uint32_t>(f.csnroffst), 6);
      for (int c = 0; c < channels; ++c) {
        w.Put(static_cast<uint32_t>(f.fsnroffst), 4);
        w.Put(4, 3);                                                 // fgaincod
      }
      w.Put(f.delta.empty() ? 0 : 1, 1);                             // deltbaie
      if (!f.delta.empty()) {
        for (int c = 0; c < channels; ++c) w.Put(1, 2);              // deltbae: new
        for (int c = 0; c < channels; ++c) {
          w.Put(static_cast<uint32_t>(f.delta.size() / 3 - 1), 3);
          for (size_t i = 0; i < f.delta.size(); i += 3) {
            w.Put(static_cast<uint32_t>(f.delta[i]), 5);
            w.Put(static_cast<uint32_t>(f.delta[i + 1]), 4);
            w.Put(static_cast<uint32_t>(f.delta[i + 2]), 3);
          }
        }
      }
    } else {
      w.Put(0, 1);                                                   // cplstre
      if (f.acmod == 2) w.Put(0, 1);                                 // rematstr
      for (int c = 0; c < channels; ++c) w.Put(0, 2);                // reuse exponents
      w.Put(0, 3);                                                   // baie, snroffste, deltbaie
    }
    w.Put(0, 1);                                                     // skiple
    // mantissas: none while every bap is 0 (csnroffst 0 and fsnroffst 0)
  }
  std::vector<uint8_t> bytes = w.Bytes();
  size_t frameBytes = 0;
  static const int kKbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (f.frmsizecod < 38 && f.fscod == 0) frameBytes = static_cast<size_t>(kKbps[f.frmsizecod / 2]) * 4;
  else if (f.frmsizecod < 38 && f.fscod == 2) frameBytes = static_cast<size_t>(kKbps[f.frmsizecod / 2]) * 6;
  else frameBytes = 128;
  if (bytes.size() < frameBytes) bytes.resize(frameBytes, 0);
  return bytes;
}

}  // namespace ac3_test
