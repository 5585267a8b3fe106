// Channel decoding of one audio block: exponents, bit allocation, mantissas with dither,
// coupling, rematrixing, inverse transform and the mix into the output channels.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/ac3/ac3_bit_allocation.h"
#include "engine/ac3/ac3_bit_window.h"
#include "engine/ac3/ac3_state.h"

namespace ac3 {

namespace {

bool NothingCoded(const Ac3State& s) {
  if (s.csnroffst != 0) return false;
  for (int i = 0; i < s.bsi.fullChannels; ++i)
    if (s.ch[i].fineSnr != 0) return false;
  if (s.cplInUse && s.ch[kCplChannel].fineSnr != 0) return false;
  if (s.bsi.lfeon && s.ch[kLfeChannel].fineSnr != 0) return false;
  return true;
}

BitAllocationParams ParamsFor(const Ac3State& s, const Ac3Channel& c, bool nothingCoded) {
  BitAllocationParams p;
  p.slowDecay = kSlowDecay[s.sdcycod] >> s.bsi.rateShift;
  p.fastDecay = kFastDecay[s.fdcycod] >> s.bsi.rateShift;
  p.slowGain = kSlowGain[s.sgaincod];
  p.dbKnee = kDbPerBit[s.dbpbcod];
  p.floor = kFloor[s.floorcod];
  p.fastGain = kFastGain[c.fastGainCode] - (s.bsi.syncWord == 0xEED0 ? 64 : 0);
  p.snrOffset = (((s.csnroffst - 15) << 4) + c.fineSnr) << 2;
  p.fastLeak = (s.cplFastLeak << 8) + 768;
  p.slowLeak = (s.cplSlowLeak << 8) + 768;
  p.nothingCoded = nothingCoded;
  return p;
}

// The first bin in [from, end) whose bap is not zero, else end; eight baps at a time.
int ZeroRunEnd(const uint8_t* bap, int from, int end) {
  int bin = from;
  for (; bin + 8 <= end; bin += 8) {
    uint64_t eight;
    std::memcpy(&eight, bap + bin, sizeof(eight));
    if (eight == 0) continue;
    const bool little = std::endian::native == std::endian::little;
    return bin + (little ? std::countr_zero(eight) : std::countl_zero(eight)) / 8;
  }
  while (bin < end && bap[bin] == 0) ++bin;
  return bin;
}

// Reads the mantissas of bins [start, end) as values in (-1, 1); zero-bap bins become 0 (or
// dither when Dither) and are flagged in zeroOut when given. The generator, the groups and the
// bit window stay in locals through the loop: it runs for every bin.
template <bool Dither>
void UnpackMantissas(Ac3State& s, const Ac3Channel& c, int start, int end, float* __restrict out,
                     bool* __restrict zeroOut) {
  const DerivedTables& t = Derived();
  Ac3BitWindow bits(s.reader);
  Ac3MantissaGroups g = s.groups;
  int16_t ditherX = s.ditherX;
  const float ditherScale = s.ditherScale;
  const uint8_t* __restrict bap = c.bap;
  for (int bin = start; bin < end;) {
    float v;
    switch (bap[bin]) {
      case 0: {
        // Zero-bit mantissas come in runs, often to the end of the channel: one pass for the run.
        const int runEnd = ZeroRunEnd(bap, bin + 1, end);
        if constexpr (Dither)
          ditherX = ac3_dither_run(ditherX, ditherScale, out + bin, runEnd - bin);
        else
          std::fill(out + bin, out + runEnd, 0.0f);
        if (zeroOut) std::fill(zeroOut + bin, zeroOut + runEnd, true);
        bin = runEnd;
        continue;
      }
      case 1:
        if (g.left3 == 0) g.next3 = t.group3[bits.Read(5)], g.left3 = 3;
        --g.left3;
        v = *g.next3++;
        break;
      case 2:
        if (g.left5 == 0) g.next5 = t.group5[bits.Read(7)], g.left5 = 3;
        --g.left5;
        v = *g.next5++;
        break;
      case 3:
        v = t.level7[bits.Read(3)];
        break;
      case 4:
        if (g.left11 == 0) g.next11 = t.group11[bits.Read(7)], g.left11 = 2;
        --g.left11;
        v = *g.next11++;
        break;
      case 5:
        v = t.level15[bits.Read(4)];
        break;
      default:
        // Two's complement in the top bits of a 32-bit word.
        v = static_cast<float>(static_cast<int32_t>(bits.Top(kAsymmetricBits[bap[bin]]))) * (1.0f / 2147483648.0f);
        break;
    }
    if (zeroOut) zeroOut[bin] = false;
    out[bin] = v;
    ++bin;
  }
  s.groups = g;
  s.ditherX = ditherX;
}

void DecodeChannel(Ac3State& s, Ac3Channel& c, bool nothingCoded, bool dither) {
  if (c.newExponents) ac3_unpack_exponents(s, c, false);
  if (c.newExponents || s.allocationChanged) ac3_bit_allocation(s, c, ParamsFor(s, c, nothingCoded));
  if (dither)
    UnpackMantissas<true>(s, c, 0, c.endMant, c.coeffs, nullptr);
  else
    UnpackMantissas<false>(s, c, 0, c.endMant, c.coeffs, nullptr);
  // Times 2^-exponent, on whole vectors once every mantissa is read.
  float* __restrict coeffs = c.coeffs;
  const uint8_t* __restrict exps = c.exps;
  for (int bin = 0; bin < c.endMant; ++bin) coeffs[bin] *= ac3_exponent_scale(exps[bin]);
}

void DecodeCouplingChannel(Ac3State& s, bool nothingCoded) {
  Ac3Channel& cpl = s.ch[kCplChannel];
  if (cpl.newExponents) ac3_unpack_exponents(s, cpl, true);
  if (cpl.newExponents || s.allocationChanged) ac3_bit_allocation(s, cpl, ParamsFor(s, cpl, nothingCoded));
  UnpackMantissas<false>(s, cpl, cpl.startMant, cpl.endMant, s.cplMant, s.cplZero);
}

// A coupled channel's high band: the coupling channel times the channel's coordinates. The
// coupling channel's zero-bit mantissas were read as 0; a dithering channel takes the next
// dither value for each in turn instead.
void Decouple(Ac3State& s, int index) {
  Ac3Channel& c = s.ch[index];
  const Ac3Channel& cpl = s.ch[kCplChannel];
  int16_t ditherX = s.ditherX;
  const float ditherScale = s.ditherScale;
  int bin = cpl.startMant;
  for (int band = 0; band < s.cplBands; ++band) {
    float coord = c.cplCoord[band];
    if (s.phaseFlagsInUse && index == 1 && s.phaseFlag[band]) coord = -coord;
    const int end = cpl.startMant + 12 * s.cplBandEnd[band];
    if (c.dither) {
      // The k-th zero of the band takes the generator k steps on: no chain from bin to bin.
      int steps = 0;
      for (; bin < end; ++bin) {
        const bool zero = s.cplZero[bin];
        steps += zero;
        const float m = zero ? ac3_dither_value(ac3_dither_ahead(ditherX, steps), ditherScale) : s.cplMant[bin];
        c.coeffs[bin] = m * ac3_exponent_scale(cpl.exps[bin]) * coord;
      }
      ditherX = ac3_dither_ahead(ditherX, steps);
    } else {
      for (; bin < end; ++bin) c.coeffs[bin] = s.cplMant[bin] * ac3_exponent_scale(cpl.exps[bin]) * coord;
    }
  }
  s.ditherX = ditherX;
}

void ac3_rematrix(Ac3State& s) {
  Ac3Channel& left = s.ch[0];
  Ac3Channel& right = s.ch[1];
  int end = std::min(left.endMant, right.endMant);
  for (int band = 0; band < s.rematrixBands; ++band) {
    if (!s.rematrixFlag[band]) continue;
    int hi = std::min<int>(kRematrixBandStart[band + 1], end);
    for (int bin = kRematrixBandStart[band]; bin < hi; ++bin) {
      float l = left.coeffs[bin], r = right.coeffs[bin];
      left.coeffs[bin] = l + r;
      right.coeffs[bin] = l - r;
    }
  }
}

// Mixes each channel's coefficients into the outputs it feeds, long blocks and block pairs
// apart, and transforms each output's mix once: the transforms are linear, so this is the mix of
// the channels' time samples at a fraction of the transforms (two per block for 5.1 to stereo).
void MixAndTransform(Ac3State& s) {
  const Ac3Channel& cpl = s.ch[kCplChannel];
  bool usedLong[2] = {}, usedShort[2] = {};
  for (int i = 0; i < s.bsi.fullChannels; ++i) {
    const Ac3Channel& c = s.ch[i];
    const int end = s.cplInUse && c.inCoupling ? cpl.endMant : c.endMant;
    for (int o = 0; o < s.outputChannels; ++o) {
      const float gain = s.matrix[i][o];
      if (gain == 0.0f) continue;
      bool& used = c.blockSwitch ? usedShort[o] : usedLong[o];
      float* __restrict mix = c.blockSwitch ? s.mixShort[o] : s.mixLong[o];
      const float* __restrict coeffs = c.coeffs;
      if (!used) {
        for (int k = 0; k < end; ++k) mix[k] = gain * coeffs[k];
        std::memset(mix + end, 0, sizeof(float) * static_cast<size_t>(kMaxBins - end));
        used = true;
      } else {
        for (int k = 0; k < end; ++k) mix[k] += gain * coeffs[k];
      }
    }
  }
  for (int o = 0; o < s.outputChannels; ++o) {
    float* acc = s.acc[o];
    if (usedLong[o]) s.transform.Long(s.mixLong[o], acc);
    if (usedShort[o]) {
      if (!usedLong[o]) {
        s.transform.ShortPair(s.mixShort[o], acc);
      } else {
        s.transform.ShortPair(s.mixShort[o], s.time);
        for (int n = 0; n < 512; ++n) acc[n] += s.time[n];
      }
    }
    s.reached[o] = usedLong[o] || usedShort[o];
  }
}

}  // namespace

void ac3_decode_channels(Ac3State& s) {
  const int nch = s.bsi.fullChannels;
  const bool nothingCoded = NothingCoded(s);
  s.groups = Ac3MantissaGroups{};
  bool couplingDone = false;
  for (int i = 0; i < nch; ++i) {
    Ac3Channel& c = s.ch[i];
    DecodeChannel(s, c, nothingCoded, c.dither);
    if (s.cplInUse && c.inCoupling && !couplingDone) {
      DecodeCouplingChannel(s, nothingCoded);
      couplingDone = true;
    }
  }
  // The LFE channel comes last in the block; it is read so that the next block starts in the
  // right place, and dropped: the outputs built here carry no LFE.
  if (s.bsi.lfeon) DecodeChannel(s, s.ch[kLfeChannel], nothingCoded, false);
  if (s.cplInUse)
    for (int i = 0; i < nch; ++i)
      if (s.ch[i].inCoupling) Decouple(s, i);
  if (s.bsi.acmod == 2) ac3_rematrix(s);
  if (s.reader.Overrun()) ac3_report(s, "ac3_dec: block runs past the end of the frame", true);
  MixAndTransform(s);
}

}  // namespace ac3
