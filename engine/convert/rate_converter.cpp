/*
 * Builds and runs the polyphase rate converters. RateConverterPlan::Build reduces the rates,
 * checks every size against fixed bounds and computes one windowed-sinc coefficient set per output
 * phase. Init converts these to the converter's coefficient type and allocates the line and flush
 * block; until it succeeds, Process, Flush and the frame counts do nothing. Process copies input
 * into the line, notes a DueFrame each time m_pending reaches zero, and filters the noted frames
 * in batches before compacting the line. OutputFramesFor and InputFramesFor predict counts from
 * the same phase tables.
 */
#include "engine/convert/rate_converter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr double kPi = 3.1415926535857532;
constexpr double kWindowAlpha = 0.54;
// Bounds that keep every table small enough to allocate and every index inside 32 bits.
constexpr uint64_t kMaxCoefficients = uint64_t{1} << 22;
constexpr uint64_t kMaxHistorySamples = uint64_t{1} << 22;
constexpr uint32_t kMaxHalfLength = 1u << 16;

double Sinc(double t) {
  // Near zero the quotient is 0/0, so the limit 1 is returned instead.
  if (std::fabs(t) < 0.000001) return 1.0;
  return std::sin(kPi * t) / (kPi * t);
}

}  // namespace

// Example: h = 0.5 gives v = 2^29, and v >> 16 = 8192, which is 0.5 in Q14. NaN maps to 0, and the
// clamp keeps h × 2^30 within int32.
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
  // Rates below 2 are kept as given. Example: 44100 and 48000 share 300 and become 147 and 160.
  if (*p < 2 || *q < 2) return;
  const uint32_t g = std::gcd(*p, *q);
  *p /= g;
  *q /= g;
}

double RateConverterPlan::Coefficient(double x) const {
  const double span = e * halfLength;
  // A Hamming-style window over ±span: 1 at x = 0, falling to 0.08 at the ends.
  const double w = kWindowAlpha + (1.0 - kWindowAlpha) * std::cos(kPi * x / span);
  double band = d * Sinc(d * x);
  // A high-pass subtracts the low-pass band with edge c from the band with edge d.
  if (c != 0.0) band -= c * Sinc(c * x);
  return e * w * band;
}

bool RateConverterPlan::Build(uint32_t a) {
  if (m_fi == 0 || m_fo == 0 || channels == 0 || a == 0 || a > kMaxHalfLength) return false;
  uint64_t n;
  // Down-sampling widens the half-length by fi/fo and scales the response by e, so the span still
  // covers a zero crossings of the lower band. Example: 48000 to 24000 with a = 16 gives n = 32, e
  // = 0.5 and 65 taps.
  if (m_fo < m_fi) {
    n = uint64_t{a} * m_fi / m_fo;
    passCentre = false;
    e = static_cast<double>(static_cast<float>(m_fo) / static_cast<float>(m_fi));
  } else {
    n = a;
    // Here phase 0 has r = 0 and e = 1, so its output falls exactly on input frame il, whose
    // sample can be copied instead of filtered; any filter option turns this off.
    passCentre = true;
    e = 1.0;
  }
  const uint32_t lower = std::min(m_fi, m_fo);
  // The low-pass applies only below half the lower rate, and d is the cut-off as a fraction of
  // that half. Example: lower 48000 and cutoff 20000 give d ≈ 0.833.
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
  // Sizes are checked in 64 bits before they are narrowed to 32 bits and allocated.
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
    // The last phase ends exactly one period P later. The others round (l + 1) times the rate
    // ratio, clamped so that positions never go backwards or past P.
    uint32_t next = l + 1 == q ? inputRate : static_cast<uint32_t>(static_cast<float>(l + 1) * m + 0.5f);
    next = std::clamp(next, il, inputRate);
    // r is how far the output instant lies past input frame il, and it may be negative after
    // rounding. Example at 147:160: phase 1 has il = 1 and r = 0.91875 − 1 = −0.08125.
    const double r = static_cast<double>(static_cast<float>(l) * m) - il;
    double* phase = &coefficients[size_t{l} * taps];
    for (int64_t j = -static_cast<int64_t>(halfLength); j <= static_cast<int64_t>(halfLength); ++j) {
      *phase++ = Coefficient(e * (static_cast<double>(j) - r));
    }
    steps[l] = channels * (next - il);
    phaseToInput[l] = il;
    // A second copy shifted by one period lets lookups index l + r past Q without a modulo;
    // inputToPhase is doubled the same way.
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
    m_pairCoefficients.clear();
    // The pair table lets the SSE path multiply an interleaved left and right window by matching
    // coefficients in one load.
    if (std::is_floating_point_v<Coef> && m_plan.channels == 2) {
      m_pairCoefficients.resize(2 * m_coefficients.size());
      for (size_t i = 0; i < m_coefficients.size(); ++i)
        m_pairCoefficients[2 * i] = m_pairCoefficients[2 * i + 1] = m_coefficients[i];
    }
    // The line holds a full window plus kLineFrames frames read since; m_flush holds the N zero
    // frames that Flush feeds.
    m_line.assign(size_t{m_plan.channels} * (m_plan.taps + kLineFrames), Sample{});
    m_due.reserve(kMaxDue);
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
  // The first window: 2N + 1 zero frames.
  std::fill(m_line.begin(), m_line.end(), Sample{});
  m_lineEnd = size_t{m_plan.channels} * m_plan.taps;
  m_due.clear();
  std::fill(m_flush.begin(), m_flush.end(), Sample{});
  m_flushRead = 0;
  // The first frame needs input frames 0 to N after the window of zeros, so N + 1 frames are
  // pending and it comes out centred on frame 0. Example: N = 16 in stereo means 34 samples before
  // the first frame.
  m_pending = (m_plan.halfLength + 1) * m_plan.channels;
}

