// The synthesis half of CLongBlock and CShortBlock: inverse transform, windowing with the
// window shapes of the previous and the current block, and overlap-add.
#include <cstring>

#include "engine/aac/block.h"
#include "engine/aac/decoder_tables.h"

namespace engine::aac {

// Adds the kept overlap to the first 1024 samples, then keeps samples 1024 to 2047 as the next
// overlap. It also records the shape that the next block's rising half must use.
void OverlapAndOutput(const float* time, COverlapState& state, int windowShape, float* output, int interleave) {
  if (interleave == 1) {
    for (int i = 0; i < 1024; ++i) output[i] = time[i] + state.overlap[i];
  } else {
    for (int i = 0; i < 1024; ++i) output[i * interleave] = time[i] + state.overlap[i];
  }
  std::memcpy(state.overlap, time + 1024, 1024 * sizeof(float));
  state.windowShape = windowShape;
}

// Only rising halves are tabled, so the previous block's shape windows the rising half and the
// current shape, read backwards as 1023 - i, the falling half.
void CLongBlock::Synthesize(COverlapState& state, float* output, int interleave) {
  const DecoderTables& tables = DecoderTables::Get();
  const CChannelInfo& info = *m_info;
  float* x = m_time;
  tables.LongImdct().Transform(m_spectrum, x, m_work);

  const int sequence = info.m_windowSequence;
  const float* longPrevious = tables.LongWindow(state.windowShape);
  const float* longCurrent = tables.LongWindow(info.m_windowShape);
  if (sequence == kOnlyLongSequence) {
    // The usual block: both halves windowed in the pass that overlap-adds and keeps the
    // overlap, the same products and sums as windowing first.
    float* overlap = state.overlap;
    if (interleave == 1) {
      for (int i = 0; i < 1024; ++i) output[i] = x[i] * longPrevious[i] + overlap[i];
    } else {
      for (int i = 0; i < 1024; ++i) output[i * interleave] = x[i] * longPrevious[i] + overlap[i];
    }
    for (int i = 0; i < 1024; ++i) overlap[i] = x[1024 + i] * longCurrent[1023 - i];
    state.windowShape = info.m_windowShape;
    return;
  }
  // Long stop: samples 0 to 447 are zeroed and 448 to 575 rise with the previous shape's short
  // window. Samples 576 to 1023 keep gain 1.
  if (sequence == kLongStopSequence) {
    const float* shortPrevious = tables.ShortWindow(state.windowShape);
    std::memset(x, 0, 448 * sizeof(float));
    for (int i = 0; i < 128; ++i) x[448 + i] *= shortPrevious[i];
  } else {
    for (int i = 0; i < 1024; ++i) x[i] *= longPrevious[i];
  }
  // Long start: samples 1024 to 1471 keep gain 1, 1472 to 1599 fall with the current short window,
  // and 1600 to 2047 are zeroed.
  if (sequence == kLongStartSequence) {
    const float* shortCurrent = tables.ShortWindow(info.m_windowShape);
    for (int i = 0; i < 128; ++i) x[1472 + i] *= shortCurrent[127 - i];
    std::memset(x + 1600, 0, 448 * sizeof(float));
  } else {
    for (int i = 0; i < 1024; ++i) x[1024 + i] *= longCurrent[1023 - i];
  }
  OverlapAndOutput(x, state, info.m_windowShape, output, interleave);
}

// Window w's 256 samples land at 448 + 128w, so neighbouring windows overlap by half and all eight
// span 448 to 1600. Only window 0 rises with the previous block's shape.
void CShortBlock::Synthesize(COverlapState& state, float* output, int interleave) {
  const DecoderTables& tables = DecoderTables::Get();
  const CChannelInfo& info = *m_info;
  float* accumulator = m_time;
  // Cleared because the windows are summed into it.
  std::memset(accumulator, 0, 2048 * sizeof(float));
  const float* shortCurrent = tables.ShortWindow(info.m_windowShape);
  float window[256];
  for (int w = 0; w < 8; ++w) {
    tables.ShortImdct().Transform(m_spectrum + w * 128, window, m_work);
    const float* rising = w == 0 ? tables.ShortWindow(state.windowShape) : shortCurrent;
    float* target = accumulator + 448 + 128 * w;
    for (int i = 0; i < 128; ++i) target[i] += window[i] * rising[i];
    for (int i = 0; i < 128; ++i) target[128 + i] += window[128 + i] * shortCurrent[127 - i];
  }
  OverlapAndOutput(accumulator, state, info.m_windowShape, output, interleave);
}

}  // namespace engine::aac
