/*
 * Runs a conversion of one input through a source, an optional decoder and an output writer joined
 * by ring buffers, and keeps starts and stops from different threads apart. The fields in m_run,
 * guarded by m_runLock and signalled through m_runChanged, hold the stop counter, the threads
 * inside a start, the thread currently stopping and a stop owed by a timed-out wait. Play
 * snapshots the stop counter and every later step checks it, so a start begun before a stop goes
 * no further. Stop, Unprepare and PauseAll all go through RunStop, which waits for other starters
 * and stoppers before running its step.
 */
#include "media/conversion_chain.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/service_base.h"
#include "engine/source_element.h"
#include "platform/thread.h"

namespace media {

// A start under way on this thread, from construction to the end of the scope; not entered when
// a stop has come since the run began.
class CConversionChain::StartSection {
 public:
  // Checked and recorded under the same lock that RunStop uses to bump the counter: either the
  // stop comes first and the section is refused, or this thread is listed and the stop waits for
  // it.
  StartSection(CConversionChain& chain, uint64_t run) : m_chain(chain) {
    platform::MutexLock lock(chain.m_runLock);
    m_entered = chain.m_run.stops == run;
    if (m_entered) chain.m_run.starters.push_back(platform::CurrentThreadId());
  }
  // Takes over a start that the caller entered under the lock.
  explicit StartSection(CConversionChain& chain) : m_chain(chain), m_entered(true) {}
  ~StartSection() {
    if (m_entered) m_chain.LeaveStart();
  }
  StartSection(const StartSection&) = delete;
  StartSection& operator=(const StartSection&) = delete;
  bool Entered() const { return m_entered; }