template <typename Sample, typename Coef>
template <typename Acc>
void PolyphaseRateConverter<Sample, Coef>::FilterFixed(const Sample* window, const Coef* coef, Sample* out) {
  const uint32_t k = m_plan.channels;
  const size_t taps = m_plan.taps;
  Acc sums[2] = {0, 0};
  std::vector<int64_t>& wide = m_wideAccumulators;
  if (k == 1) {
    for (size_t j = 0; j < taps; ++j) sums[0] += Acc{window[j]} * coef[j];
  } else if (k == 2) {
    for (size_t j = 0; j < taps; ++j) {
      sums[0] += Acc{window[2 * j]} * coef[j];
      sums[1] += Acc{window[2 * j + 1]} * coef[j];
    }
  } else {
    std::fill(wide.begin(), wide.end(), 0);
    for (size_t j = 0; j < taps; ++j)
      for (uint32_t ch = 0; ch < k; ++ch) wide[ch] += int32_t{window[j * k + ch]} * coef[j];
  }
  for (uint32_t ch = 0; ch < k; ++ch) {
    // Sums are in Q14, because integer samples are multiplied by Q14 coefficients. The limits are
    // 32767 × 2^14 and −32768 × 2^14, so results out of range saturate instead of wrapping.
    const int64_t sum = k > 2 ? wide[ch] : int64_t{sums[ch]};
    if (sum >= 536854528) out[ch] = 32767;
    else if (sum <= -536870912) out[ch] = -32768;
    else out[ch] = static_cast<int16_t>((sum >> 14) + (sum & 1));
  }
}

// Eight stereo frames, two to a vector: each lane adds its products in the order a frame on its
// own does, with the same single-precision operations, so the sums are the same to the bit.
template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::FilterFloatStereoEights(const DueFrame* frames) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Sample, float> && std::is_same_v<Coef, float>) {
    const size_t taps = m_plan.taps;
    const float* w[8];
    const float* c[8];
    for (size_t f = 0; f < 8; ++f) {
      w[f] = m_line.data() + frames[f].end - 2 * taps;
      c[f] = &m_pairCoefficients[size_t{frames[f].phase} * taps * 2];
    }
    auto pair = [](const float* a, const float* b) {
      return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(a)),
                          reinterpret_cast<const __m64*>(b));
    };
    __m128 sums[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    // Two taps per load: the products of taps j and j + 1 of two frames, then added tap j first.
    size_t j = 0;
    for (; j + 4 <= 2 * taps; j += 4) {
      for (size_t v = 0; v < 4; ++v) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(w[2 * v] + j), _mm_loadu_ps(c[2 * v] + j));
        const __m128 b = _mm_mul_ps(_mm_loadu_ps(w[2 * v + 1] + j), _mm_loadu_ps(c[2 * v + 1] + j));
        // Lanes 0–1 of sums[v] are the left and right of frame 2v, and lanes 2–3 those of frame 2v
        // + 1. movelh takes tap j/2 of both frames and movehl takes the next tap, added in that
        // order.
        sums[v] = _mm_add_ps(sums[v], _mm_movelh_ps(a, b));
        sums[v] = _mm_add_ps(sums[v], _mm_movehl_ps(b, a));
      }
    }
    // taps is odd (2N + 1), so 2 × taps leaves two samples past the last group of four: one final
    // tap, loaded as a pair for each frame.
    for (; j < 2 * taps; j += 2) {
      for (size_t v = 0; v < 4; ++v) {
        const __m128 samples = pair(w[2 * v] + j, w[2 * v + 1] + j);
        sums[v] = _mm_add_ps(sums[v], _mm_mul_ps(samples, pair(c[2 * v] + j, c[2 * v + 1] + j)));
      }
    }
    for (size_t v = 0; v < 4; ++v) {
      _mm_storel_pi(reinterpret_cast<__m64*>(frames[2 * v].out), sums[v]);
      _mm_storeh_pi(reinterpret_cast<__m64*>(frames[2 * v + 1].out), sums[v]);
    }
    return;
  }
