/*
 * Turns one granule's decoded integer lines into scaled floats and prepares them for synthesis.
 * NoteNonzeroBands must run on each channel first: Requantize uses the limit it records to skip
 * and clear lines, and ProcessStereo uses its band counts to find the right channel's
 * intensity-coded bands. ProcessStereo addresses short blocks in window order, so it must come
 * before ReorderShortBlocks. ProcessStereo also widens both channels' counts to the larger one,
 * and ReduceAliasing reads them. All constants come from one RequantTables built on first use.
 */
#include "engine/mp3/mp3_reconstruction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_fast_dct.h"
#include "engine/mp3/mp3_power_table.h"
#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

namespace {

// A gain index k counts quarter steps of a power of two. The alias and intensity factors are
// derived from their source coefficients once.
struct RequantTables {
  float gain[128];   // 32768 * 2^(-k / 4)
  float alias_cs[8];
  float alias_ca[8];
  float isRatioLeft[7];  // MPEG-1 intensity: tan(p pi / 12) split into left and right
  float isRatioRight[7];
  float lsfIntensity[2][32];  // MPEG-2: io^p for intensity_scale 0 and 1
  RequantTables() {
    // Example: gain[0] = 32768 and gain[4] = 16384; each further 4 halves the gain.
    for (int k = 0; k < 128; ++k) gain[k] = static_cast<float>(32768.0 * std::pow(2.0, -k / 4.0));
    for (int i = 0; i < 8; ++i) {
      double c = kAliasCoefficients[i];
      // With cs = 1 / root and ca = c / root, cs² + ca² = 1, so each butterfly is a rotation.
      double root = std::sqrt(1.0 + c * c);
      alias_cs[i] = static_cast<float>(1.0 / root);
      alias_ca[i] = static_cast<float>(c / root);
    }
    const double pi = 3.14159265358979323846;
    for (int p = 0; p < 7; ++p) {
      // Position 6 would need tan(pi / 2); its limit puts the whole signal in the left channel.
      if (p == 6) {
        isRatioLeft[p] = 1;
        isRatioRight[p] = 0;
        continue;
      }
      // Example: p = 0 gives left 0 and right 1; p = 3 gives a ratio of 1, so 0.5 each.
      double ratio = std::tan(p * pi / 12);
      isRatioLeft[p] = static_cast<float>(ratio / (1 + ratio));
      isRatioRight[p] = static_cast<float>(1 / (1 + ratio));
    }
    for (int scale = 0; scale < 2; ++scale) {
      double io = scale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
      for (int p = 0; p < 32; ++p) lsfIntensity[scale][p] = static_cast<float>(std::pow(io, p));
    }
  }
};

// A function-local static is built once, on the first call, even when several threads make that
// call.
const RequantTables& TheRequantTables() {
  static const RequantTables tables;
  return tables;
}

// Lines [from, to) get pow43(value) · gain[k]; a k outside the table's 128 steps zeroes them
// instead. Each value must lie within ±kMaxLineMagnitude.
[[gnu::always_inline]] inline void ScaleLines(const int* values, float* out, unsigned from, unsigned to, int k) {
  if (k < 0 || k > 127) {
    std::fill(out + from, out + to, 0.0f);
    return;
  }
  const float gain = TheRequantTables().gain[k];
  // Points at the entry of 0, so a negative value indexes directly.
  const float* pow43 = kSignedPow43.data() + kMaxLineMagnitude;
  // Four lines a vector: the look-ups stay scalar, the products and stores go four at a time.
  unsigned i = from;
  for (; i + 4 <= to; i += 4) {
    const Float4 magnitudes = {pow43[values[i]], pow43[values[i + 1]], pow43[values[i + 2]], pow43[values[i + 3]]};
    Store4(out + i, magnitudes * gain);
  }
  // Finishes the lines left over when the range is not a multiple of four.
  for (; i < to; ++i) out[i] = pow43[values[i]] * gain;
}

// In a mixed block the long bands stand in for short bands 0 to 2, so short processing starts at
// band 3.
unsigned ShortStartBand(const GranuleChannel& g) { return g.Mixed() ? 3 : 0; }

}  // namespace

// The code below reads this table up to index 22 and the short one up to index 13, one past each
// last band.
const uint16_t* FrameParams::LongBands() const { return kSfbLong[versionIndex][sampleRateIndex]; }
const uint16_t* FrameParams::ShortBands() const { return kSfbShort[versionIndex][sampleRateIndex]; }

