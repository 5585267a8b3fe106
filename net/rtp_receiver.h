#pragma once
// What the network audio source needs of the RTP receiver that takes a stream's media over UDP
// (the TCP connection then carries only the messages). The receiver reports to the source
// through the source's callbacks (OnCollecting, OnPlaying, OnStreamEnd, OnError,
// SetWaitingForServer) and reads its prebuffer threshold with GetPrebufferBytes.
//
// Threads: made, driven and destroyed on the user-interface thread, where its sockets run.
#include <cstdint>
#include <memory>

#include "net/stream_stats.h"

namespace engine {
class CBlockQueue;
class CRingBuffer;
}  // namespace engine

class CNetAudioSource;

class CRtpReceiver {
 public:
  virtual ~CRtpReceiver() = default;

  // Binds the data port and the control port (data port + 1); false when either fails.
  virtual bool Open(unsigned dataPort) = 0;
  virtual unsigned GetControlPort() const = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void SetSampleRate(uint32_t rate) = 0;
  virtual void SetExpectedBytes(uint32_t bytes) = 0;
  virtual void SetExpectedSamples(uint32_t samples) = 0;
  // The output: a ring buffer of bytes, or a block queue that takes each payload as a block.
  virtual void SetRingOutput(engine::CRingBuffer* ring) = 0;
  virtual void SetBlockOutput(engine::CBlockQueue* queue) = 0;
  virtual uint32_t GetPayloadType() const = 0;
  virtual uint32_t GetBytesReceived() const = 0;
  // Every value but the rate, which the source adds.
  virtual void GetStreamStats(CStreamStats* stats) const = 0;
};

// The receiver for a source, or null when this build has none (the source then answers -18
// as for ports it cannot bind).
std::unique_ptr<CRtpReceiver> CreateRtpReceiver(CNetAudioSource* owner);