#endif
  // Without SSE2, or for other types, the eight frames go as two batches of four.
  FilterFloatFrames<2>(frames, 4);
  FilterFloatFrames<2>(frames + 4, 4);
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::ProduceFrame(const DueFrame& frame) {
  const uint32_t k = m_plan.channels;
  const Sample* window = m_line.data() + frame.end - size_t{k} * m_plan.taps;
  const Coef* coef = &m_coefficients[size_t{frame.phase} * m_plan.taps];
  Sample* out = frame.out;
  // A phase-0 frame of a pass-through plan copies the window's centre frame, index N.
  if (m_plan.passCentre && frame.phase == 0) {
    for (uint32_t ch = 0; ch < k; ++ch) out[ch] = window[size_t{m_plan.halfLength} * k + ch];
  } else if constexpr (std::is_floating_point_v<Sample>) {
    if (k == 1) {
      FilterFloatFrames<1>(&frame, 1);
    } else if (k == 2) {
      FilterFloatFrames<2>(&frame, 1);
    } else {
      std::fill(m_accumulators.begin(), m_accumulators.end(), 0.0);
      for (size_t j = 0; j < m_plan.taps; ++j)
        for (uint32_t ch = 0; ch < k; ++ch) m_accumulators[ch] += window[j * k + ch] * coef[j];
      for (uint32_t ch = 0; ch < k; ++ch) out[ch] = static_cast<Sample>(m_accumulators[ch]);
    }
  } else {
    // 32-bit sums as the stored form has them when no phase can wrap them; 64-bit otherwise.
    if (m_narrowSums) FilterFixed<int32_t>(window, coef, out);
    else FilterFixed<int64_t>(window, coef, out);
  }
}