 private:
  CConversionChain& m_chain;
  bool m_entered;
};

CConversionChain::~CConversionChain() = default;

// Called with m_runLock held; the list may hold this thread more than once when a start nests
// inside another.
bool CConversionChain::StartedElsewhere(uint64_t self) const {
  for (uint64_t starter : m_run.starters)
    if (starter != self) return true;
  return false;
}

bool CConversionChain::StoppedSince(uint64_t run) const {
  platform::MutexLock lock(m_runLock);
  return m_run.stops != run;
}

// Only one entry for this thread is erased, so a nested section leaves the outer one still listed.
void CConversionChain::LeaveStart() {
  const uint64_t self = platform::CurrentThreadId();
  bool runOwedStop = false;
  {
    platform::MutexLock lock(m_runLock);
    auto& starters = m_run.starters;
    for (auto it = starters.begin(); it != starters.end(); ++it) {
      if (*it == self) {
        starters.erase(it);
        break;
      }
    }
    // The last starter to leave, with no stop in progress, pays a stop that timed out waiting for
    // it; the flag is cleared first so the stop is run once.
    runOwedStop = m_run.stopOwed && starters.empty() && m_run.stopper == 0;
    if (runOwedStop) m_run.stopOwed = false;
  }
  m_runChanged.NotifyAll();
  if (runOwedStop) Stop();
}

// Increments the stop counter, waits up to kStopWaitMs for other threads to leave their starts and
// stops, then runs step outside the lock with this thread marked as stopper.
int CConversionChain::RunStop(int (CConversionChain::*step)(), bool leaveToOther) {
  const uint64_t self = platform::CurrentThreadId();
  {
    platform::MutexLock lock(m_runLock);
    // Counting first refuses any start still to come from an earlier Play: one that took run 3 is
    // refused once stops is 4.
    ++m_run.stops;
    const auto deadline = platform::ConditionVariable::Clock::now() + std::chrono::milliseconds(kStopWaitMs);
    for (;;) {
      const bool otherStop = m_run.stopper != 0 && m_run.stopper != self;
      // Stop yields to a stop already running elsewhere; Unprepare and PauseAll pass false and run
      // their step after it.
      if (otherStop && leaveToOther) return engine::kEngineOk;
      if (!otherStop && !StartedElsewhere(self)) break;
      if (!m_runChanged.WaitUntil(lock, deadline)) {
        // The start that keeps it waiting stops the chain when it ends.
        if (!otherStop) m_run.stopOwed = true;
        return engine::kEngineOk;
      }
    }
    m_run.stopper = self;
    // A report raised inside step may stop again on this thread: stopper stays this thread, the
    // depth goes to 2 and back, and stopper is cleared only at 0.
    ++m_run.stopDepth;
  }
  const int result = (this->*step)();
  {
    platform::MutexLock lock(m_runLock);
    if (--m_run.stopDepth == 0) m_run.stopper = 0;
  }
  m_runChanged.NotifyAll();
  return result;
}

int CConversionChain::Stop() { return RunStop(&CConversionChain::StopChain, true); }

bool CConversionChain::IsCompleted() const {
  platform::MutexLock lock(m_runLock);
  return m_run.completed;
}

void CConversionChain::ResetRun() {
  platform::MutexLock lock(m_runLock);
  m_run.completed = false;
  m_run.decoderReported = false;
  m_run.outputStartPending = false;
}

void CConversionChain::SetReportingDecoder(const engine::CMediaElement* decoder) {
  platform::MutexLock lock(m_runLock);
  m_run.decoder = decoder;
}

// The stages close before their rings are retired; Retire and FreeIdle free only what no thread is
// still inside.
int CConversionChain::Close() {
  Stop();
  CloseOutput();
  if (m_source) m_source->Close();
  if (m_decoder) {
    m_decoder->Close();
    // Cleared before the decoder is retired, so a late run-state report from it no longer matches
    // and is ignored.
    SetReportingDecoder(nullptr);
    m_retired.Retire(std::move(m_decoder));
  }
  if (m_output) m_output->Close();
  if (m_sourceBuffer) {
    if (m_output) m_output->ClearInput();
    if (m_source) m_source->ClearOutput();
    m_sourceBuffer->DetachListeners();
    m_retired.Retire(std::move(m_sourceBuffer));
  }
  m_retired.FreeIdle();
  SetPositionOffset(0);
  return engine::kEngineOk;
}

int CConversionChain::Unprepare() { return RunStop(&CConversionChain::UnprepareStages, false); }

int CConversionChain::UnprepareStages() {
  if (!m_source || !m_output) return engine::kErrMissing;
  const int result = PauseStages();
  CloseOutput();
  return result;
}

int CConversionChain::PauseAll() { return RunStop(&CConversionChain::PauseStages, false); }

int CConversionChain::PauseStages() {
  if (!m_source || !m_output) return engine::kErrMissing;
  m_source->Pause();
  if (m_decoder) m_decoder->Pause();
  const int result = m_output->Pause();
  SetPrepared(false);
  return result;
}

int CConversionChain::Play() {
  const uint64_t self = platform::CurrentThreadId();
  uint64_t run = 0;
  {
    platform::MutexLock lock(m_runLock);
    // Nothing starts while another thread stops the stages.
    const auto deadline = platform::ConditionVariable::Clock::now() + std::chrono::milliseconds(kStopWaitMs);
    // A start on the stopping thread itself (from a report inside the stop) is not made to wait;
    // others give up with kErrDecoderSetup after kStopWaitMs.
    while (m_run.stopper != 0 && m_run.stopper != self) {
      if (!m_runChanged.WaitUntil(lock, deadline)) return engine::kErrDecoderSetup;
    }
    // This run number is the stop count now; any stop after this makes StoppedSince true.
    run = m_run.stops;
  }
  StartSection section(*this, run);
  if (!section.Entered()) return engine::kEngineOk;
  // Resuming after a pause restarts only the output; completed is left as it was.
  if (TakePaused()) {
    return m_output ? m_output->Start() : engine::kErrMissing;
  }
  {
    platform::MutexLock lock(m_runLock);
    m_run.run = run;
    m_run.completed = false;
  }
  return PlayStarted(run);
}

// A stop inside one of these steps can only come from this thread (a report the step raised):
// the others wait for the section. After such a stop nothing more is started.
int CConversionChain::PlayStarted(uint64_t run) {
  // Playing before anything starts: a short input may drain on the decode thread before Play
  // returns, and the drain must see it as a completed conversion.
  SetPlaying(true);
  int result = Prepare();
  if (IsCompleted() || StoppedSince(run)) return engine::kEngineOk;
  if (result != engine::kEngineOk) {
    SetPlaying(false);
    return result;
  }
  result = m_source->Start();
  if (result != engine::kEngineOk) {
    SetPlaying(false);
    return result;
  }
  SetPaused(false);
  // A short input may already be converted and its output closed.
  if (IsCompleted() || StoppedSince(run)) return engine::kEngineOk;
  if (m_decoder) {
    {
      // Pending before the decoder starts: it may report its run state at once.
      platform::MutexLock lock(m_runLock);
      m_run.outputStartPending = !m_run.decoderReported;
    }
    result = m_decoder->Start();
    if (result != engine::kEngineOk) return result;
    bool startNow = false;
    {
      platform::MutexLock lock(m_runLock);
      // Starts the output here only when no stop has come since this run; the pending flag is
      // cleared either way, so a report after this does not start it too.
      startNow = m_run.decoderReported && m_run.outputStartPending && m_run.stops == run;
      m_run.outputStartPending = false;
    }
    if (startNow) result = StartOutput();
    return result;
  }
  return StartOutput();
}

int CConversionChain::StartOutput() {
  const int result = m_output->Start();
  // The conversion may complete on the decode thread meanwhile; its closed output refuses.
  return IsCompleted() ? engine::kEngineOk : result;
}

void CConversionChain::OnElementRunState(engine::CMediaElement* element) {
  {
    platform::MutexLock lock(m_runLock);
    if (element == nullptr || element != m_run.decoder) return;
    m_run.decoderReported = true;
    // The starter is listed under the lock before it is released, so a stop that follows waits for
    // this output start to end.
    const bool startOutput = m_run.outputStartPending && m_run.stops == m_run.run && m_output != nullptr;
    m_run.outputStartPending = false;
    if (!startOutput) return;
    m_run.starters.push_back(platform::CurrentThreadId());
  }
  StartSection section(*this);
  m_output->Start();
}

void CConversionChain::OnElementFinished(engine::CMediaElement* element) {
  if (element == m_output) SetPlaying(false);
}

int CConversionChain::GetOutputFileFormat(engine::CMediaFormat* format) { return GetCurrentSongFileInfo(format); }

int CConversionChain::OpenOutput(const std::string& path) {
  if (m_outputOpen) return engine::kEngineOk;
  if (!m_source || !m_output) return engine::kErrMissing;
  engine::CMediaFormat format;
  GetOutputFileFormat(&format);
  Writer()->SetFormat(format);
  const int result = Writer()->Open(path);
  if (result == engine::kEngineOk) m_outputOpen = true;
  return result;
}

void CConversionChain::SetOutputSynced(bool synced) {
  if (m_output) Writer()->SetSyncOnClose(synced);
}

int CConversionChain::CloseOutputElement() {
  // The exchange lets only one caller, the player's thread or the drain, close the writer.
  if (!m_outputOpen.exchange(false)) return engine::kEngineOk;
  return m_output ? m_output->Close() : engine::kEngineOk;
}

int CConversionChain::CloseOutput() {
  const int result = CloseOutputElement();
  if (m_outputBuffer) {
    if (m_decoder) m_decoder->ClearOutput();
    if (m_output) m_output->ClearInput();
    m_outputBuffer->DetachListeners();
    m_retired.Retire(std::move(m_outputBuffer));
  }
  return result;
}

void CConversionChain::FinishConversion(engine::CMediaElement* element) {
  if (element != m_output || m_output == nullptr) return;
  // TakePlaying clears the playing flag once: a drain after a stop, which cleared it, neither
  // closes the output nor marks the conversion completed.
  if (TakePlaying()) {
    CloseOutputElement();
    platform::MutexLock lock(m_runLock);
    m_run.completed = true;
  }
  // The owner is told on every finish of the output, with 1 only when a conversion has completed.
  if (m_owner) m_owner->OnMediaStopped(this, IsCompleted() ? 1 : 0);
}

int CConversionChain::StopStages() {
  SetPlaying(false);
  if (!m_source) return engine::kErrMissing;
  m_source->Stop();
  if (m_decoder) m_decoder->Stop();
  if (m_output) {
    SetPositionOffset(static_cast<uint32_t>(std::max(0, m_output->GetTimePosition())));
    m_output->Stop();
  }
  if (m_sourceBuffer) m_sourceBuffer->Reset();
  if (m_outputBuffer) m_outputBuffer->Reset();
  SetPrepared(false);
  SetPaused(false);
  platform::MutexLock lock(m_runLock);
  // A new run waits for the decoder's next report before its output starts.
  m_run.decoderReported = false;
  m_run.outputStartPending = false;
  return engine::kEngineOk;
}

int CConversionChain::StopStagesAndOutput() {
  const int result = StopStages();
  CloseOutput();
  return result;
}

void CConversionChain::DestroyElements() {
  // Buffers forget elements on their destruction; elements go first, then the buffers.
  delete m_source;
  m_source = nullptr;
  delete m_output;
  m_output = nullptr;
  m_decoder.reset();
  m_sourceBuffer.reset();
  m_outputBuffer.reset();
}

int CConversionChain::PrepareDecodingStages(size_t sourceRingBytes, const engine::CMediaFormat& pcm) {
  if (!m_sourceBuffer) {
    m_sourceBuffer.reset(new (std::nothrow) engine::CRingBuffer(sourceRingBytes, m_source, m_decoder.get()));
    if (!m_sourceBuffer || m_sourceBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_decoder->ConnectInput(m_sourceBuffer.get());
    m_source->ConnectOutput(m_sourceBuffer.get());
    // Set only when the ring is made; the decoder then skips the part the source's last seek left
    // before the wanted time.
    m_decoder->SetStartTime(m_source->GetSkipTime());
  }
  SetReportingDecoder(m_decoder.get());
  if (!m_outputBuffer) {
    // Two seconds of the decoder's PCM, at least 4096 bytes: 44,100 Hz, 2 bytes, 2 channels gives
    // 352,800 bytes and a start threshold of 176,400, one second.
    const size_t size =
        std::max<size_t>(size_t{pcm.GetSampleRate()} * 2 * pcm.GetBytesPerSample() * pcm.GetChannels(), 4096);
    m_outputBuffer.reset(new (std::nothrow) engine::CRingBuffer(size, m_decoder.get(), m_output));
    if (!m_outputBuffer || m_outputBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_decoder->SetStartThreshold(static_cast<uint32_t>(size / 2));
    m_decoder->ConnectOutput(m_outputBuffer.get());
    m_output->ConnectInput(m_outputBuffer.get());
  }
  // The output, then the decoder, then the source: each consumer is ready before its producer can
  // hand it data.
  int result = m_output->Prepare();
  if (result == engine::kEngineOk) result = m_decoder->Prepare();
  if (result == engine::kEngineOk) result = m_source->Prepare();
  if (result == engine::kEngineOk) SetPrepared(true);
  return result;
}

int CConversionChain::PrepareCopyStages(size_t ringBytes) {
  if (!m_sourceBuffer) {
    m_sourceBuffer.reset(new (std::nothrow) engine::CRingBuffer(ringBytes, m_source, m_output));
    if (!m_sourceBuffer || m_sourceBuffer->GetCapacity() == 0) return engine::kErrDeviceCreateFailed;
    m_source->ConnectOutput(m_sourceBuffer.get());
    m_output->ConnectInput(m_sourceBuffer.get());
  }
  // The writer first: a short input drains into it inside the source's Prepare.
  int result = m_output->Prepare();
  if (result == engine::kEngineOk) result = m_source->Prepare();
  if (result == engine::kEngineOk) SetPrepared(true);
  return result;
}

}  // namespace media