void NoteNonzeroBands(const FrameParams& frame, const int* values, GranuleChannel& g) {
  unsigned limit = 576;
  // Most of a granule's top lines are zero: eight at a time (one vector test), then one by one.
  auto zeroRun = [values](unsigned end) {
    int any = 0;
    for (unsigned i = end - 8; i < end; ++i) any |= values[i];
    return any == 0;
  };
  while (limit > 8 && zeroRun(limit)) limit -= 8;
  while (limit > 1 && values[limit - 1] == 0) --limit;
  // The limit never drops below 1: an all-zero granule goes from 576 down to 8 in eights, then one
  // by one to 1.
  g.nonzeroLimit = limit;
  const uint16_t* longB = frame.LongBands();
  const uint16_t* shortB = frame.ShortBands();
  g.longBandsNonzero = 0;
  for (unsigned& n : g.shortBandsNonzero) n = 0;
  // Long blocks count the bands whose first line lies below the limit, capped at 22.
  if (!g.ShortWindows()) {
    while (g.longBandsNonzero < 22 && longB[g.longBandsNonzero] < limit) ++g.longBandsNonzero;
    // Rounds up to whole 18-line subbands: a limit of 37 gives 3.
    g.nonzeroSubbands = (limit + 17) / 18;
    return;
  }
  unsigned first = ShortStartBand(g);
  if (g.Mixed()) {
    // The long part ends where long band MixedLongBands() starts, and the count stops at that band
    // or at the limit, whichever is lower.
    unsigned longEnd = longB[frame.MixedLongBands()];
    while (g.longBandsNonzero < frame.MixedLongBands() && longB[g.longBandsNonzero] < std::min(limit, longEnd))
      ++g.longBandsNonzero;
  }
  unsigned lastBand = first;  // band after the last non-zero short band over all windows
  for (unsigned w = 0; w < 3; ++w) {
    g.shortBandsNonzero[w] = first;
    // Every band is scanned, so the last band with a non-zero line sets the count. A window with
    // none keeps the first short band.
    for (unsigned b = first; b < 13; ++b) {
      unsigned width = shortB[b + 1] - shortB[b];
      // In window order a band holds its three windows one after another, each width lines long.
      unsigned start = shortB[b] * 3 + w * width;
      for (unsigned i = 0; i < width; ++i)
        if (values[start + i]) {
          g.shortBandsNonzero[w] = b + 1;
          break;
        }
    }
    lastBand = std::max(lastBand, g.shortBandsNonzero[w]);
  }
  g.nonzeroSubbands = (3u * shortB[lastBand] + 17) / 18;
}

void Requantize(const FrameParams& frame, const GranuleChannel& g, const ScaleFactors& sf,
                const int* values, float* spectrum) {
  const uint16_t* longB = frame.LongBands();
  const uint16_t* shortB = frame.ShortBands();
  // Set by NoteNonzeroBands, which must run first.
  const unsigned limit = g.nonzeroLimit;
  // A scalefactor unit is 2 quarter steps (a factor of 2^-0.5), or 4 (2^-1) with scalefac_scale.
  const int multiplier = 2 + 2 * static_cast<int>(g.scalefac_scale);
  // global_gain 210 with zero scalefactors gives k = 0, the gain 32768. A higher global_gain
  // lowers k and raises the gain.
  const int gainOffset = 210 - static_cast<int>(g.global_gain);
  // Long blocks scale every line below the limit, band after band: only the lines above it
  // need clearing. Short blocks may leave gaps between their windows' bands.
  std::fill(spectrum + (g.ShortWindows() ? 0 : std::min(limit, 576u)), spectrum + 576, 0.0f);

  // Pure short blocks have no long part; a mixed block scales only its MixedLongBands() long bands
  // here.
  unsigned longBands = !g.ShortWindows() ? 22 : g.Mixed() ? frame.MixedLongBands() : 0;
  // Stops at the first band starting at or past the limit; the band holding the limit is scaled
  // only up to it.
  for (unsigned b = 0; b < longBands && longB[b] < limit; ++b) {
    int pre = g.preflag ? kPretab[b] : 0;
    // Example: scalefactor 3 with pretab 1 and multiplier 2 adds 8 to k, which halves the gain
    // twice.
    int k = multiplier * (sf.longBand[b] + pre) + gainOffset;
    ScaleLines(values, spectrum, longB[b], std::min<unsigned>(longB[b + 1], limit), k);
  }
  if (!g.ShortWindows()) return;
  for (unsigned b = ShortStartBand(g); b < 13 && 3u * shortB[b] < limit; ++b) {
    unsigned width = shortB[b + 1] - shortB[b];
    for (unsigned w = 0; w < 3; ++w) {
      unsigned start = shortB[b] * 3 + w * width;
      // Later windows of a band start later, so none of them reaches below the limit either.
      if (start >= limit) break;
      // Each subblock_gain unit is 8 quarter steps, a factor of 2^-2.
      int k = 8 * static_cast<int>(g.subblock_gain[w]) + multiplier * sf.shortBand[w][b] + gainOffset;
      ScaleLines(values, spectrum, start, std::min(start + width, limit), k);
    }
  }
}

