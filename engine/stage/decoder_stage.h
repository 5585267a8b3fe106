#pragma once
// CDecoderStage: the element between a source and the renderer or WAV writer. It reads the
// compressed bytes of one song file from its input (ring buffer or block queue), decodes them
// through a filter graph built for the codec type (source filter, codec chain, converter),
// and writes 16-bit PCM at the playback rate into its output ring, on a decode thread of its own.
// The owner is told OnElementStarted when output first arrives, OnElementRunState once the
// start threshold is written (or decoding ended first), and OnElementError with -68 or -21.
//
// Threads: the owner's thread calls Configure, the setters, Start/Prepare/Run, Stop/Pause and
// Close while no other of these runs. OnSpaceAvailable arrives on the thread that reads the
// output (wave callback thread or file sink), OnDataAvailable on the thread that writes the
// input. The decode thread runs the loop and every filter of the graph.
//
// Stopping: Stop sets the stop request, wakes the decode thread (also out of a wait for input)
// and waits up to kStopWaitMs for it to end; the thread is never killed. A thread that is still
// busy after that keeps its graph: Stop returns, a later Start refuses with kErrDecoderSetup
// until the thread has ended, and the next Start, Stop or Close from another thread frees the
// graph once it has (the destructor waits for it without a bound, since the graph cannot be freed
// under it).
//
// Reports on the decode thread: the owner may call Stop, Pause and Close from inside a report
// that arrives on the decode thread (OnElementStarted, OnElementRunState, OnElementError, and
// whatever the output ring's consumer reports while it drains, such as OnMediaStopped of a
// conversion chain). There they only ask the loop to end, which it does when the report
// returns; the thread and its graph are released by the next Start, Stop or Close from another
// thread, or by the destructor. The stage must not be destroyed from inside such a report.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/codec_params.h"
#include "engine/stage/queue_source_filter.h"
#include "engine/transform_element.h"
#include "foundation/worker_thread.h"
#include "platform/critical_section.h"
#include "platform/thread_annotations.h"

namespace engine {

class CBlockQueue;
class CConverterFilter;
class CConverterFormatListener;
class CFilter;
class CMediaBuffer;
class CAc3ChainFilter;
namespace aac {
class CAacChainFilter;
}
namespace mp3 {
class CMp3ChainFilter;
}

class CDecoderStage : public CTransformElement, private IInputWaiter {
 public:
  explicit CDecoderStage(CMediaObject* owner);
  ~CDecoderStage() override;

  // The input becomes the block queue; kErrNoBuffer for none.
  int ConnectInput(CBlockQueue* queue);
  using CMediaElement::ConnectInput;
  // A ring-buffer input forgets an earlier block-queue input.
  int SetInput(CRingBuffer* buffer) override;

  int Prepare() override { return StartDecoding(); }
  int Start() override { return StartDecoding(); }
  int StartWithEndNotify(void* /*unused*/) { return StartDecoding(); }
  int Pause() override { return Stop(); }
  int Stop() override;
  int Close() override;
  int SetStartPosition(uint32_t) override { return kEngineOk; }
  int SetEndPosition(uint32_t) override { return kEngineOk; }
  int GetTimePosition() override { return kErrNotSupported; }

  void OnSpaceAvailable() override;
  void OnDataAvailable() override;
  // The input ended with nothing left: a pull waiting for input must see the end.
  void OnDrained() override;

  // Keeps a copy of the codec configuration blob (none when blob is null or length 0) and the
  // format's rates, channels, bytes per sample and codec type. Called while stopped; 0.
  int Configure(const uint8_t* blob, uint32_t blobLength, const CMediaFormat& format) override;
  void SetStartTime(uint32_t ms) override { m_startTime = ms; }
  void SetEndTime(uint32_t ms) override { m_endTime = ms; }
  // What the stage writes: 16-bit samples at the playback rate and the configured channels, or
  // CD audio for linear PCM.
  int GetOutputFormat(CMediaFormat* format) override;
  // ms of output in bytes, cut down to whole sample frames of the output.
  int MsToBytes(uint32_t ms) override;
  // The same, exact in 64 bits, for the stage's own start and end.
  uint64_t OutputBytesOf(uint32_t ms) const;
  void SetContinuousStream(bool flag) { m_continuousStream = flag ? 1 : 0; }