// Up to four frames of one or two channels at once: every sum adds its products oldest frame
// first, exactly as a frame on its own does, but the sums of different frames do not wait for
// each other.
template <typename Sample, typename Coef>
template <size_t kChannels>
void PolyphaseRateConverter<Sample, Coef>::FilterFloatFrames(const DueFrame* frames, size_t count) {
  constexpr size_t kBatch = 4;
  const size_t taps = m_plan.taps;
  const size_t windowSamples = kChannels * taps;
  const Sample* window[kBatch];
  const Coef* coef[kBatch];
  for (size_t f = 0; f < kBatch; ++f) {
    // Slots past count point at frame 0 so that every pointer is valid; their sums are never
    // stored.
    const DueFrame& frame = frames[f < count ? f : 0];
    window[f] = m_line.data() + frame.end - windowSamples;
    coef[f] = &m_coefficients[size_t{frame.phase} * taps];
  }
  Sample sums[kBatch][kChannels] = {};
  // A full batch steps all four frames through each tap together; a partial batch does one frame
  // at a time.
  if (count == kBatch) {
    for (size_t j = 0; j < taps; ++j) {
      for (size_t f = 0; f < kBatch; ++f)
        for (size_t ch = 0; ch < kChannels; ++ch) sums[f][ch] += window[f][j * kChannels + ch] * coef[f][j];
    }
  } else {
    for (size_t f = 0; f < count; ++f)
      for (size_t j = 0; j < taps; ++j)
        for (size_t ch = 0; ch < kChannels; ++ch) sums[f][ch] += window[f][j * kChannels + ch] * coef[f][j];
  }
  for (size_t f = 0; f < count; ++f)
    for (size_t ch = 0; ch < kChannels; ++ch) frames[f].out[ch] = sums[f][ch];
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::ProduceDue() {
  const uint32_t k = m_plan.channels;
  if constexpr (std::is_floating_point_v<Sample>) {
    if (k <= 2) {
      // Frames that filter go in eights (stereo) or fours (mono); a phase that copies its
      // centre frame goes at once.
      const size_t batchSize = k == 2 ? 8 : 4;
      DueFrame batch[8];
      size_t held = 0;
      for (const DueFrame& frame : m_due) {
        if (m_plan.passCentre && frame.phase == 0) {
          ProduceFrame(frame);
          continue;
        }
        batch[held++] = frame;
        if (held == batchSize) {
          if (k == 1) FilterFloatFrames<1>(batch, 4);
          else FilterFloatStereoEights(batch);
          held = 0;
        }
      }
      for (size_t i = 0; i < held; ++i) ProduceFrame(batch[i]);
      m_due.clear();
      // Compaction comes only after every due frame is filtered, because DueFrame::end indexes the
      // line and compaction moves its contents.
      CompactLine();
      return;
    }
  }
  for (const DueFrame& frame : m_due) ProduceFrame(frame);
  m_due.clear();
  CompactLine();
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::CompactLine() {
  const size_t window = size_t{m_plan.channels} * m_plan.taps;
  // The last window moves to the front of the line as the history the next frames need; the rest
  // is free for new input.
  if (m_lineEnd == window) return;
  std::copy(m_line.begin() + static_cast<std::ptrdiff_t>(m_lineEnd - window),
            m_line.begin() + static_cast<std::ptrdiff_t>(m_lineEnd), m_line.begin());
  m_lineEnd = window;
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::Process(const Sample* input, uint32_t inputSamples, uint32_t* consumed,
                                                   Sample* output, uint32_t outputSamples, uint32_t* produced) {
  *consumed = 0;
  *produced = 0;
  if (!m_ready) return;
  const uint32_t k = m_plan.channels;
  uint32_t in = 0;
  uint32_t out = 0;
  // Reads input and notes each frame as it falls due; the frames are filtered together when
  // the line is full, when many are due, and before returning.
  for (;;) {
    // m_pending counts the samples still to read before the next frame falls due; a frame is noted
    // only when there is room for K output samples.
    const bool space = outputSamples - out >= k;
    const uint32_t left = inputSamples - in;
    // No progress is possible without input (or room, once a frame is due).
    if ((m_pending > 0 || !space) && left == 0) break;
    // Once a frame is due but has no room, no more input is read, so the leftover input stays with
    // the caller.
    if (!space && m_pending == 0) break;
    uint32_t take = std::min(m_pending, left);
    m_pending -= take;
    while (take > 0) {
      if (m_lineEnd == m_line.size()) ProduceDue();
      const size_t run = std::min<size_t>(take, m_line.size() - m_lineEnd);
      std::copy(input + in, input + in + run, m_line.begin() + static_cast<std::ptrdiff_t>(m_lineEnd));
      in += static_cast<uint32_t>(run);
      take -= static_cast<uint32_t>(run);
      m_lineEnd += run;
    }
    if (space && m_pending == 0) {
      // The window of the frame ends at the current line end, and its output points into the
      // caller's buffer, so every noted frame must be filtered before returning.
      m_due.push_back(DueFrame{m_lineEnd, m_phase, output + out});
      m_pending = m_plan.steps[m_phase];
      if (++m_phase == m_plan.outputRate) m_phase = 0;
      out += k;
      // Filtering at kMaxDue keeps the list within the capacity reserved in Init.
      if (m_due.size() == kMaxDue) ProduceDue();
    }
  }
  ProduceDue();
  *consumed = in;
  *produced = out;
}

template <typename Sample, typename Coef>
void PolyphaseRateConverter<Sample, Coef>::Flush(Sample* output, uint32_t outputSamples, uint32_t* produced) {
  uint32_t consumed = 0;
  // Reading from m_flushRead resumes a flush that a full output cut short.
  Process(m_flush.data() + m_flushRead, static_cast<uint32_t>(m_flush.size() - m_flushRead), &consumed, output,
          outputSamples, produced);
  m_flushRead += consumed;
}

template <typename Sample, typename Coef>
uint32_t PolyphaseRateConverter<Sample, Coef>::OutputFramesFor(uint32_t n, bool flush) const {
  if (!m_ready) return 0;
  // a is the input frames left after the frames still pending before the next due frame are read,
  // plus any unread zero frames with flush; below zero, no frame falls due.
  int64_t a = int64_t{n} + (flush ? UnreadFlushFrames() : 0) - m_pending / m_plan.channels;
  if (a < 0) return 0;
  const uint32_t p = m_plan.inputRate;
  const uint32_t l = CurrentPhase();
  const int64_t whole = a / p;
  const uint32_t part = static_cast<uint32_t>(a % p);
  // Whole periods give Q frames each. The remainder is mapped from the current phase's input
  // position to the last phase it reaches, minus the current phase, plus one for the frame due
  // first. Example at 1:1 with one frame pending: n = 10 gives a = 9 and 9 + 0 − 0 + 1 = 10.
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
  // The first of the n frames needs the pending frames; each later one adds the input between
  // phases, whole periods of P frames first. Example at 1:1 with one frame pending: n = 10 gives 1
  // + 9 × 1 + 0 = 10.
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

// The template bodies are in this file, so both converter types are instantiated here.
template class PolyphaseRateConverter<float, float>;
template class PolyphaseRateConverter<int16_t, int16_t>;

}  // namespace engine