namespace {

// m' = (m + s) / √2 and s' = (m − s) / √2 over lines [from, to).
void MidSide(float* left, float* right, unsigned from, unsigned to) {
  const float scale = static_cast<float>(1.0 / std::sqrt(2.0));
  for (unsigned i = from; i < to; ++i) {
    float m = left[i], s = right[i];
    left[i] = (m + s) * scale;
    right[i] = (m - s) * scale;
  }
}

// Intensity stereo of the lines [from, to) with position p; false when p marks the band as
// not intensity coded.
bool IntensityBand(const FrameParams& frame, const GranuleChannel& right, unsigned p, unsigned illegal,
                   float* l, float* r, unsigned from, unsigned to) {
  // The scalefactor read into that band's position equals the value marking it as not intensity
  // coded.
  if (p == illegal) return false;
  const RequantTables& t = TheRequantTables();
  float kl, kr;
  if (frame.Mpeg1()) {
    // Positions above 6 have no ratio, so the band falls back like an uncoded one.
    if (p > 6) return false;
    kl = t.isRatioLeft[p];
    kr = t.isRatioRight[p];
  } else {
    // Odd positions lower the left channel by io^((p + 1) / 2), even ones the right by io^(p / 2),
    // clamped to the 32 powers. Example: p = 3 with intensity_scale 0 gives kl = 2^-0.5 and kr =
    // 1.
    const float* powers = t.lsfIntensity[right.intensity_scale & 1];
    unsigned half = (p + 1) / 2;
    if (half > 31) half = 31;
    if (p == 0) {
      kl = kr = 1;
    } else if (p & 1) {
      kl = powers[half];
      kr = 1;
    } else {
      kl = 1;
      kr = powers[p / 2 > 31 ? 31 : p / 2];
    }
  }
  // The right channel is rebuilt from the left channel's lines; the left one is scaled in place.
  for (unsigned i = from; i < to; ++i) {
    float x = l[i];
    l[i] = x * kl;
    r[i] = x * kr;
  }
  return true;
}

void StereoLines(const FrameParams& frame, const GranuleChannel& right, bool intensityBand, unsigned p,
                 unsigned illegal, float* l, float* r, unsigned from, unsigned to) {
  // A band that is not intensity coded gets mid/side when the frame enables it, and is otherwise
  // left as it is.
  if (intensityBand && IntensityBand(frame, right, p, illegal, l, r, from, to)) return;
  if (frame.MidSide()) MidSide(l, r, from, to);
}

}  // namespace

