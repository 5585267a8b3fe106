// Side information of one audio block (audblk() up to the mantissas), with the consistency
// checks that make a damaged or unsupported block fatal instead of misread.
#include <cmath>

#include "engine/ac3/ac3_state.h"

namespace ac3 {

namespace {

// Reads n bits as an int; bits past the end of the frame read as zero and only set the overrun
// flag checked at the end of xdcall.
int Bits(Ac3State& s, unsigned n) { return static_cast<int>(s.reader.Read(n)); }

// A dynamic-range word as a gain, scaled by the caller's boost or cut factor in compression
// mode 2 (mode 0 ignores the words; mode 1 applies them as they are).
float DynamicRangeGain(const Ac3State& s, int word) {
  // Bits 5 to 7 are a signed exponent: 4 to 7 become -4 to -1. For example, word 0xE0 gives x = -1
  // and a mantissa of 32/32, so the gain is 0.5.
  int x = (word >> 5) & 7;
  if (x >= 4) x -= 8;
  float gain = std::ldexp(static_cast<float>(32 + (word & 31)) / 32.0f, x);
  // Mode 0 still reads the word, so the bit position stays right, but it always returns unity
  // gain.
  if (s.compression == 0) return 1.0f;
  if (s.compression == 2) {
    float factor = gain > 1.0f ? s.params.boostFactor : s.params.cutFactor;
    gain = std::pow(gain, factor);
  }
  return gain;
}

void ReadDelta(Ac3State& s, Ac3Channel& c) {
  // The segment count is coded minus one, so 3 bits give 1 to 8 segments, which matches the
  // eight-entry delta arrays.
  c.deltaSegments = Bits(s, 3) + 1;
  for (int seg = 0; seg < c.deltaSegments; ++seg) {
    c.deltaOffset[seg] = static_cast<uint8_t>(Bits(s, 5));
    c.deltaLength[seg] = static_cast<uint8_t>(Bits(s, 4));
    c.deltaValue[seg] = static_cast<uint8_t>(Bits(s, 3));
  }
}

// Records where a channel's exponent groups are and skips them; they are expanded when the
// channel is decoded.
void RecordExponents(Ac3State& s, Ac3Channel& c, int absBits, int groups) {
  c.absExp = Bits(s, static_cast<unsigned>(absBits));
  c.groups = groups;
  // D15, D25 and D45 (strategies 1, 2 and 3) give group sizes 1, 2 and 4.
  c.groupSize = 1 << (c.expStrategy - 1);
  c.expPosition = s.reader.Position();
  c.newExponents = true;
  // Each group is 7 bits, so skipping groups * 7 bits moves the reader past them to the next
  // field.
  s.reader.Skip(static_cast<size_t>(groups) * 7);
}

}  // namespace

void xdcall(Ac3State& s, int block) {
  const Ac3Bsi& b = s.bsi;
  const int nch = b.fullChannels;
  // Only channels whose exponents are read in this block are marked new below.
  for (int i = 0; i < kChannelSlots; ++i) s.ch[i].newExponents = false;
  // Block 0 always needs a fresh bit allocation; later blocks set this only when a parameter
  // arrives.
  s.allocationChanged = block == 0;

  for (int i = 0; i < nch; ++i) s.ch[i].blockSwitch = Bits(s, 1) != 0;
  for (int i = 0; i < nch; ++i) s.ch[i].dither = Bits(s, 1) != 0;
  if (Bits(s, 1)) s.dynrng[0] = DynamicRangeGain(s, Bits(s, 8));
  if (b.acmod == 0 && Bits(s, 1)) s.dynrng[1] = DynamicRangeGain(s, Bits(s, 8));

  // coupling strategy
  if (Bits(s, 1)) {
    s.allocationChanged = true;
    s.cplInUse = Bits(s, 1) != 0;
    if (s.cplInUse) {
      // A fatal report throws, so decoding of this frame stops here.
      if (b.acmod == 0) ac3_report(s, "xdcall: can't couple in 1+1 dual mono mode", true);
      for (int i = 0; i < nch; ++i) s.ch[i].inCoupling = Bits(s, 1) != 0;
      s.phaseFlagsInUse = b.acmod == 2 && Bits(s, 1) != 0;
      s.cplBegin = Bits(s, 4);
      s.cplEnd = Bits(s, 4);
      // The count of coupling sub-bands: cplBegin 2 and cplEnd 5 give 6.
      s.cplSubbands = 3 + s.cplEnd - s.cplBegin;
      if (s.cplSubbands < 1) ac3_report(s, "xdcall: coupling ends before it begins", true);
      s.cplBands = 0;
      for (int sb = 0; sb < s.cplSubbands; ++sb) {
        // The first sub-band always opens a band; a set bit merges a later sub-band into the
        // previous band. With 4 sub-bands and merge bits 0, 1, 0, cplBandEnd becomes {1, 3, 4}.
        bool joins = sb > 0 && Bits(s, 1) != 0;
        if (!joins) ++s.cplBands;
        s.cplBandEnd[s.cplBands - 1] = static_cast<uint8_t>(sb + 1);
      }
    } else {
      for (int i = 0; i < nch; ++i) s.ch[i].inCoupling = false;
    }
  } else if (block == 0) {
    ac3_report(s, "xdcall: trying to reuse coupling strategy in block 0", true);
  }
  Ac3Channel& cpl = s.ch[kCplChannel];
  if (s.cplInUse) {
    // Coupling covers bins 12 apiece from 37: cplBegin 2 and cplEnd 5 give bins 61 up to 133.
    cpl.startMant = s.cplBegin * 12 + 37;
    cpl.endMant = (s.cplEnd + 3) * 12 + 37;
    bool anyCoords = false;
    for (int i = 0; i < nch; ++i) {
      Ac3Channel& c = s.ch[i];
      if (!c.inCoupling) continue;
      c.coordsSent = Bits(s, 1) != 0;
      if (!c.coordsSent) continue;
      anyCoords = true;
      int master = Bits(s, 2);
      for (int band = 0; band < s.cplBands; ++band) {
        int exp = Bits(s, 4);
        int mant = Bits(s, 4);
        // Exponent 15 keeps a denormal mantissa (mant/16); the other exponents add the implied
        // leading bit, giving (mant+16)/32.
        float value = exp == 15 ? mant / 16.0f : (mant + 16) / 32.0f;
        // The coordinates carry three bits of headroom: times 8.
        c.cplCoord[band] = std::ldexp(value, 3 - exp - 3 * master);
      }
    }
    // Phase flags exist only in 2/0 mode and only when some channel sent new coordinates.
    if (b.acmod == 2 && s.phaseFlagsInUse && anyCoords)
      for (int band = 0; band < s.cplBands; ++band) s.phaseFlag[band] = static_cast<uint8_t>(Bits(s, 1));
  }

  // rematrixing
  if (b.acmod == 2) {
    if (Bits(s, 1)) {
      // Coupling that starts low covers the upper rematrix bands: none, or cplBegin above 2,
      // leaves 4 bands; cplBegin 1 or 2 leaves 3; cplBegin 0 leaves 2.
      s.rematrixBands = !s.cplInUse ? 4 : s.cplBegin > 2 ? 4 : s.cplBegin > 0 ? 3 : 2;
      for (int i = 0; i < s.rematrixBands; ++i) s.rematrixFlag[i] = Bits(s, 1) != 0;
    } else if (block == 0) {
      ac3_report(s, "xdcall: trying to reuse rematrix flags in block 0", true);
    }
  }

  // exponent strategies and bandwidth
  if (s.cplInUse) {
    cpl.expStrategy = Bits(s, 2);
    if (cpl.expStrategy == 0 && block == 0) ac3_report(s, "xdcall: trying to reuse CPL exp strategy in block 0", true);
  }
  for (int i = 0; i < nch; ++i) {
    s.ch[i].expStrategy = Bits(s, 2);
    if (s.ch[i].expStrategy == 0 && block == 0) ac3_report(s, "xdcall: trying to reuse exponent strategy in block 0", true);
  }
  Ac3Channel& lfe = s.ch[kLfeChannel];
  if (b.lfeon) {
    lfe.expStrategy = Bits(s, 1);
    if (lfe.expStrategy == 0 && block == 0) ac3_report(s, "xdcall: trying to reuse LFE exp strategy in block 0", true);
    lfe.startMant = 0;
    lfe.endMant = 7;
  }
  for (int i = 0; i < nch; ++i) {
    Ac3Channel& c = s.ch[i];
    c.startMant = 0;
    if (c.expStrategy != 0) {
      // Only channels outside coupling send a bandwidth code; coupled channels end where coupling
      // begins.
      if (!c.inCoupling || !s.cplInUse) {
        int bandwidth = Bits(s, 6);
        if (bandwidth > 60) ac3_report(s, "xdcall: chbwcod too high", true);
        // The largest allowed code, 60, gives endMant 253, which stays within the 256 bins.
        c.endMant = 3 * bandwidth + 73;
      } else {
        c.endMant = cpl.startMant;
      }
    } else if (c.inCoupling && s.cplInUse) {
      // A reused strategy keeps the old exponents but still ends a coupled channel at the coupling
      // start.
      c.endMant = cpl.startMant;
    }
  }

  // exponents: absolute values now, groups later
  if (s.cplInUse && cpl.expStrategy != 0) {
    // With bins 61 to 133 and D15 there are 72 / 3 = 24 groups.
    int groups = (cpl.endMant - cpl.startMant) / (3 << (cpl.expStrategy - 1));
    RecordExponents(s, cpl, 4, groups);
    // The coupling channel's absolute exponent is stored as twice the 4-bit value.
    cpl.absExp <<= 1;
  }
  for (int i = 0; i < nch; ++i) {
    Ac3Channel& c = s.ch[i];
    if (c.expStrategy == 0) continue;
    int grp = 3 << (c.expStrategy - 1);
    // Bin 0 is the absolute exponent, so the grouped bins are 1 to endMant-1: endMant 253 with D15
    // gives (252 + 0) / 3 = 84 groups.
    int groups = (c.endMant - 1 + grp - 3) / grp;
    RecordExponents(s, c, 4, groups);
    c.gainRange = Bits(s, 2);
  }
  if (b.lfeon && lfe.expStrategy != 0) {
    // A set LFE strategy bit always means D15 over 7 bins, which is 2 groups.
    lfe.expStrategy = 1;
    RecordExponents(s, lfe, 4, 2);
  }

  // bit allocation parameters
  if (Bits(s, 1)) {
    s.allocationChanged = true;
    s.sdcycod = Bits(s, 2);
    s.fdcycod = Bits(s, 2);
    s.sgaincod = Bits(s, 2);
    s.dbpbcod = Bits(s, 2);
    s.floorcod = Bits(s, 3);
  } else if (block == 0) {
    ac3_report(s, "xdcall: trying to reuse bit allocation info in block 0", true);
  }
  if (Bits(s, 1)) {
    s.allocationChanged = true;
    s.csnroffst = Bits(s, 6);
    if (s.cplInUse) {
      cpl.fineSnr = Bits(s, 4);
      cpl.fastGainCode = Bits(s, 3);
    }
    for (int i = 0; i < nch; ++i) {
      s.ch[i].fineSnr = Bits(s, 4);
      s.ch[i].fastGainCode = Bits(s, 3);
    }
    if (b.lfeon) {
      lfe.fineSnr = Bits(s, 4);
      lfe.fastGainCode = Bits(s, 3);
    }
  } else if (block == 0) {
    ac3_report(s, "xdcall: trying to reuse SNR offsets in block 0", true);
  }
  if (s.cplInUse) {
    if (Bits(s, 1)) {
      s.allocationChanged = true;
      s.cplFastLeak = Bits(s, 3);
      s.cplSlowLeak = Bits(s, 3);
    } else if (block == 0) {
      ac3_report(s, "xdcall: trying to reuse cpl leak terms in block 0", true);
    }
  }

  // delta bit allocation: a block 0 that sends none has none
  if (block == 0)
    for (int i = 0; i < kChannelSlots; ++i) s.ch[i].deltaMode = 2;
  // When the block sends delta data, each mode is read first, and only mode 1 is followed by
  // segments, coupling channel before the full channels.
  if (Bits(s, 1)) {
    s.allocationChanged = true;
    if (s.cplInUse) cpl.deltaMode = Bits(s, 2);
    for (int i = 0; i < nch; ++i) s.ch[i].deltaMode = Bits(s, 2);
    if (s.cplInUse && cpl.deltaMode == 1) ReadDelta(s, cpl);
    for (int i = 0; i < nch; ++i)
      if (s.ch[i].deltaMode == 1) ReadDelta(s, s.ch[i]);
  }

  // skiple and skipl: the skip length is in bytes, so it is multiplied by 8 bits.
  if (Bits(s, 1)) s.reader.Skip(static_cast<size_t>(Bits(s, 9)) * 8);
  // The reader yields zeros past the frame end, so one overrun test here covers every field read
  // above.
  if (s.reader.Overrun()) ac3_report(s, "xdcall: block runs past the end of the frame", true);
}

}  // namespace ac3
