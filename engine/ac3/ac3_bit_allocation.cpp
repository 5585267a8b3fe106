// Exponent expansion and the parametric bit allocation of ATSC A/52 clause 7.2.
#include <algorithm>
#include <cstring>

#include "engine/ac3/ac3_bit_allocation.h"
#include "engine/ac3/ac3_bit_window.h"
#include "engine/ac3/ac3_state.h"

namespace ac3 {

namespace {

// The largest exponent a group starts from: the coupling channel's 4-bit absolute exponent
// counts in steps of two; every exponent after it is 0 to 24.
constexpr int kMaxStartExponent = 30;

// The exponents a 7-bit group code makes from the previous exponent, packed as the
// bytes 0 to 2 of a word: each is the one before plus the code's difference (-2 to +2, up to +3
// for the codes above 124 that no encoder writes), kept within 0 to 24 so that a damaged stream
// still gives usable exponents. One look-up per group instead of a chain of three sums and
// bounds.
struct ExponentSteps {
  uint32_t packed[kMaxStartExponent + 1][128];
  constexpr ExponentSteps() : packed() {
    for (int prev = 0; prev <= kMaxStartExponent; ++prev) {
      for (int code = 0; code < 128; ++code) {
        const int e0 = std::clamp(prev + code / 25 - 2, 0, 24);
        const int e1 = std::clamp(e0 + code % 25 / 5 - 2, 0, 24);
        const int e2 = std::clamp(e1 + code % 5 - 2, 0, 24);
        packed[prev][code] = static_cast<uint32_t>(e0 | e1 << 8 | e2 << 16);
      }
    }
  }
};
constexpr ExponentSteps kExponentSteps;

}  // namespace

void ac3_unpack_exponents(Ac3State& s, Ac3Channel& c, bool coupling) {
  const size_t resume = s.reader.Position();
  s.reader.SetPosition(c.expPosition);
  int prev = c.absExp;
  int bin = coupling ? c.startMant : 0;
  if (!coupling) c.exps[bin++] = static_cast<uint8_t>(std::min(prev, 24));
  {
    Ac3BitWindow bits(s.reader);
    const int size = c.groupSize;
    // The groups end inside the array unless a damaged header asks for more bins than it has.
    const int groups = std::min(c.groups, (kMaxBins - bin) / (3 * size));
    for (int g = 0; g < groups; ++g) {
      const uint32_t packed = kExponentSteps.packed[prev][bits.Read(7)];
      const auto e0 = static_cast<uint8_t>(packed), e1 = static_cast<uint8_t>(packed >> 8);
      const auto e2 = static_cast<uint8_t>(packed >> 16);
      prev = e2;
      if (size == 1) {
        c.exps[bin] = e0, c.exps[bin + 1] = e1, c.exps[bin + 2] = e2;
      } else {
        std::memset(c.exps + bin, e0, static_cast<size_t>(size));
        std::memset(c.exps + bin + size, e1, static_cast<size_t>(size));
        std::memset(c.exps + bin + 2 * size, e2, static_cast<size_t>(size));
      }
      bin += 3 * size;
    }
    // Groups past that point, written as far as the array goes.
    for (int g = groups; g < c.groups; ++g) {
      const uint32_t packed = kExponentSteps.packed[prev][bits.Read(7)];
      for (int i = 0; i < 3; ++i)
        for (int r = 0; r < size && bin < kMaxBins; ++r) c.exps[bin++] = static_cast<uint8_t>(packed >> (8 * i));
      prev = static_cast<int>(packed >> 16);
    }
  }
  s.reader.SetPosition(resume);
}

namespace {

// The log-addition of a band's power spectral densities, read by the difference of its two terms
// in one table, without the absolute value and the bound on the table's own index: the sum
// over a band's bins is one long chain of these. A density is 3072 - 128 x (exponent 0 to 24),
// so 0 to 3072, and a sum over a band (at most 24 bins) at most 64 above its largest term.
constexpr int kMaxPsd = 3072;
constexpr int kMaxBandSum = kMaxPsd + 23 * 64;
struct LogAddByDifference {
  uint8_t value[kMaxPsd + kMaxBandSum + 1];  // for differences -kMaxPsd to kMaxBandSum
  LogAddByDifference() {
    for (int diff = -kMaxPsd; diff <= kMaxBandSum; ++diff)
      value[diff + kMaxPsd] = kLogAdd[std::min(std::abs(diff) >> 1, 255)];
  }
};
const LogAddByDifference kLogAddByDifference;

// The log-addition of a band's running sum and a bin's density.
int LogAdd(int sum, int psd) { return std::max(sum, psd) + kLogAddByDifference.value[sum - psd + kMaxPsd]; }

int LowComp(int a, int b0, int b1, int band) {
  if (band < 7) {
    if (b0 + 256 == b1) return 384;
    if (b0 > b1) return std::max(0, a - 64);
  } else if (band < 20) {
    if (b0 + 256 == b1) return 320;
    if (b0 > b1) return std::max(0, a - 64);
  } else {
    return std::max(0, a - 128);
  }
  return a;
}

}  // namespace

void expand_delta(Ac3State& s, const Ac3Channel& c, int* delta) {
  std::fill(delta, delta + kBands, 0);
  if (c.deltaMode != 0 && c.deltaMode != 1) return;
  int band = 0;
  for (int seg = 0; seg < c.deltaSegments; ++seg) {
    band += c.deltaOffset[seg];
    int value = c.deltaValue[seg] >= 4 ? (c.deltaValue[seg] - 3) << 7 : (c.deltaValue[seg] - 4) << 7;
    for (int k = 0; k < c.deltaLength[seg]; ++k) {
      if (band > kBands - 1) ac3_report(s, "expand_delta: delta bit alloc past end of array", true);
      delta[band++] = value;
    }
  }
}

void ac3_bit_allocation(Ac3State& s, Ac3Channel& c, const BitAllocationParams& p) {
  const int start = c.startMant, end = c.endMant;
  if (end <= start) return;
  const uint8_t* bandOf = Derived().bandOfBin;
  int delta[kBands];
  expand_delta(s, c, delta);  // checked even when nothing is coded: a bad segment is a bad block
  if (p.nothingCoded) {  // csnroffst and every fine offset zero
    std::fill(c.bap + start, c.bap + end, 0);
    return;
  }
  int psd[kMaxBins];
  for (int bin = start; bin < end; ++bin) psd[bin] = 3072 - (c.exps[bin] << 7);

  int bandPsd[kBands];
  int j = start;
  int k = bandOf[start];
  int lastBin;
  do {
    lastBin = std::min<int>(kBandStart[k + 1], end);
    bandPsd[k] = psd[j++];
    for (; j < lastBin; ++j) bandPsd[k] = LogAdd(bandPsd[k], psd[j]);
    ++k;
  } while (end > lastBin);

  const int bandStart = bandOf[start];
  const int bandEnd = bandOf[end - 1] + 1;
  int excite[kBands];
  int fastLeak = 0, slowLeak = 0, begin;
  if (bandStart == 0) {
    const bool lfe = bandEnd == 7;
    int lowComp = LowComp(0, bandPsd[0], bandPsd[1], 0);
    excite[0] = bandPsd[0] - p.fastGain - lowComp;
    lowComp = LowComp(lowComp, bandPsd[1], bandPsd[2], 1);
    excite[1] = bandPsd[1] - p.fastGain - lowComp;
    begin = 7;
    for (int band = 2; band < 7; ++band) {
      bool last = lfe && band == 6;
      if (!last) lowComp = LowComp(lowComp, bandPsd[band], bandPsd[band + 1], band);
      fastLeak = bandPsd[band] - p.fastGain;
      slowLeak = bandPsd[band] - p.slowGain;
      excite[band] = fastLeak - lowComp;
      if (!last && bandPsd[band] <= bandPsd[band + 1]) {
        begin = band + 1;
        break;
      }
    }
    for (int band = begin; band < std::min(bandEnd, 22); ++band) {
      if (!(lfe && band == 6)) lowComp = LowComp(lowComp, bandPsd[band], bandPsd[band + 1], band);
      fastLeak = std::max(fastLeak - p.fastDecay, bandPsd[band] - p.fastGain);
      slowLeak = std::max(slowLeak - p.slowDecay, bandPsd[band] - p.slowGain);
      excite[band] = std::max(fastLeak - lowComp, slowLeak);
    }
    begin = 22;
  } else {
    begin = bandStart;
    fastLeak = p.fastLeak;
    slowLeak = p.slowLeak;
  }
  for (int band = begin; band < bandEnd; ++band) {
    fastLeak = std::max(fastLeak - p.fastDecay, bandPsd[band] - p.fastGain);
    slowLeak = std::max(slowLeak - p.slowDecay, bandPsd[band] - p.slowGain);
    excite[band] = std::max(fastLeak, slowLeak);
  }

  int mask[kBands];
  for (int band = bandStart; band < bandEnd; ++band) {
    int e = excite[band];
    if (bandPsd[band] < p.dbKnee) e += (p.dbKnee - bandPsd[band]) >> 2;
    mask[band] = std::max(e, static_cast<int>(kHearingThreshold[band >> s.bsi.rateShift][s.bsi.fscod]));
    mask[band] += delta[band];
  }

  // Each bin's masking level, then the bap of every bin: the address loop runs on whole vectors,
  // the table look-up after it.
  int binMask[kMaxBins];
  int i = start;
  j = bandStart;
  do {
    lastBin = std::min<int>(kBandStart[j + 1], end);
    int m = mask[j] - p.snrOffset - p.floor;
    if (m < 0) m = 0;
    m = (m & 0x1fe0) + p.floor;
    for (; i < lastBin; ++i) binMask[i] = m;
    ++j;
  } while (end > lastBin);
  uint8_t address[kMaxBins];
  for (i = start; i < end; ++i) address[i] = static_cast<uint8_t>(std::clamp((psd[i] - binMask[i]) >> 5, 0, 63));
  for (i = start; i < end; ++i) c.bap[i] = kBapFromAddress[address[i]];
}

}  // namespace ac3
