#pragma once
// The first filter of every decoder chain. It stands on both sides of the decoder: output 1 feeds
// the decoder's reads with the bytes of the packet being decoded, output 0 hands the decoded frames
// on. In pass-through mode (local files) both directions are forwarded unchanged. In scheduling
// mode it watches packet sequence numbers and timestamps and covers lost packets with silent frames
// or by decoding the previous frame once more, so that the output keeps its timing.
//
// Pins: input 0 = compressed packets; input 1 = the decoder's output 0.
// Output 0 = decoded frames; output 1 = compressed bytes for the decoder's input 0.
// Threads: the decode thread pulls; Start and SetParams run while it is stopped (or from inside
// the graph between pulls).
#include <cstdint>

#include "engine/codec_params.h"
#include "engine/decoder_filter.h"
#include "engine/packet_queue.h"

namespace engine {

class CPacketScheduler : public CFilter {
 public:
  // The longest gap covered with silence; a longer jump in the timestamps (a damaged or
  // restarted stream) is covered with this much and decoding goes on.
  static constexpr uint32_t kMaxGapSeconds = 10;

  CPacketScheduler() = default;
  ~CPacketScheduler() override;

  // Drops the current reference and every queued one and starts a fresh queue.
  QVfiltErr Start() override;
  QVfiltErr Pull(uint32_t pin, CMediaBuffer** buffer) override;

  // Copies the parameters, then Start.
  QVfiltErr SetParams(const CSchedulerParams& params);
  void SetDecoder(CDecoderFilter* decoder) { m_decoder = decoder; }
  const CSchedulerParams& GetParams() const { return m_params; }

  // Frames missing between two packets: d / F rounded to the nearest whole number, halves upward,
  // 0 when d is not positive; at most maxFrames.
  static uint32_t MissingFrames(const CRationalTime& d, const CRationalTime& frame, uint32_t maxFrames);

 private:
  QVfiltErr FeedDecoder(CMediaBuffer* buffer);
  QVfiltErr NextFrame(CMediaBuffer** buffer);
  // Step 4 of a frame pull: fetch the next packet and queue what covers the way to it. Sets
  // *ended when the stream is over and an end buffer was handed out.
  QVfiltErr QueueNextPacket(CMediaBuffer** buffer, bool* ended);
  QVfiltErr Push(CPacketRef* ref, QVfiltErr error);

  CPacketRef* m_current = nullptr;
  CPacketQueue* m_queue = nullptr;
  uint32_t m_readOffset = 0;
  CDecoderFilter* m_decoder = nullptr;
  uint32_t m_frameBytes = 0;
  uint32_t m_silenceExtra = 0;
  uint32_t m_outputSequence = 0;
  CSchedulerParams m_params;
};

}  // namespace engine
