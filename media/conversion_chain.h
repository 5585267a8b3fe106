#pragma once
// CConversionChain: the media node that turns a track into a WAV file instead of sound: a source
// element, an optional decoder stage and a WAV writer, joined by two ring buffers (one when
// there is no decoder). The base fixes the order in which the stages start, pause and close and
// opens the output file; the derived chains create the stages and buffers.
//
// Threads: Open, OpenOutput, Play and Close on the conversion thread (or the UI thread); the data
// moves on the decode thread, which also drains into the file and reports the decoder's run
// state and the writer's drain. The derived drain callback closes the writer but leaves the
// buffers, which the drain is still inside; Close deletes them.
//
// Stopping: Stop may come from any thread at any moment: the UI thread while the conversion
// thread is inside Play, or the owner from inside the end report on the decode thread. The run
// state is one value under one lock. The stages are started by "starts" (Play, and the decode
// thread starting the writer once the decoder has its threshold) and stopped by "stops" (Stop,
// Unprepare, PauseAll), never both on two threads at once: a stop waits up to kStopWaitMs for
// the starts of other threads to end, and every start begun before a stop is refused after it,
// so no stage is started after a stop returns. A stop on the thread of a start (from inside a
// report that the start raised) runs at once and the start gives up. A Stop that finds another
// thread's stop under way leaves the stop to it (so the decode thread never waits for a stop
// that waits for it); a start that outlasts kStopWaitMs owes the stop, which it runs when it
// ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "media/retired_parts.h"
#include "media/wav_writer.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace media {

class CConversionChain : public engine::CMediaNode {
 public:
  explicit CConversionChain(engine::CServiceBase* owner) : CMediaNode(owner) {}
  ~CConversionChain() override;

  // How long a stop waits for the starts of other threads, and Play for another thread's stop.
  static constexpr int64_t kStopWaitMs = 10000;

  int Open(const std::string& path) override = 0;
  int Prepare() override = 0;
  void OnElementDrained(engine::CMediaElement* element) override = 0;

  // StopChain under the stop guard; kEngineOk when another thread's stop was under way.
  int Stop() final EXCLUDES(m_runLock);
  int Close() override;
  int Unprepare() override EXCLUDES(m_runLock);
  // kErrDecoderSetup when another thread's stop did not end within kStopWaitMs.
  int Play() override EXCLUDES(m_runLock);
  void OnElementRunState(engine::CMediaElement* element) override EXCLUDES(m_runLock);
  void OnElementFinished(engine::CMediaElement* element) override;

  // Opens the WAV file at path with the chain's output format; 0 when already open.
  virtual int OpenOutput(const std::string& path);
  // Whether closing the output waits until the file is on the disk (the default); a scratch
  // output read back at once need not. Call after Open, before OpenOutput.
  void SetOutputSynced(bool synced);
  int PauseAll() EXCLUDES(m_runLock);
  int CloseOutput();

  bool IsCompleted() const EXCLUDES(m_runLock);
  bool IsOutputOpen() const { return m_outputOpen; }
  engine::CDecoderStage* GetDecoder() const { return m_decoder.get(); }
  engine::CRingBuffer* GetSourceBuffer() const { return m_sourceBuffer.get(); }
  engine::CRingBuffer* GetOutputBuffer() const { return m_outputBuffer.get(); }

 protected:
  // The PCM shape of the file: the current song file's format, unless a chain decodes to a
  // fixed format.
  virtual int GetOutputFileFormat(engine::CMediaFormat* format);
  // The common end of a drained output: closes the writer (completing its header) and tells
  // the owner.
  void FinishConversion(engine::CMediaElement* element);
  int StartOutput();
  // Closes the output element only, for the drain callback that runs inside the buffer.
  int CloseOutputElement();
  // What a stop does to the stages: StopStages, unless the chain ends its output too.
  virtual int StopChain() { return StopStages(); }
  // Stops source, decoder and output (keeping the output's time as the position offset),
  // empties the buffers and clears the run flags.
  int StopStages() EXCLUDES(m_runLock);
  // StopStages, then CloseOutput: the stop of the chains whose output ends with the run.
  int StopStagesAndOutput();
  // A new run: not completed, no decoder report, no output start pending. For Open.
  void ResetRun() EXCLUDES(m_runLock);
  // Deletes the elements (after Close) and buffers.
  void DestroyElements();
  // The common Prepare of the decoding chains: makes the missing buffers (a source ring of
  // sourceRingBytes, a PCM ring of two seconds of pcm with the decoder's start threshold at
  // half of it) and prepares writer, decoder and source, the writer first, since a short input
  // can drain into it before Prepare returns.
  int PrepareDecodingStages(size_t sourceRingBytes, const engine::CMediaFormat& pcm);
  // The common Prepare of the chains without a decoder: one ring of ringBytes from the source
  // straight to the writer, which is prepared first.
  int PrepareCopyStages(size_t ringBytes);

  CWavWriter* Writer() const { return static_cast<CWavWriter*>(m_output); }

  // The decoder whose reports the chain heeds: the one in m_decoder, told when it is made and
  // before it is retired, since its reports come on its own thread.
  void SetReportingDecoder(const engine::CMediaElement* decoder) EXCLUDES(m_runLock);

  // Parts that Close, called from inside a report on the decode thread, cannot free yet.
  CRetiredParts m_retired;
  std::unique_ptr<engine::CDecoderStage> m_decoder;
  std::unique_ptr<engine::CRingBuffer> m_sourceBuffer;
  std::unique_ptr<engine::CRingBuffer> m_outputBuffer;
  std::atomic<bool> m_outputOpen{false};

 private:
  // The run as the stop guard sees it; read and changed whole under m_runLock.
  struct RunState {
    uint64_t stops = 0;               // raised by every stop
    uint64_t run = 0;                 // the stops count when the current run's Play began
    uint64_t stopper = 0;             // the thread stopping the stages; 0 when none
    int stopDepth = 0;                // a stop from inside a report of the stages it stops
    std::vector<uint64_t> starters;   // the thread of each start under way
    bool stopOwed = false;            // a stop gave up waiting for a start: the start runs it
    bool decoderReported = false;     // the decoder told its run state in this run
    bool outputStartPending = false;  // the writer starts when the decoder tells its run state
    bool completed = false;           // the writer drained the whole input in this run
    const engine::CMediaElement* decoder = nullptr;
  };
  class StartSection;

  // Runs a stop step as the only stop, once the starts of other threads have ended. With
  // leaveToOther, a stop of another thread under way does it instead.
  int RunStop(int (CConversionChain::*step)(), bool leaveToOther) EXCLUDES(m_runLock);
  bool StartedElsewhere(uint64_t self) const REQUIRES(m_runLock);
  // Ends this thread's start; runs the stop it owes when it was the last one.
  void LeaveStart() EXCLUDES(m_runLock);
  bool StoppedSince(uint64_t run) const EXCLUDES(m_runLock);
  // Play's steps inside its start section.
  int PlayStarted(uint64_t run) EXCLUDES(m_runLock);
  int PauseStages();
  int UnprepareStages();

  mutable platform::Mutex m_runLock;
  platform::ConditionVariable m_runChanged;
  RunState m_run GUARDED_BY(m_runLock);
};

}  // namespace media
