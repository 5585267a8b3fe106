#include "engine/split_fft.h"

#include <cmath>
#include <numbers>

namespace engine {

SplitFft::SplitFft(int size) : m_size(size) {
  const auto count = static_cast<size_t>(size);
  m_twiddleRe.resize(count);
  m_twiddleIm.resize(count);
  for (int span = 1; span < size; span *= 2) {
    for (int j = 0; j < span; ++j) {
      const double angle = -std::numbers::pi * j / span;
      m_twiddleRe[static_cast<size_t>(span + j)] = static_cast<float>(std::cos(angle));
      m_twiddleIm[static_cast<size_t>(span + j)] = static_cast<float>(std::sin(angle));
    }
  }
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  m_bitReverse.resize(count);
  for (int i = 0; i < size; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    m_bitReverse[static_cast<size_t>(i)] = r;
  }
}

}  // namespace engine
