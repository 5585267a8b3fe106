#include "engine/convert/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <type_traits>

namespace engine {

namespace {

constexpr double kPi = 3.1415926535857532;
constexpr double kWindowAlpha = 0.54;
// Bounds that keep every table small enough to allocate and every index inside 32 bits.
constexpr uint64_t kMaxCoefficients = uint64_t{1} << 22;
constexpr uint64_t kMaxHistorySamples = uint64_t{1} << 22;
constexpr uint32_t kMaxHalfLength = 1u << 16;

double Sinc(double t) {
  if (std::fabs(t) < 0.000001) return 1.0;
  return std::sin(kPi * t) / (kPi * t);
}

}  // namespace

int16_t FixedCoefficient(double h) {
  if (std::isnan(h)) return 0;
  h = std::clamp(h, -1.0, 1.0);
  const int32_t v = static_cast<int32_t>(h * 1073741824.0);
  return static_cast<int16_t>((v >> 16) + (v & 1));
}

RateConverterPlan::RateConverterPlan(uint32_t fi, uint32_t fo, uint32_t k, bool lp, float cut, bool hp, float hpf)
    : channels(k), inputRate(fi), outputRate(fo), lowPass(lp), highPass(hp), cutoff(cut), highPassFrequency(hpf),
      m_fi(fi), m_fo(fo) {}

void RateConverterPlan::ReduceRates(uint32_t* p, uint32_t* q) {
  if (*p < 2 || *q < 2) return;
  const uint32_t g = std::gcd(*p, *q);
  *p /= g;
  *q /= g;
}

double RateConverterPlan::Coefficient(double x) const {
  const double span = e * halfLength;
  const double w = kWindowAlpha + (1.0 - kWindowAlpha) * std::cos(kPi * x / span);
  double band = d * Sinc(d * x);
  if (c != 0.0) band -= c * Sinc(c * x);
  return e * w * band;
}

bool RateConverterPlan::Build(uint32_t a) {
  if (m_fi == 0 || m_fo == 0 || channels == 0 || a == 0 || a > kMaxHalfLength) return false;
  uint64_t n;
  if (m_fo < m_fi) {
    n = uint64_t{a} * m_fi / m_fo;
    passCentre = false;
    e = static_cast<double>(static_cast<float>(m_fo) / static_cast<float>(m_fi));
  } else {
    n = a;
    passCentre = true;
    e = 1.0;
  }
  const uint32_t lower = std::min(m_fi, m_fo);
  if (lowPass && static_cast<double>(lower) > 2.0 * cutoff) {
    passCentre = false;
    d = 2.0 * cutoff / lower;
  } else {
    lowPass = false;
    d = 1.0;
  }
  if (highPass) {
    passCentre = false;
    c = 2.0 * highPassFrequency / lower;
  } else {
    c = 0.0;
  }
  const uint64_t t = 2 * n + 1;
  inputRate = m_fi;
  outputRate = m_fo;
  ReduceRates(&inputRate, &outputRate);
  const uint64_t q = outputRate;
  const uint64_t p = inputRate;
  if (q * t > kMaxCoefficients || t * channels > kMaxHistorySamples || p > kMaxCoefficients) return false;
  halfLength = static_cast<uint32_t>(n);
  taps = static_cast<uint32_t>(t);

  try {
    steps.assign(q, 0);
    phaseToInput.assign(2 * q, 0);
    inputToPhase.assign(2 * p, 0);
    coefficients.assign(q * t, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const float m = static_cast<float>(m_fi) / static_cast<float>(m_fo);
  uint32_t il = 0;
  for (uint32_t l = 0; l < q; ++l) {
    uint32_t next = l + 1 == q ? inputRate : static_cast<uint32_t>(static_cast<float>(l + 1) * m + 0.5f);
    next = std::clamp(next, il, inputRate);
    const double r = static_cast<double>(static_cast<float>(l) * m) - il;
    double* phase = &coefficients[size_t{l} * taps];
    for (int64_t j = -static_cast<int64_t>(halfLength); j <= static_cast<int64_t>(halfLength); ++j) {
      *phase++ = Coefficient(e * (static_cast<double>(j) - r));
    }
    steps[l] = channels * (next - il);
    phaseToInput[l] = il;
    phaseToInput[l + q] = il + inputRate;
    il = next;
  }
  // The last phase whose centre is at or before each input frame.
  uint32_t l = 0;
  for (uint32_t k = 0; k < inputRate; ++k) {
    while (l + 1 < q && phaseToInput[l + 1] <= k) ++l;
    inputToPhase[k] = l;
    inputToPhase[k + inputRate] = l + outputRate;
  }
  return true;
}

template <typename Sample, typename Coef>
int PolyphaseRateConverter<Sample, Coef>::Init(uint32_t halfLength, bool /*noCoefficients*/) {
  m_ready = false;
  if (!m_plan.Build(halfLength)) return 1;
  try {
    m_coefficients.resize(m_plan.coefficients.size());
    for (size_t i = 0; i < m_coefficients.size(); ++i) {
      if constexpr (std::is_floating_point_v<Coef>) m_coefficients[i] = static_cast<Coef>(m_plan.coefficients[i]);
      else m_coefficients[i] = FixedCoefficient(m_plan.coefficients[i]);
    }
    // The real-valued table is needed only to build this one.
    std::vector<double>().swap(m_plan.coefficients);
    m_history.assign(size_t{m_plan.channels} * m_plan.taps, Sample{});
    m_flush.assign(size_t{m_plan.channels} * m_plan.halfLength, Sample{});
    m_accumulators.assign(m_plan.channels, 0.0);
    m_wideAccumulators.assign(m_plan.channels, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if constexpr (!std::is_floating_point_v<Coef>) {
    // 32768 x the largest sum of |coefficient| of a phase must stay below 2^31.
    int64_t worst = 0;
    for (size_t l = 0; l < m_plan.outputRate; ++l) {
      int64_t phase = 0;
      for (size_t j = 0; j < m_plan.taps; ++j) phase += std::abs(int32_t{m_coefficients[l * m_plan.taps + j]});
      worst = std::max(worst, phase);
    }
    m_narrowSums = worst * 32768 < (int64_t{1} << 31);
  }
  m_ready = true;
  Reset();
  return 0;
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::Reset() {
  m_phase = 0;
  std::fill(m_history.begin(), m_history.end(), Sample{});
  std::fill(m_flush.begin(), m_flush.end(), Sample{});
  m_write = 0;
  m_flushRead = 0;
  m_pending = (m_plan.halfLength + 1) * m_plan.channels;
}

template <typename Sample, typename Coef>
template <typename Acc>
void PolyphaseRateConverter<Sample, Coef>::FilterFixed(const Coef* coef, Sample* out) {
  const uint32_t k = m_plan.channels;
  const size_t size = m_history.size();
  Acc sums[2] = {0, 0};
  std::vector<int64_t>& wide = m_wideAccumulators;
  if (k > 2) std::fill(wide.begin(), wide.end(), 0);
  auto run = [&](size_t from, size_t to) {
    if (k == 1) {
      for (size_t i = from; i < to; ++i) sums[0] += Acc{m_history[i]} * *coef++;
    } else if (k == 2) {
      for (size_t i = from; i < to; i += 2, ++coef) {
        sums[0] += Acc{m_history[i]} * *coef;
        sums[1] += Acc{m_history[i + 1]} * *coef;
      }
    } else {
      for (size_t i = from; i < to; i += k, ++coef)
        for (uint32_t ch = 0; ch < k; ++ch) wide[ch] += int32_t{m_history[i + ch]} * *coef;
    }
  };
  run(m_write, size);
  run(0, m_write);
  for (uint32_t ch = 0; ch < k; ++ch) {
    const int64_t sum = k > 2 ? wide[ch] : int64_t{sums[ch]};
    if (sum >= 536854528) out[ch] = 32767;
    else if (sum <= -536870912) out[ch] = -32768;
    else out[ch] = static_cast<int16_t>((sum >> 14) + (sum & 1));
  }
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::ProduceFrame(Sample* out) {
  const uint32_t k = m_plan.channels;
  const size_t size = m_history.size();
  const Coef* coef = &m_coefficients[size_t{m_phase} * m_plan.taps];
  if (m_plan.passCentre && m_phase == 0) {
    size_t centre = m_write + size_t{m_plan.halfLength} * k;
    if (centre >= size) centre -= size;
    for (uint32_t ch = 0; ch < k; ++ch) out[ch] = m_history[centre + ch];
  } else {
    // Oldest frame first: from the write position to the end, then from the start.
    if constexpr (std::is_floating_point_v<Sample>) {
      float sum0 = 0.0f, sum1 = 0.0f;
      auto run = [&](size_t from, size_t to) {
        if (k == 1) {
          for (size_t i = from; i < to; ++i) sum0 += m_history[i] * *coef++;
        } else if (k == 2) {
          for (size_t i = from; i < to; i += 2, ++coef) {
            sum0 += m_history[i] * *coef;
            sum1 += m_history[i + 1] * *coef;
          }
        } else {
          for (size_t i = from; i < to; i += k, ++coef)
            for (uint32_t ch = 0; ch < k; ++ch) m_accumulators[ch] += m_history[i + ch] * *coef;
        }
      };
      if (k > 2) std::fill(m_accumulators.begin(), m_accumulators.end(), 0.0);
      run(m_write, size);
      run(0, m_write);
      if (k == 1) out[0] = sum0;
      else if (k == 2) { out[0] = sum0; out[1] = sum1; }
      else for (uint32_t ch = 0; ch < k; ++ch) out[ch] = static_cast<Sample>(m_accumulators[ch]);
    } else {
      // 32-bit sums as the stored form has them when no phase can wrap them; 64-bit otherwise.
      if (m_narrowSums) FilterFixed<int32_t>(coef, out);
      else FilterFixed<int64_t>(coef, out);
    }
  }
  m_pending = m_plan.steps[m_phase];
  if (++m_phase == m_plan.outputRate) m_phase = 0;
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::Process(const Sample* input, uint32_t inputSamples, uint32_t* consumed,
                                                   Sample* output, uint32_t outputSamples, uint32_t* produced) {
  *consumed = 0;
  *produced = 0;
  if (!m_ready) return;
  const uint32_t k = m_plan.channels;
  const size_t size = m_history.size();
  uint32_t in = 0;
  uint32_t out = 0;
  for (;;) {
    const bool space = outputSamples - out >= k;
    const uint32_t left = inputSamples - in;
    // No progress is possible without input (or room, once a frame is due).
    if ((m_pending > 0 || !space) && left == 0) break;
    if (!space && m_pending == 0) break;
    uint32_t take = std::min(m_pending, left);
    m_pending -= take;
    while (take > 0) {
      const size_t run = std::min<size_t>(take, size - m_write);
      std::copy(input + in, input + in + run, m_history.begin() + static_cast<std::ptrdiff_t>(m_write));
      in += static_cast<uint32_t>(run);
      take -= static_cast<uint32_t>(run);
      m_write += run;
      if (m_write == size) m_write = 0;
    }
    if (space && m_pending == 0) {
      ProduceFrame(output + out);
      out += k;
    }
  }
  *consumed = in;
  *produced = out;
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::Flush(Sample* output, uint32_t outputSamples, uint32_t* produced) {
  uint32_t consumed = 0;
  Process(m_flush.data() + m_flushRead, static_cast<uint32_t>(m_flush.size() - m_flushRead), &consumed, output,
          outputSamples, produced);
  m_flushRead += consumed;
}

template <typename Sample, typename Coef>
uint32_t PolyphaseRateConverter<Sample, Coef>::OutputFramesFor(uint32_t n, bool flush) const {
  if (!m_ready) return 0;
  int64_t a = int64_t{n} + (flush ? UnreadFlushFrames() : 0) - m_pending / m_plan.channels;
  if (a < 0) return 0;
  const uint32_t p = m_plan.inputRate;
  const uint32_t l = CurrentPhase();
  const int64_t whole = a / p;
  const uint32_t part = static_cast<uint32_t>(a % p);
  const int64_t result =
      whole * m_plan.outputRate + m_plan.inputToPhase[part + m_plan.phaseToInput[l]] - int64_t{l} + 1;
  return result > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(result);
}

template <typename Sample, typename Coef>
uint32_t PolyphaseRateConverter<Sample, Coef>::InputFramesFor(uint32_t n, bool flush, bool advance) {
  if (!m_ready) return 0;
  int64_t total = 0;
  const uint32_t q = m_plan.outputRate;
  const uint32_t l = CurrentPhase();
  if (n > 0) total = m_pending / m_plan.channels;
  if (n >= 2) {
    const uint32_t r = (n - 1) % q;
    total += int64_t{(n - 1) / q} * m_plan.inputRate + m_plan.phaseToInput[l + r] - m_plan.phaseToInput[l];
    if (advance) {
      m_phase = (l + r) % q;
      m_pending = m_plan.steps[m_phase];
    }
  }
  if (flush) total -= UnreadFlushFrames();
  if (total < 0) return 0;
  return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

template class PolyphaseRateConverter<float, float>;
template class PolyphaseRateConverter<int16_t, int16_t>;

}  // namespace engine
