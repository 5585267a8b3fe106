/*
 * Wraps one owned core state in a frame-level interface. Start dispatches init. ParseHeader
 * dispatches function 1 and unpacks the summary into channels, sample rate and frame length.
 * DecodeBlocks dispatches function 3 six times, pointing the output slots at each block's slice of
 * the caller's buffer.
 */
#include "engine/ac3/ac3_frame_decoder.h"

#include "engine/ac3/ac3_core.h"
#include "engine/ac3/ac3_state.h"
#include "engine/ac3/ac3_tables.h"

namespace ac3 {

Ac3FrameDecoder::Ac3FrameDecoder() : m_state(std::make_unique<Ac3State>()) {}

Ac3FrameDecoder::~Ac3FrameDecoder() = default;

void Ac3FrameDecoder::Start() { ac3_dispatch(*m_state, kAc3Init, nullptr); }

Ac3FrameHeader Ac3FrameDecoder::ParseHeader(const uint16_t* words) {
  Ac3ParamBlock params;
  params.count = 5;
  params.frame = words;
  Ac3Result result = ac3_dispatch(*m_state, kAc3ParseHeader, &params);
  Ac3FrameHeader header;
  header.status = result.Status();
  if (header.status != 0) return header;
  const int16_t* summary = result.summary;
  // The mask recovers fscod even when fscod 2 made the word negative through the int16 cast.
  int fscod = (summary[1] >> 14) & 3;
  int shift = (summary[1] >> 4) & 3;
  int acmod = summary[1] & 7;
  header.channels = acmod == 1 ? 1 : 2;
  // For example, a 48000 Hz table entry with bsid 9 (shift 1) gives 24000.
  header.sampleRate = kSampleRateHz[fscod] >> shift;
  header.frameWords = summary[2];
  return header;
}

void Ac3FrameDecoder::DecodeBlocks(const uint16_t* words, int channels, float* out) {
  float* slots[6] = {};
  int16_t strides[6] = {1, 1, 1, 1, 1, 1};
  int16_t slotWords[6] = {};
  const float karaoke[6] = {0, 0, 0, 0, 1.0f, 0};
  Ac3ParamBlock params;
  params.count = 17;
  params.frame = words;
  params.channelPointers = slots;
  params.strides = strides;
  params.slotWords = slotWords;
  // The mode equals the channel count, 1 for mono or 2 for stereo. Compression 2 is nonzero, so
  // dialogue normalisation enters the channel gains.
  params.outputConfig = Ac3OutputConfig(channels, false, 0, 2);
  params.karaoke = karaoke;
  for (int block = 0; block < 6; ++block) {
    // Each block holds 256 sample frames, so stereo block 3 starts 3 x 256 x 2 = 1536 floats in.
    float* base = out + block * 256 * channels;
    if (channels == 1) {
      slots[kSlotCentre] = base;
    } else {
      slots[kSlotLeft] = base;
      slots[kSlotRight] = base + 1;
      strides[kSlotLeft] = strides[kSlotRight] = 2;
    }
    params.block = static_cast<int16_t>(block);
    ac3_dispatch(*m_state, kAc3DecodeBlock, &params);
  }
}

}  // namespace ac3