void ProcessStereo(const FrameParams& frame, GranuleChannel* g, const ScaleFactors& rightSf,
                   float (*spectrum)[576]) {
  if (frame.channels != 2) return;
  float* l = spectrum[0];
  float* r = spectrum[1];
  GranuleChannel& right = g[1];
  // Both channels are zero above the larger of the two limits.
  const unsigned limit = std::max(g[0].nonzeroLimit, g[1].nonzeroLimit);
  const bool intensity = frame.Intensity();
  const uint16_t* longB = frame.LongBands();
  const uint16_t* shortB = frame.ShortBands();

  if (!intensity) {
    if (frame.MidSide()) MidSide(l, r, 0, limit);
  } else if (!right.ShortWindows()) {
    for (unsigned b = 0; b < 22; ++b) {
      // Band 21 reuses band 20's position and illegal value.
      unsigned own = std::min(b, 20u);  // the last band has no position of its own
      StereoLines(frame, right, b >= right.longBandsNonzero, rightSf.longBand[own], rightSf.illegalLong[own], l,
                  r, longB[b], longB[b + 1]);
    }
  } else {
    if (right.Mixed()) {
      // The long part of a mixed block tests each band's start against the right channel's limit.
      for (unsigned b = 0; b < frame.MixedLongBands(); ++b)
        StereoLines(frame, right, longB[b] >= right.nonzeroLimit, rightSf.longBand[b], rightSf.illegalLong[b], l,
                    r, longB[b], longB[b + 1]);
    }
    for (unsigned b = right.Mixed() ? 3 : 0; b < 13; ++b) {
      unsigned width = shortB[b + 1] - shortB[b];
      for (unsigned w = 0; w < 3; ++w) {
        unsigned start = shortB[b] * 3 + w * width;
        // Short band 12 reuses band 11's position and illegal value.
        unsigned own = std::min(b, 11u);
        StereoLines(frame, right, b >= right.shortBandsNonzero[w], rightSf.shortBand[w][own],
                    rightSf.illegalShort[own], l, r, start, start + width);
      }
    }
  }

  // Intensity fills the right channel wherever the left one has lines.
  for (unsigned ch = 0; ch < 2; ++ch) {
    // g[0] is widened first, so g[1]'s maxima still compare against the combined values and come
    // out the same.
    g[ch].nonzeroLimit = limit;
    g[ch].nonzeroSubbands = std::max(g[0].nonzeroSubbands, g[1].nonzeroSubbands);
    g[ch].longBandsNonzero = std::max(g[0].longBandsNonzero, g[1].longBandsNonzero);
    for (unsigned w = 0; w < 3; ++w)
      g[ch].shortBandsNonzero[w] = std::max(g[0].shortBandsNonzero[w], g[1].shortBandsNonzero[w]);
  }
}

// Requires every short band to be at most 96 lines wide, the size of regrouped.
void ReorderShortBlocks(const FrameParams& frame, const GranuleChannel& g, float* spectrum) {
  if (!g.ShortWindows()) return;
  const uint16_t* shortB = frame.ShortBands();
  float regrouped[3 * 96];
  for (unsigned b = ShortStartBand(g); b < 13; ++b) {
    unsigned width = shortB[b + 1] - shortB[b];
    float* band = spectrum + shortB[b] * 3;
    for (unsigned w = 0; w < 3; ++w)
      for (unsigned i = 0; i < width; ++i) regrouped[3 * i + w] = band[w * width + i];
    std::memcpy(band, regrouped, 3 * width * sizeof(float));
  }
}

void ReduceAliasing(const FrameParams& frame, const GranuleChannel& g, float* spectrum) {
  // Long blocks need boundaries only up to the one just above the last non-zero subband, at most
  // 31 of them. A mixed block needs the boundaries inside its long part, and pure short blocks
  // need none.
  unsigned boundaries;
  if (!g.ShortWindows())
    boundaries = std::min(31u, g.nonzeroSubbands);
  else if (g.Mixed())
    boundaries = frame.MixedLongSubbands() - 1;
  else
    return;
  const RequantTables& t = TheRequantTables();
  // The eight butterflies of a boundary in two groups of four: the lines below it run
  // downwards, so they are read and written reversed.
  const Float4 cs[2] = {Load4(t.alias_cs), Load4(t.alias_cs + 4)};
  const Float4 ca[2] = {Load4(t.alias_ca), Load4(t.alias_ca + 4)};
  for (unsigned sb = 1; sb <= boundaries; ++sb) {
    // Boundary sb lies between subbands sb − 1 and sb, 18 lines each.
    float* boundary = spectrum + 18 * sb;
    for (int half = 0; half < 2; ++half) {
      float* lower = boundary - 4 - 4 * half;  // lines -1 - 4 half down to -4 - 4 half
      float* upper = boundary + 4 * half;
      const Float4 a = Reverse4(Load4(lower)), b = Load4(upper);
      // lower' = lower · cs − upper · ca and upper' = upper · cs + lower · ca, using butterfly i's
      // coefficients for lines −1 − i and i.
      Store4(lower, Reverse4(a * cs[half] - b * ca[half]));
      Store4(upper, b * cs[half] + a * ca[half]);
    }
  }
}

}  // namespace engine::mp3