  bool IsRunning() const { return m_running.load(); }
  // True on the stage's decode thread (inside one of its reports): the stage must not be
  // destroyed from there.
  bool OnDecodeThread() const;
  static constexpr int64_t kStopWaitMs = 1000;
  uint64_t GetBytesWritten() const { return m_bytesWritten.load(); }
  // Why the decoder refused the stream, as the last decoding that read input and failed told
  // its owner (OnElementText, then OnElementError with kErrDecoderFailed); empty otherwise. Any
  // thread.
  std::string GetRefusalText() const EXCLUDES(m_lock);

 protected:
  // The decode thread's body.
  virtual int DecodeLoop();

 private:
  static void DecodeThreadEntry(void* stage);
  int StartDecoding();
  int BuildChain();
  // Makes the codec chain between source filter and converter; false when it cannot.
  bool BuildCodecChain(const CConversionParams& block);
  // AC-3 and MP3: the converter is configured when the decoder reports the stream's format.
  template <typename Chain, typename Params>
  bool BuildListenedChain(std::unique_ptr<Chain>& chain, const CConversionParams& block);
  void TearDown();
  // Asks a decode thread to end, waits up to kStopWaitMs, and forgets it once it has ended;
  // false while it still runs. On the owner's thread.
  bool ReleaseEndedThread() EXCLUDES(m_lock);
  // The thread object, for the decode thread itself.
  foundation::CWorkerThread* OwnThread() NO_THREAD_SAFETY_ANALYSIS;
  // Writes one decoded buffer into the output ring; false when the loop must end.
  void WriteBuffer(const CMediaBuffer* buffer);
  void TellRunState();
  // At the end of the decode loop: gives the owner the decoder's reason for refusing input, if
  // it has one, as a text, and reports kErrDecoderFailed for a decoding that read input, wrote
  // nothing and failed or refused (unless the loop reported an error already).
  void ReportDecoderOutcome(bool pullFailed, bool reported);
  CAudioFormat OutputShape() const;

  void WaitForInput() override;
  void WakeInput() override;
  bool IsInputAbandoned() override { return m_stopRequest.load(); }

  // Set by the owner's thread while stopped, read by the decode thread.
  CBlockQueue* m_queueInput = nullptr;
  std::vector<uint8_t> m_config;
  bool m_hasConfig = false;
  uint32_t m_playbackRate = 44100;
  uint32_t m_nativeRate = 44100;
  uint32_t m_channels = 2;
  uint32_t m_bytesPerSample = 2;
  uint32_t m_codecType = 0;
  uint8_t m_continuousStream = 1;
  uint32_t m_startTime = 0;
  uint32_t m_endTime = 0;

  // The graph: built by the owner's thread while stopped, pulled by the decode thread.
  bool m_chainBuilt = false;
  // A Stop left the graph to a decode thread still inside it; the next Start tears it down.
  std::atomic<bool> m_graphKept{false};
  std::unique_ptr<CQueueSourceFilter> m_sourceFilter;
  std::unique_ptr<aac::CAacChainFilter> m_aacChain;
  std::unique_ptr<CAc3ChainFilter> m_ac3Chain;
  std::unique_ptr<mp3::CMp3ChainFilter> m_mp3Chain;
  std::unique_ptr<CConverterFilter> m_converter;
  std::unique_ptr<CConverterFormatListener> m_formatListener;

  // Shared by the owner's and the decode thread.
  std::atomic<bool> m_stopRequest{false};
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_startPending{false};
  std::atomic<bool> m_waitingForSpace{false};
  std::atomic<bool> m_waitingForInput{false};
  std::atomic<uint64_t> m_bytesWritten{0};
  std::atomic<uint64_t> m_decodeThreadId{0};

  // Owned by the decode thread while it runs.
  bool m_firstBufferPending = true;
  static constexpr uint64_t kNoEndByte = UINT64_MAX;
  uint64_t m_bytesToSkip = 0;
  uint64_t m_endByte = kNoEndByte;

  // Guards the decode-thread object: notifications signal it under the lock, Stop deletes it
  // under the lock. The decode thread itself uses it without the lock: it exists while the
  // thread runs.
  mutable platform::CriticalSection m_lock;
  std::unique_ptr<foundation::CWorkerThread> m_thread GUARDED_BY(m_lock);
  std::string m_refusal GUARDED_BY(m_lock);
};

}  // namespace engine
