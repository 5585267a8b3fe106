/*
 * Builds the decoder's constant tables once, on the first call to Get, and keeps them in a
 * function-local static. For each spectrum codebook it expands code word indices into values and
 * fills a 10-bit look-up, then fills the |q|^(4/3) and gain tables and the sine and Kaiser-Bessel
 * window halves. Codebooks 1 to 4 expand into four values and 5 to 11 into two. Books 1, 2, 5 and
 * 6 hold signed values; the others hold magnitudes whose signs follow the code word as separate
 * bits.
 */
#include "engine/aac/decoder_tables.h"

#include <cmath>
#include <numbers>

#include "engine/aac/aac_tables.h"

namespace engine::aac {
namespace {

// Zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  const double q = x * x / 4.0;
  // Each term is the previous one times (x/2)^2 / k^2. The loop stops once a term falls below
  // 1e-17 of the sum, or after 99 terms.
  for (int k = 1; k < 100 && term > sum * 1e-17; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// Code word index -> values: the index is the values' digits in base `modulo`, most
// significant first, offset by `offset` for signed books.
SpectrumCodebook MakeCodebook(int count, int dimension, int modulo, bool isSigned) {
  SpectrumCodebook book;
  book.dimension = dimension;
  book.isSigned = isSigned;
  // Signed books centre the digits on zero. With modulo 3 and dimension 4, index 5 has base-3
  // digits 0, 0, 1, 2 and so gives values -1, -1, 0, 1.
  const int offset = isSigned ? modulo / 2 : 0;
  book.values.resize(static_cast<size_t>(count));
  for (int index = 0; index < count; ++index) {
    int rest = index;
    std::array<int8_t, 4> v{};
    for (int d = dimension - 1; d >= 0; --d) {
      v[static_cast<size_t>(d)] = static_cast<int8_t>(rest % modulo - offset);
      rest /= modulo;
    }
    book.values[static_cast<size_t>(index)] = v;
  }
  return book;
}

// The look-up of code word and signs together (see SpectrumCodebook::fast).
void MakeFastLookup(SpectrumCodebook& book, const HuffmanCodeList& list, bool escapes) {
  constexpr int kBits = SpectrumCodebook::kFastBits;
  book.fast.assign(size_t{1} << kBits, 0);
  for (int index = 0; index < list.count; ++index) {
    const int length = list.lengths[index];
    const std::array<int8_t, 4>& v = book.values[static_cast<size_t>(index)];
    int signs = 0;
    bool escape = false;
    for (int i = 0; i < book.dimension; ++i) {
      signs += !book.isSigned && v[static_cast<size_t>(i)] != 0;
      escape = escape || (escapes && v[static_cast<size_t>(i)] == 16);
    }
    const int total = length + signs;
    // A code word gets entries only if it and its sign bits fit in 10 bits and none of its values
    // is the escape 16. Other entries stay 0. A filled entry is never 0, because its low bits hold
    // total, which is at least 1.
    if (length < 1 || total > kBits || escape) continue;
    // The code word fills the top length bits, and every fill of the remaining bits maps to it: a
    // 3-bit word fills 2^7 = 128 entries.
    const uint32_t first = list.codes[index] << (kBits - length);
    for (uint32_t rest = 0; rest < (1u << (kBits - length)); ++rest) {
      // The sign bits follow the code word, the first nonzero value's first.
      const uint32_t signBits = rest >> (kBits - total);
      int next = signs;
      uint32_t entry = static_cast<uint32_t>(total);
      for (int i = 0; i < book.dimension; ++i) {
        int value = v[static_cast<size_t>(i)];
        // --next reads the sign bits from the most significant down, so the first nonzero value
        // takes the first sign bit.
        if (!book.isSigned && value != 0 && ((signBits >> --next) & 1) != 0) value = -value;
        const int shift = SpectrumCodebook::kFastLengthBits + SpectrumCodebook::kFastValueBits * i;
        // Each value is packed as 5-bit two's complement at bit 5 + 5i; -1 is stored as 31.
        entry |= (static_cast<uint32_t>(value) & ((1u << SpectrumCodebook::kFastValueBits) - 1)) << shift;
      }
      book.fast[first | rest] = entry;
    }
  }
}

}  // namespace

void MakeSineWindow(float* out, int n) {
  // Only the n/2 samples of the rising half are written.
  for (int i = 0; i < n / 2; ++i) out[i] = static_cast<float>(std::sin(std::numbers::pi * (i + 0.5) / n));
}

void MakeKbdWindow(float* out, int n, double alpha) {
  // W(i) = sqrt(sum_{j<=i} w(j) / sum_{j<=N/2} w(j)) with the Kaiser kernel
  // w(j) = I0(pi alpha sqrt(1 - ((j - N/4) / (N/4))^2)).
  const int half = n / 2;
  std::vector<double> kernel(static_cast<size_t>(half) + 1);
  double total = 0.0;
  for (int j = 0; j <= half; ++j) {
    // r runs from -1 at j = 0 to 1 at j = N/2, where the square root is 0 and the kernel is 1.
    const double r = (j - n / 4.0) / (n / 4.0);
    kernel[static_cast<size_t>(j)] = BesselI0(std::numbers::pi * alpha * std::sqrt(1.0 - r * r));
    total += kernel[static_cast<size_t>(j)];
  }
  double running = 0.0;
  for (int i = 0; i < half; ++i) {
    running += kernel[static_cast<size_t>(i)];
    // total includes the kernel at N/2, so the last sample stays just below 1.
    out[i] = static_cast<float>(std::sqrt(running / total));
  }
}

const DecoderTables& DecoderTables::Get() {
  // Constructed on the first call; later calls return the same object.
  static const DecoderTables tables;
  return tables;
}

DecoderTables::DecoderTables() : m_scaleFactor(kScaleFactorCodebook) {
  // The digit base of each book's index expansion, for books 1 to 11 in order.
  static const int kModulo[11] = {3, 3, 3, 3, 9, 9, 8, 8, 13, 13, 17};
  m_spectrumDecoders.reserve(11);
  for (int book = 1; book <= 11; ++book) {
    const HuffmanCodeList& list = kSpectrumCodebooks[book - 1];
    m_spectrumDecoders.emplace_back(list);
    const bool isSigned = book == 1 || book == 2 || book == 5 || book == 6;
    m_codebooks[book - 1] = MakeCodebook(list.count, book <= 4 ? 4 : 2, kModulo[book - 1], isSigned);
    MakeFastLookup(m_codebooks[book - 1], list, book == 11);
  }
  // Indexed directly by magnitude, from 0 to 8191.
  m_pow43.resize(kMaxQuantised + 1);
  for (int q = 0; q <= kMaxQuantised; ++q)
    m_pow43[static_cast<size_t>(q)] = static_cast<float>(std::pow(static_cast<double>(q), 4.0 / 3.0));
  // Precomputed for 0 to 255, beyond which Gain computes directly; sf 100 gives 1 and 104 gives 2.
  for (int sf = 0; sf < 256; ++sf)
    m_gain[static_cast<size_t>(sf)] = static_cast<float>(std::exp2(0.25 * (sf - 100)));
  MakeSineWindow(m_sineLong.data(), 2048);
  MakeSineWindow(m_sineShort.data(), 256);
  MakeKbdWindow(m_kbdLong.data(), 2048, 4.0);
  MakeKbdWindow(m_kbdShort.data(), 256, 6.0);
}

float DecoderTables::Gain(int scaleFactor) const {
  if (scaleFactor >= 0 && scaleFactor < 256) return m_gain[static_cast<size_t>(scaleFactor)];
  return static_cast<float>(std::exp2(0.25 * (scaleFactor - 100)));
}

}  // namespace engine::aac
