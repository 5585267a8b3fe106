/*
 * Reads the body of one channel's stream, given its channel info and global gain, and turns it
 * into a dequantised spectrum. Read runs the steps in syntax order: section codebooks per group,
 * scale factors delta-coded from the global gain, then pulse, TNS and spectral data, then pulses
 * on long windows and dequantisation. All steps share m_info, which Read sets, and the per-group
 * band arrays m_codebook and m_scaleFactor. The spectral reader fills m_quantised and Dequantise
 * turns it into m_spectrum. ApplyTns later filters m_spectrum in place with the TNS data Read
 * stored.
 */
#include "engine/aac/block.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/aac/decoder_tables.h"

namespace engine::aac {

// m_info is kept for the later steps and for ApplyTns, so info must outlive them. Gain control
// data is refused before the spectral data. Pulses are applied to long windows only, and before
// Dequantise, which needs the final quantised values.
void CBlock::Read(CBitStream& bits, const CChannelInfo& info, int globalGain) {
  m_info = &info;
  ReadSectionData(bits);
  ReadScaleFactors(bits, globalGain);
  ReadPulseData(bits);
  ReadTnsData(bits);
  if (bits.GetBits(1) != 0) throw EUnimplemented();  // gain_control_data_present
  ReadSpectralData(bits);
  if (!info.IsShort()) ApplyPulses();
  Dequantise();
}

void CBlock::ReadSectionData(CBitStream& bits) {
  const CChannelInfo& info = *m_info;
  // Section lengths take 3 bits in short windows and 5 in long ones. A piece equal to the escape
  // (7 or 31) means another piece follows. Example, long: pieces 31 then 4 give a length of 35
  // bands.
  const int lengthBits = info.IsShort() ? 3 : 5;
  const int escape = (1 << lengthBits) - 1;
  for (int g = 0; g < info.m_numGroups; ++g) {
    int band = 0;
    while (band < info.m_maxSfb) {
      const int codebook = static_cast<int>(bits.GetBits(4));
      // Codebook 12 is refused as invalid and 13 raises ENoiseSubstitution, before any band is
      // assigned.
      if (codebook == 12) throw EInvalidCodeBook();
      if (codebook == 13) throw ENoiseSubstitution();
      int length = 0;
      int piece;
      do {
        piece = static_cast<int>(bits.GetBits(lengthBits));
        length += piece;
        // A section may not run past max_sfb; refusing early also bounds this loop.
        if (band + length > info.m_maxSfb) throw EInvalidData("Section Beyond max_sfb");
      } while (piece == escape);
      for (int i = 0; i < length; ++i) m_codebook[g][band + i] = static_cast<uint8_t>(codebook);
      // An empty section moves nothing; the loop still ends, as every pass consumes input.
      band += length;
    }
    // Bands past max_sfb are marked with codebook 0, so any reader of all 64 entries sees them as
    // empty.
    for (int b = info.m_maxSfb; b < 64; ++b) m_codebook[g][b] = 0;
  }
}

void CBlock::ReadScaleFactors(CBitStream& bits, int globalGain) {
  const CChannelInfo& info = *m_info;
  const HuffmanDecoder& decoder = DecoderTables::Get().ScaleFactorDecoder();
  // Two running values: ordinary scale factors start at the global gain and intensity positions at
  // 0. Each code adds symbol - 60. Example: global gain 100 with symbols 62 then 57 gives 102 then
  // 99.
  int scaleFactor = globalGain;
  int intensityPosition = 0;
  for (int g = 0; g < info.m_numGroups; ++g) {
    for (int b = 0; b < info.m_maxSfb; ++b) {
      const int codebook = m_codebook[g][b];
      // Bands of codebook 0 carry no scale factor code.
      if (codebook == 0) {
        m_scaleFactor[g][b] = 0;
        continue;
      }
      const int symbol = decoder.Decode(bits);
      if (symbol < 0) throw EInvalidData("Invalid Scale Factor Code");
      if (codebook == kIntensityOutOfPhase || codebook == kIntensityInPhase) {
        intensityPosition += symbol - 60;
        m_scaleFactor[g][b] = intensityPosition;
      } else {
        scaleFactor += symbol - 60;
        if (scaleFactor < 0 || scaleFactor > 255) throw EInvalidData("Scale Factor Out Of Range");
        m_scaleFactor[g][b] = scaleFactor;
      }
    }
  }
}

void CBlock::ReadPulseData(CBitStream& bits) {
  m_pulse.present = bits.GetBits(1) != 0;
  if (!m_pulse.present) return;
  // At most four pulses (2 bits plus 1). Offsets and amplitudes are stored raw, and ApplyPulses
  // places them.
  m_pulse.numberPulse = static_cast<int32_t>(bits.GetBits(2)) + 1;
  m_pulse.startSfb = static_cast<int32_t>(bits.GetBits(6));
  for (int i = 0; i < m_pulse.numberPulse; ++i) {
    m_pulse.offset[i] = static_cast<int32_t>(bits.GetBits(5));
    m_pulse.amplitude[i] = static_cast<int32_t>(bits.GetBits(4));
  }
}

void CBlock::ReadTnsData(CBitStream& bits) {
  const CChannelInfo& info = *m_info;
  m_tns.present = bits.GetBits(1) != 0;
  if (!m_tns.present) return;
  const bool isShort = info.IsShort();
  // Field widths depend on the window kind: filter count 1 or 2 bits, length 4 or 6, order 3 or 5.
  for (int w = 0; w < info.NumWindows(); ++w) {
    m_tns.numFilters[w] = static_cast<int32_t>(bits.GetBits(isShort ? 1 : 2));
    if (m_tns.numFilters[w] == 0) continue;
    m_tns.coefRes[w] = static_cast<int32_t>(bits.GetBits(1));
    for (int f = 0; f < m_tns.numFilters[w]; ++f) {
      CTnsData::Filter& filter = m_tns.filters[w][f];
      filter.length = static_cast<int32_t>(bits.GetBits(isShort ? 4 : 6));
      filter.order = static_cast<int32_t>(bits.GetBits(isShort ? 3 : 5));
      // An order-0 filter has no direction, compression or coefficients in the stream.
      if (filter.order == 0) continue;
      filter.downward = bits.GetBits(1) != 0;
      filter.coefCompress = static_cast<int32_t>(bits.GetBits(1));
      // Coefficients take 3 or 4 bits by resolution, one fewer when compressed. Example: coefRes 1
      // and compress 0 give 4 bits, and raw 13 has its top bit set, so it becomes 13 - 16 = -3.
      const int coefBits = m_tns.coefRes[w] + 3 - filter.coefCompress;
      for (int i = 0; i < filter.order; ++i) {
        // Two's complement in coefBits bits.
        int32_t raw = static_cast<int32_t>(bits.GetBits(coefBits));
        if (raw & (1 << (coefBits - 1))) raw -= 1 << coefBits;
        filter.coef[i] = raw;
      }
    }
  }
}

namespace {

// Escape: N leading ones then a zero introduce an (N + 4)-bit word; the magnitude is
// 2^(N + 4) plus that word. The standard caps magnitudes at 8191 (N <= 8).
int32_t ReadEscape(CBitStream& bits) {
  // Example: a prefix of 1 then 0 gives N = 1, so a 5-bit word w follows and the magnitude is 32 +
  // w. With no ones it is 16 plus a 4-bit word, and N = 8 reaches 4096 + 4095 = 8191.
  int ones = 0;
  while (bits.GetBits(1) != 0) {
    if (++ones > 8) throw CChannelInfo::EInvalidData("Escape Sequence Too Long");
  }
  const int width = ones + 4;
  return (1 << width) + static_cast<int32_t>(bits.GetBits(width));
}

// The spectral values of lines [begin, end) of one window, dim at a time: code word and signs in
// one look-up where the look-up holds them, else code word, signs and escapes one by one.
template <int dim>
void DecodeLines(CBitStream& bits, const HuffmanDecoder& decoder, const SpectrumCodebook& book, bool escapes,
                 int32_t* q, int begin, int end) {
  constexpr int kFastBits = SpectrumCodebook::kFastBits;
  const uint32_t* fast = book.fast.data();
  for (int k = begin; k < end; k += dim) {
    int32_t* out = q + k;
    // The fast table is used only when the cache already holds kFastBits bits from the current
    // packet, so the peek never pads with zeros or reads ahead. Otherwise, or for an entry of 0,
    // the general Huffman decoder reads the code.
    if (bits.BufferedBits() >= kFastBits) {
      const uint32_t entry = fast[bits.PeekBits(kFastBits)];
      if (entry != 0) {
        // The entry's low kFastLengthBits bits give the bits to consume. Above them sit dim signed
        // values of kFastValueBits each, value i next.
        bits.SkipBits(static_cast<int>(entry & ((1u << SpectrumCodebook::kFastLengthBits) - 1)));
        for (int i = 0; i < dim; ++i) {
          // Sign-extended from the top of an int.
          const int shift = 32 - SpectrumCodebook::kFastLengthBits - SpectrumCodebook::kFastValueBits * (i + 1);
          // Shifting left puts value i's top bit at bit 31; the arithmetic shift right brings it
          // down sign-extended.
          out[i] = static_cast<int32_t>(entry << shift) >> (32 - SpectrumCodebook::kFastValueBits);
        }
        continue;
      }
    }
    const int index = decoder.Decode(bits);
    if (index < 0) throw CChannelInfo::EInvalidData("Invalid Spectrum Code");
    const std::array<int8_t, 4>& v = book.values[static_cast<size_t>(index)];
    for (int i = 0; i < dim; ++i) out[i] = v[static_cast<size_t>(i)];
    // A signed book's values are final here: neither sign bits nor escapes are read for them.
    if (book.isSigned) continue;
    // Unsigned books: the sign bits of the non-zero values follow the code word (read
    // together, first value's sign first), and only then come the escape sequences of
    // codebook 11.
    int nonzero = 0;
    for (int i = 0; i < dim; ++i) nonzero += out[i] != 0;
    if (nonzero != 0) {
      // Example: values 1, 0, 2, 1 have three non-zero, so three bits are read; signs 101 give -1,
      // 0, 2, -1.
      const uint32_t signs = bits.GetBits(nonzero);
      int next = nonzero;
      for (int i = 0; i < dim; ++i)
        if (out[i] != 0 && ((signs >> --next) & 1) != 0) out[i] = -out[i];
    }
    if (escapes) {
      for (int i = 0; i < dim; ++i)
        if (out[i] == 16 || out[i] == -16) out[i] = out[i] < 0 ? -ReadEscape(bits) : ReadEscape(bits);
    }
  }
}

}  // namespace

void CBlock::ReadSpectralData(CBitStream& bits) {
  const CChannelInfo& info = *m_info;
  const DecoderTables& tables = DecoderTables::Get();
  // Only the lines no code word fills are cleared: the pulses may land on any of them.
  ZeroUncodedLines(m_quantised);
  const uint16_t* swb = info.m_swbOffset;
  int windowBase = 0;  // first window of the group
  // Windows of a group share codebooks. Each window of the group is decoded in turn with the
  // band's codebook, and windows are laid out one after another.
  for (int g = 0; g < info.m_numGroups; ++g) {
    const int groupLength = info.m_groupLength[g];
    for (int b = 0; b < info.m_maxSfb; ++b) {
      const int codebook = m_codebook[g][b];
      // Zero and intensity bands have no spectral code words; their lines were cleared above.
      if (codebook == 0 || codebook == kIntensityOutOfPhase || codebook == kIntensityInPhase) continue;
      const HuffmanDecoder& decoder = tables.SpectrumDecoder(codebook);
      const SpectrumCodebook& book = tables.Codebook(codebook);
      for (int w = 0; w < groupLength; ++w) {
        // Window w's lines start at w times the window length, since swb offsets count from a
        // window's start.
        int32_t* q = m_quantised + (windowBase + w) * info.WindowLength();
        if (book.dimension == 4)
          DecodeLines<4>(bits, decoder, book, codebook == 11, q, swb[b], swb[b + 1]);
        else
          DecodeLines<2>(bits, decoder, book, codebook == 11, q, swb[b], swb[b + 1]);
      }
    }
    windowBase += groupLength;
  }
}

// Serves both quantised ints and dequantised floats. It clears each window's bands that have no
// spectral data, and every line from the end of max_sfb to the window's end. Coded lines are left
// as they are.
template <typename Line>
void CBlock::ZeroUncodedLines(Line* lines) const {
  const CChannelInfo& info = *m_info;
  const uint16_t* swb = info.m_swbOffset;
  const int windowLength = info.WindowLength();
  int window = 0;
  for (int g = 0; g < info.m_numGroups; ++g) {
    for (int w = 0; w < info.m_groupLength[g]; ++w, ++window) {
      Line* line = lines + window * windowLength;
      for (int b = 0; b < info.m_maxSfb; ++b) {
        const int codebook = m_codebook[g][b];
        if (codebook == 0 || codebook == kIntensityOutOfPhase || codebook == kIntensityInPhase)
          std::fill(line + swb[b], line + swb[b + 1], Line{});
      }
      std::fill(line + swb[info.m_maxSfb], line + windowLength, Line{});
    }
  }
}

void CBlock::ApplyPulses() {
  if (!m_pulse.present) return;
  const CChannelInfo& info = *m_info;
  if (m_pulse.startSfb >= info.m_numSwb) throw EInvalidData("Pulse Start Beyond Band Count");
  int k = info.m_swbOffset[m_pulse.startSfb];
  for (int i = 0; i < m_pulse.numberPulse; ++i) {
    k += m_pulse.offset[i];
    if (k >= 1024) throw EInvalidData("Pulse Beyond Spectrum");
    if (m_quantised[k] > 0) {
      m_quantised[k] += m_pulse.amplitude[i];
    } else {
      m_quantised[k] -= m_pulse.amplitude[i];
    }
    if (std::abs(m_quantised[k]) > DecoderTables::kMaxQuantised) throw EInvalidData("Pulse Beyond Range");
  }
}

namespace {

using Int4 = int32_t __attribute__((vector_size(16)));
using Float4 = float __attribute__((vector_size(16)));

// |q|^(4/3) * gain for `count` lines. The sign goes on the gain, its sign bit flipped by q's:
// -(a * g) and a * (-g) are the same number. Four lines a step (the band widths are multiples
// of four), the table read line by line.
void DequantiseLines(const DecoderTables& tables, float gain, const int32_t* q, float* out, int count) {
  // The gain as raw bits, so that q's sign bit can be XORed into it.
  Int4 gainBits;
  {
    int32_t bits;
    std::memcpy(&bits, &gain, sizeof(bits));
    gainBits = Int4{bits, bits, bits, bits};
  }
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    Int4 v;
    std::memcpy(&v, q + k, sizeof(v));
    // negative is all ones in negative lanes and zero elsewhere; XOR then subtract gives the
    // magnitude. Example: -3 ^ -1 = 2, then 2 - (-1) = 3.
    const Int4 negative = v >> 31;
    const Int4 magnitude = (v ^ negative) - negative;
    const Float4 power = {tables.Pow43(magnitude[0]), tables.Pow43(magnitude[1]), tables.Pow43(magnitude[2]),
                          tables.Pow43(magnitude[3])};
    // Only bit 31 of v survives the mask, and it flips the gain's sign bit where v is negative.
    const Int4 signedGain = gainBits ^ (v & Int4{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN});
    Float4 scale;
    std::memcpy(&scale, &signedGain, sizeof(scale));
    const Float4 value = power * scale;
    std::memcpy(out + k, &value, sizeof(value));
  }
  // The lines left over when count is not a multiple of four.
  for (; k < count; ++k) {
    const int32_t v = q[k];
    out[k] = tables.Pow43(v < 0 ? -v : v) * (v < 0 ? -gain : gain);
  }
}

}  // namespace

