#pragma once
// Polyphase FIR sample-rate converters over interleaved frames: CFloatRateConverter on float
// samples (16-bit scale) and CFixedRateConverter on 16-bit samples with Q14 coefficients. Both
// share one structure: the rates are reduced to P:Q, each of the Q output phases has its own set
// of 2N + 1 windowed-sinc coefficients (computed at Init), and each output frame filters the last
// 2N + 1 input frames, oldest first. The first output frame is centred on input frame 0; the last
// ones come out only when Flush feeds N zero frames.
//
// The input is kept in a straight line (the window of the latest frames, then the frames read
// since), so that each frame's window is contiguous and the frames of one call are filtered
// together, several at a time: their sums are independent, so the processor overlaps them, and
// each sum still adds its products in the same order as one frame at a time would.
//
// Threads: owned by one converter engine on the decode thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The tables both converters share: rates, phases, steps and the coefficients as real numbers.
class RateConverterPlan {
 public:
  RateConverterPlan(uint32_t inputRate, uint32_t outputRate, uint32_t channels, bool lowPass, float cutoff,
                    bool highPass, float highPassFrequency);

  // Builds every table for half-length a; false when a size is out of range or memory fails.
  bool Build(uint32_t a);

  // Filter response at x: Hamming-windowed sinc band (Part of Build; public for tests).
  double Coefficient(double x) const;
  // Rates divided by their greatest common divisor.
  static void ReduceRates(uint32_t* p, uint32_t* q);

  uint32_t halfLength = 0;     // N
  uint32_t channels;           // K
  uint32_t inputRate;          // reduced, P
  uint32_t outputRate;         // reduced, Q
  bool passCentre = false;
  uint32_t taps = 0;           // T = 2N + 1
  bool lowPass;
  bool highPass;
  float cutoff;
  float highPassFrequency;
  double e = 1.0;              // bandwidth scale (down-sampling)
  double d = 1.0;              // low-pass band edge
  double c = 0.0;              // high-pass band edge
  std::vector<uint32_t> steps;           // Q: input samples to read after each phase
  std::vector<uint32_t> inputToPhase;    // 2P
  std::vector<uint32_t> phaseToInput;    // 2Q
  std::vector<double> coefficients;      // Q x T, phase after phase (freed once converted)

 private:
  uint32_t m_fi;
  uint32_t m_fo;
};

template <typename Sample, typename Coef>
class PolyphaseRateConverter {
 public:
  PolyphaseRateConverter(uint32_t inputRate, uint32_t outputRate, uint32_t channels, bool lowPass, float cutoff,
                         bool highPass, float highPassFrequency)
      : m_plan(inputRate, outputRate, channels, lowPass, cutoff, highPass, highPassFrequency) {}

  // Builds tables, coefficients, history and flush block; 0 on success, non-zero on failure.
  int Init(uint32_t halfLength, bool noCoefficients = false);
  void Reset();
  // Converts interleaved samples; stops when the input is used up or the output is full.
  void Process(const Sample* input, uint32_t inputSamples, uint32_t* consumed, Sample* output,
               uint32_t outputSamples, uint32_t* produced);
  // Feeds the unread part of the N zero frames that bring out the last frames.
  void Flush(Sample* output, uint32_t outputSamples, uint32_t* produced);
  // Output frames that n more input frames yield (with flush: after flushing).
  uint32_t OutputFramesFor(uint32_t n, bool flush) const;
  // Input frames needed for n more output frames.
  uint32_t InputFramesFor(uint32_t n, bool flush, bool advance);

  double Coefficient(double x) const { return m_plan.Coefficient(x); }
  static void ReduceRates(uint32_t* p, uint32_t* q) { RateConverterPlan::ReduceRates(p, q); }

  const RateConverterPlan& Plan() const { return m_plan; }
  const std::vector<Coef>& Coefficients() const { return m_coefficients; }

 private:
  uint32_t CurrentPhase() const { return m_phase; }
  uint32_t UnreadFlushFrames() const {
    return static_cast<uint32_t>((m_flush.size() - m_flushRead) / m_plan.channels);
  }
  // Frames of input the line holds beyond the window, and frames noted before they are filtered.
  static constexpr size_t kLineFrames = 2048;
  static constexpr size_t kMaxDue = 1024;
  // A frame due: its window ends at line sample `end`, it uses phase `phase`, it goes to `out`.
  struct DueFrame {
    size_t end;
    uint32_t phase;
    Sample* out;
  };
  // Filters every due frame, then keeps only the last window of the line.
  void ProduceDue();
  void ProduceFrame(const DueFrame& frame);
  template <size_t kChannels>
  void FilterFloatFrames(const DueFrame* frames, size_t count);
  void FilterFloatStereoEights(const DueFrame* frames);
  template <typename Acc>
  void FilterFixed(const Sample* window, const Coef* coef, Sample* out);
  void CompactLine();

  RateConverterPlan m_plan;
  uint32_t m_pending = 0;
  std::vector<Sample> m_line;  // the window of the latest frames, then the frames read since
  size_t m_lineEnd = 0;        // samples in use
  std::vector<DueFrame> m_due;
  std::vector<Sample> m_flush;
  size_t m_flushRead = 0;
  uint32_t m_phase = 0;  // current step and coefficient set
  std::vector<Coef> m_coefficients;
  // Float, two channels: each coefficient twice in a row, as the samples of a frame lie.
  std::vector<Coef> m_pairCoefficients;
  std::vector<double> m_accumulators;      // float sums of more than two channels
  std::vector<int64_t> m_wideAccumulators; // 16-bit sums of more than two channels
  bool m_ready = false;
  bool m_narrowSums = false;  // 16-bit: no phase can overflow a 32-bit sum
};

using CFloatRateConverter = PolyphaseRateConverter<float, float>;
using CFixedRateConverter = PolyphaseRateConverter<int16_t, int16_t>;

// Q14 coefficient of a real response: clamped to [-1, 1], scaled by 2^30, rounded to 16 bits.
int16_t FixedCoefficient(double h);

}  // namespace engine
