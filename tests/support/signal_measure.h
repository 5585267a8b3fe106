#pragma once
// Test signals and their measurement: a sine generator and a least-squares fit of a sine of known
// frequency, giving its amplitude and the ratio of its power to what is left over.
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

template <typename Sample>
std::vector<Sample> MakeSine(uint32_t rate, uint32_t channels, uint32_t frames, double frequency, double amplitude) {
  std::vector<Sample> out(size_t{frames} * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * M_PI * frequency * i / rate);
    for (uint32_t ch = 0; ch < channels; ++ch) {
      if constexpr (std::is_floating_point_v<Sample>) out[size_t{i} * channels + ch] = static_cast<Sample>(v);
      else out[size_t{i} * channels + ch] = static_cast<Sample>(std::lround(v));
    }
  }
  return out;
}

struct SineFit {
  double amplitude = 0;
  double snrDb = 0;
};

// Fits a sin + b cos + dc at `frequency` to one channel, leaving out `skip` frames at both ends
// (where the converter's filter starts and ends on silence).
template <typename Sample>
SineFit FitSine(const std::vector<Sample>& data, uint32_t channels, uint32_t channel, uint32_t rate,
                double frequency, uint32_t skip) {
  const size_t frames = data.size() / channels;
  if (frames <= 2 * size_t{skip}) return {};
  // Normal equations of the three-parameter fit.
  double m[3][3] = {}, v[3] = {};
  for (size_t i = skip; i < frames - skip; ++i) {
    const double ph = 2.0 * M_PI * frequency * static_cast<double>(i) / rate;
    const double basis[3] = {std::sin(ph), std::cos(ph), 1.0};
    const double y = static_cast<double>(data[i * channels + channel]);
    for (int r = 0; r < 3; ++r) {
      v[r] += basis[r] * y;
      for (int c = 0; c < 3; ++c) m[r][c] += basis[r] * basis[c];
    }
  }
  // Gaussian elimination on the 3x3 system.
  for (int col = 0; col < 3; ++col) {
    for (int r = col + 1; r < 3; ++r) {
      const double f = m[r][col] / m[col][col];
      for (int c = col; c < 3; ++c) m[r][c] -= f * m[col][c];
      v[r] -= f * v[col];
    }
  }
  double x[3];
  for (int r = 2; r >= 0; --r) {
    double s = v[r];
    for (int c = r + 1; c < 3; ++c) s -= m[r][c] * x[c];
    x[r] = s / m[r][r];
  }
  double signal = 0, noise = 0;
  for (size_t i = skip; i < frames - skip; ++i) {
    const double ph = 2.0 * M_PI * frequency * static_cast<double>(i) / rate;
    const double fitted = x[0] * std::sin(ph) + x[1] * std::cos(ph) + x[2];
    const double y = static_cast<double>(data[i * channels + channel]);
    signal += fitted * fitted;
    noise += (y - fitted) * (y - fitted);
  }
  SineFit fit;
  fit.amplitude = std::hypot(x[0], x[1]);
  fit.snrDb = noise > 0 ? 10.0 * std::log10(signal / noise) : 200.0;
  return fit;
}

}  // namespace engine