void CBlock::Dequantise() {
  const CChannelInfo& info = *m_info;
  const DecoderTables& tables = DecoderTables::Get();
  // Bands without spectral data and lines past max_sfb become 0.0 here; the loop below writes only
  // coded bands.
  ZeroUncodedLines(m_spectrum);
  const uint16_t* swb = info.m_swbOffset;
  int windowBase = 0;
  for (int g = 0; g < info.m_numGroups; ++g) {
    for (int b = 0; b < info.m_maxSfb; ++b) {
      const int codebook = m_codebook[g][b];
      if (codebook == 0 || codebook == kIntensityOutOfPhase || codebook == kIntensityInPhase) continue;
      // One gain per band and group, shared by every window of the group.
      const float gain = tables.Gain(m_scaleFactor[g][b]);
      for (int w = 0; w < info.m_groupLength[g]; ++w) {
        const int base = (windowBase + w) * info.WindowLength();
        DequantiseLines(tables, gain, m_quantised + base + swb[b], m_spectrum + base + swb[b], swb[b + 1] - swb[b]);
      }
    }
    windowBase += info.m_groupLength[g];
  }
}

// Filters run from the top band downward: each covers filter.length bands below the previous
// filter's bottom, the first starting at the band count. Example: 49 bands with lengths 20 and 10
// give bands 29..49 and 19..29. Each range is then clamped to the smaller of the TNS band limit
// and max_sfb.
void CBlock::ApplyTns() {
  if (!m_tns.present) return;
  const CChannelInfo& info = *m_info;
  const bool isShort = info.IsShort();
  const int maxOrder = isShort ? 7 : 12;
  const int limit = std::min(info.m_tnsMaxBands, info.m_maxSfb);
  for (int w = 0; w < info.NumWindows(); ++w) {
    float* spectrum = m_spectrum + w * info.WindowLength();
    int bottom = info.m_numSwb;
    for (int f = 0; f < m_tns.numFilters[w]; ++f) {
      const CTnsData::Filter& filter = m_tns.filters[w][f];
      const int top = bottom;
      bottom = std::max(top - filter.length, 0);
      // The order is capped at 12 for long windows and 7 for short ones, which fits the sizes of
      // history and a.
      const int order = std::min(filter.order, maxOrder);
      if (order == 0) continue;

      // Inverse quantisation of the reflection coefficients, then conversion to a direct-form
      // all-pole filter by the step-up recursion.
      const int resolution = m_tns.coefRes[w] + 3;
      // Codes of each sign use their own scale. Example, resolution 4: positive = 7.5 / (pi / 2) ≈
      // 4.77, so code 7 gives sin(1.47) ≈ 0.994; negative = 8.5 / (pi / 2) ≈ 5.41.
      const double positive = ((1 << (resolution - 1)) - 0.5) / (std::numbers::pi / 2.0);
      const double negative = ((1 << (resolution - 1)) + 0.5) / (std::numbers::pi / 2.0);
      double reflection[32];
      for (int i = 0; i < order; ++i) {
        const int c = filter.coef[i];
        reflection[i] = std::sin(c / (c >= 0 ? positive : negative));
      }
      double lpc[33] = {1.0};
      for (int m = 1; m <= order; ++m) {
        double next[33];
        // Step-up: each new a[i] = a[i] + k_m * a[m - i]. The results go into next first so that
        // every term uses the old values; then a[m] = k_m.
        for (int i = 1; i < m; ++i) next[i] = lpc[i] + reflection[m - 1] * lpc[m - i];
        for (int i = 1; i < m; ++i) lpc[i] = next[i];
        lpc[m] = reflection[m - 1];
      }

      const int start = info.m_swbOffset[std::min(bottom, limit)];
      const int end = info.m_swbOffset[std::min(top, limit)];
      // A filter whose range the clamp has emptied changes nothing.
      if (end <= start) continue;
      float a[13];
      for (int i = 0; i <= order; ++i) a[i] = static_cast<float>(lpc[i]);
      float history[12] = {};
      const int count = end - start;
      // Downward filters walk the range from its last line to its first.
      const int step = filter.downward ? -1 : 1;
      float* x = spectrum + (filter.downward ? end - 1 : start);
      for (int n = 0; n < count; ++n, x += step) {
        float y = *x;
        // All-pole filter: each output subtracts the weighted previous outputs, newest first in
        // history, and replaces the input line.
        for (int i = 0; i < order; ++i) y -= a[i + 1] * history[i];
        for (int i = order - 1; i > 0; --i) history[i] = history[i - 1];
        history[0] = y;
        *x = y;
      }
    }
  }
}

}  // namespace engine::aac
