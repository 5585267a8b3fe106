#include "engine/stage/decoder_stage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/aac/aac_chain_filter.h"
#include "engine/ac3/ac3_chain_filter.h"
#include "engine/block_queue.h"
#include "engine/convert/converter_filter.h"
#include "engine/convert/converter_format_listener.h"
#include "engine/media_buffer.h"
#include "engine/media_object.h"
#include "engine/mp3/mp3_chain_filter.h"
#include "engine/ring_buffer.h"
#include "platform/thread.h"

namespace engine {

CDecoderStage::CDecoderStage(CMediaObject* owner) : CTransformElement(owner) {}

CDecoderStage::~CDecoderStage() { Close(); }

int CDecoderStage::ConnectInput(CBlockQueue* queue) {
  if (queue == nullptr) return kErrNoBuffer;
  const int result = CMediaElement::ConnectInput(queue);
  m_queueInput = queue;
  return result;
}

int CDecoderStage::SetInput(CRingBuffer* buffer) {
  const int result = CMediaElement::SetInput(buffer);
  if (result == kEngineOk) m_queueInput = nullptr;
  return result;
}

int CDecoderStage::Configure(const uint8_t* blob, uint32_t blobLength, const CMediaFormat& format) {
  m_firstBufferPending = true;
  m_stopRequest = false;
  m_bytesWritten = 0;
  m_chainBuilt = false;
  m_config.clear();
  m_hasConfig = blob != nullptr && blobLength > 0;
  if (m_hasConfig) m_config.assign(blob, blob + blobLength);
  m_playbackRate = format.GetSampleRate();
  m_nativeRate = format.GetRequestedRate();
  m_channels = format.GetChannels();
  m_bytesPerSample = format.GetBytesPerSample();
  m_codecType = format.GetCodecType();
  return kEngineOk;
}

CAudioFormat CDecoderStage::OutputShape() const {
  // The linear PCM graph always writes CD audio; the codec graphs write 16-bit samples at the
  // playback rate with the song file's channels.
  if (m_codecType == kCodecLinearPcm) return CAudioFormat(44100, 2, SAMPLE_S16);
  return CAudioFormat(m_playbackRate, m_channels, SAMPLE_S16);
}

int CDecoderStage::GetOutputFormat(CMediaFormat* format) {
  const CAudioFormat shape = OutputShape();
  format->SetEffectiveRate(shape.m_sampleRate);
  format->SetChannels(shape.m_channels);
  format->SetBytesPerSample(2);
  return kEngineOk;
}

int CDecoderStage::MsToBytes(uint32_t ms) {
  const CAudioFormat shape = OutputShape();
  const uint32_t bytes = MillisecondsToBytes(ms, 2, shape.m_sampleRate, shape.m_channels);
  return static_cast<int>(std::min<uint32_t>(bytes, INT32_MAX));
}

uint64_t CDecoderStage::OutputBytesOf(uint32_t ms) const {
  const CAudioFormat shape = OutputShape();
  return MillisecondsToWideBytes(ms, 2, shape.m_sampleRate, shape.m_channels);
}

int CDecoderStage::StartDecoding() {
  if (m_running) return kEngineOk;
  // A decode thread that was stopped from inside a report, or did not end in time, may still
  // be in the graph: nothing restarts until it has ended.
  if (OnDecodeThread() || !ReleaseEndedThread()) return kErrDecoderSetup;
  // Its graph holds what that run had read: the new run starts from a fresh one.
  if (m_graphKept) TearDown();
  if (BuildChain() != kEngineOk) return kErrDecoderSetup;
  m_stopRequest = false;
  m_running = true;
  m_bytesWritten = 0;
  m_firstBufferPending = true;
  m_startPending = true;
  if (m_output != nullptr) m_output->SetEndOfData(false);
  m_sourceFilter->SetWaiter(this);
  platform::ScopedLock lock(m_lock);
  if (!m_thread) m_thread = std::make_unique<foundation::CWorkerThread>();
  if (m_thread->Start(&CDecoderStage::DecodeThreadEntry, this) != 0) {
    m_running = false;
    m_startPending = false;
    return kErrDecoderSetup;
  }
  return kEngineOk;
}

void CDecoderStage::DecodeThreadEntry(void* argument) {
  auto* stage = static_cast<CDecoderStage*>(argument);
  stage->m_decodeThreadId = platform::CurrentThreadId();
  stage->DecodeLoop();
  // Thread ids are reused: a later thread with this id is not the decode thread.
  stage->m_decodeThreadId = 0;
}

bool CDecoderStage::OnDecodeThread() const { return m_decodeThreadId.load() == platform::CurrentThreadId(); }

bool CDecoderStage::ReleaseEndedThread() {
  foundation::CWorkerThread* thread;
  {
    platform::ScopedLock lock(m_lock);
    thread = m_thread.get();
  }
  // The stop request ends the loop and any wait for input or space; a filter busy in a long
  // decode is waited for a bounded time, never killed, since it owns the graph's memory. The
  // wait is outside the lock, which the ending thread's last notifications may need; only the
  // owner's thread deletes the thread object, so it stays valid.
  if (thread != nullptr && thread->IsRunning() && thread->Terminate(kStopWaitMs) == 0) return false;
  platform::ScopedLock lock(m_lock);
  m_thread.reset();
  return true;
}

foundation::CWorkerThread* CDecoderStage::OwnThread() {
  // The decode thread's own object exists as long as the thread runs: no lock needed here.
  return m_thread.get();
}

int CDecoderStage::BuildChain() {
  if (m_chainBuilt) {
    // A stage that decoded to the end restarts its graph from the beginning of the input.
    if (m_sourceFilter) m_sourceFilter->Start();
    if (m_aacChain) m_aacChain->Start();
    if (m_ac3Chain) m_ac3Chain->Start();
    if (m_mp3Chain) m_mp3Chain->Start();
    if (m_converter) m_converter->Start();
    return kEngineOk;
  }
  if (m_codecType == kCodecAac && !m_hasConfig) return kErrDecoderSetup;
  if (m_input == nullptr || m_channels == 0 || m_playbackRate == 0 || m_nativeRate == 0) return kErrDecoderSetup;

  CConversionParams block;
  block.m_outputFormat = CAudioFormat(m_playbackRate, m_channels, SAMPLE_S16);
  block.m_inputFormat = CAudioFormat(m_nativeRate, m_channels, SAMPLE_FLOAT);
  block.m_halfLength = 40;
  block.m_lowPass = 0;
  block.m_floatProcessing = 1;

  // Blocks of a continuous stream are arbitrary pieces of it (a TCP stream's receives): the
  // filter reads across them as bytes. Only scheduled packets are taken whole, block by block.
  CBlockQueue* const packets = m_continuousStream != 0 ? nullptr : m_queueInput;
  m_sourceFilter.reset(new (std::nothrow) CQueueSourceFilter(m_input, packets));
  m_converter.reset(new (std::nothrow) CConverterFilter());
  if (!m_sourceFilter || !m_converter || !BuildCodecChain(block)) {
    m_chainBuilt = true;
    TearDown();
    return kErrDecoderSetup;
  }
  m_chainBuilt = true;
  return kEngineOk;
}

bool CDecoderStage::BuildCodecChain(const CConversionParams& block) {
  switch (m_codecType) {
    case kCodecLinearPcm: {
      CConversionParams pcm = block;
      pcm.m_inputFormat = CAudioFormat(m_nativeRate, m_channels, m_bytesPerSample == 1 ? SAMPLE_U8 : SAMPLE_S16);
      pcm.m_outputFormat = CAudioFormat(44100, 2, SAMPLE_S16);
      if (m_bytesPerSample != 1 && m_bytesPerSample != 2) return false;
      if (m_converter->Connect(0, m_sourceFilter.get(), 0) != QVFILT_OK) return false;
      return m_converter->SetOutputFormat(pcm) == QVFILT_OK;
    }
    case kCodecAac: {
      CAacParams params;
      m_aacChain.reset(new (std::nothrow) aac::CAacChainFilter());
      if (!m_aacChain) return false;
      if (m_converter->Connect(0, m_aacChain.get(), 0) != QVFILT_OK) return false;
      if (m_aacChain->Connect(0, m_sourceFilter.get(), 0) != QVFILT_OK) return false;
      // A blob the block cannot read leaves its defaults, which the chain's Open then refuses.
      params.ReadBlob(m_config.data(), m_config.size());
      params.m_continuousStream = m_continuousStream;
      if (m_aacChain->Open(params) != QVFILT_OK) return false;
      // The AAC chain decodes to the channels its configuration names; the converter maps them
      // to the output's (a mono stream becomes stereo CD audio).
      CConversionParams aac = block;
      if (params.m_channels != 0) aac.m_inputFormat.m_channels = params.m_channels;
      return m_converter->SetOutputFormat(aac) == QVFILT_OK;
    }
    case kCodecAc3:
      return BuildListenedChain<CAc3ChainFilter, CAc3Params>(m_ac3Chain, block);
    case kCodecMp3:
      return BuildListenedChain<mp3::CMp3ChainFilter, CMp3Params>(m_mp3Chain, block);
    default:
      // Other codec types leave the converter unconnected: decoding ends at the first pull.
      return true;
  }
}

template <typename Chain, typename Params>
bool CDecoderStage::BuildListenedChain(std::unique_ptr<Chain>& chain, const CConversionParams& block) {
  Params params;
  chain.reset(new (std::nothrow) Chain());
  if (!chain) return false;
  if (m_converter->Connect(0, chain.get(), 0) != QVFILT_OK) return false;
  if (chain->Connect(0, m_sourceFilter.get(), 0) != QVFILT_OK) return false;
  if (m_hasConfig) params.ReadBlob(m_config.data(), m_config.size());
  params.m_continuousStream = m_continuousStream;
  if constexpr (std::is_same_v<Params, CAc3Params>) params.m_flag = 0;
  if (chain->Open(params) != QVFILT_OK) return false;
  m_formatListener.reset(new (std::nothrow) CConverterFormatListener());
  if (!m_formatListener) return false;
  m_formatListener->SetTarget(block, m_converter.get());
  chain->SetOutput(m_formatListener.get());
  return true;
}

void CDecoderStage::TearDown() {
  m_graphKept = false;
  if (!m_chainBuilt) return;
  m_chainBuilt = false;
  m_sourceFilter.reset();
  m_aacChain.reset();
  m_ac3Chain.reset();
  m_mp3Chain.reset();
  m_converter.reset();
  m_formatListener.reset();
  platform::ScopedLock lock(m_lock);
  m_thread.reset();
}

int CDecoderStage::Stop() {
  if (m_stopping.exchange(true)) return kEngineOk;
  m_stopRequest = true;
  m_running = false;
  m_startPending = false;
  {
    platform::ScopedLock lock(m_lock);
    if (m_thread) m_thread->Signal();
  }
  // From inside a report on the decode thread the loop ends when the report returns; a thread
  // that does not end in time keeps its graph.
  const bool ended = !OnDecodeThread() && ReleaseEndedThread();
  if (ended && m_sourceFilter) m_sourceFilter->SetWaiter(nullptr);
  m_stopping = false;
  if (ended) TearDown();
  else m_graphKept = true;
  return kEngineOk;
}

int CDecoderStage::Close() {
  Stop();
  m_config.clear();
  m_hasConfig = false;
  // The graph stays while the decode thread may still be in it.
  if (OnDecodeThread() || !ReleaseEndedThread()) return kEngineOk;
  TearDown();
  return kEngineOk;
}

void CDecoderStage::OnSpaceAvailable() {
  if (!m_waitingForSpace.exchange(false)) return;
  platform::ScopedLock lock(m_lock);
  if (m_thread) m_thread->Signal();
}

void CDecoderStage::OnDataAvailable() { WakeInput(); }

void CDecoderStage::OnDrained() {
  WakeInput();
  CTransformElement::OnDrained();
}

void CDecoderStage::WakeInput() {
  // Signalled on every write: the event remembers a signal that comes before the wait, so a
  // pull that has just found the input empty never misses the data that follows.
  platform::ScopedLock lock(m_lock);
  if (m_thread) m_thread->Signal();
}

void CDecoderStage::WaitForInput() {
  if (!m_stopRequest) OwnThread()->Wait(0);
}

void CDecoderStage::TellRunState() {
  if (m_startPending.exchange(false) && m_owner) m_owner->OnElementRunState(this);
}

int CDecoderStage::DecodeLoop() {
  if (m_converter) {
    bool last = false;
    bool pullFailed = false;
    bool reported = false;
    while (!m_stopRequest && !last) {
      CMediaBuffer* buffer = nullptr;
      try {
        const QVfiltErr error = m_converter->PullOutput(0, &buffer);
        if (error != QVFILT_OK || buffer == nullptr) {
          pullFailed = true;
          if (error == QVFILT_WINDOW_SHAPE && m_owner) {
            m_owner->OnElementError(this, kErrDecoderFailed);
            reported = true;
          }
          CMediaBuffer::Release(buffer);
          break;
        }
        WriteBuffer(buffer);
        last = buffer->IsEndOfStream();
        CMediaBuffer::Release(buffer);
      } catch (...) {
        CMediaBuffer::Release(buffer);
        if (m_owner) m_owner->OnElementError(this, kErrDecodeException);
        reported = true;
        break;
      }
    }
    ReportDecoderOutcome(pullFailed, reported);
  }
  if (m_output != nullptr) m_output->SetEndOfData(true);
  TellRunState();
  if (foundation::CWorkerThread* thread = OwnThread()) thread->Exit();
  return kEngineOk;
}

std::string CDecoderStage::GetRefusalText() const {
  platform::ScopedLock lock(m_lock);
  return m_refusal;
}

void CDecoderStage::ReportDecoderOutcome(bool pullFailed, bool reported) {
  const CDecoderChainFilter* chain = m_aacChain ? static_cast<const CDecoderChainFilter*>(m_aacChain.get())
                                     : m_ac3Chain ? static_cast<const CDecoderChainFilter*>(m_ac3Chain.get())
                                                  : m_mp3Chain.get();
  const CDecoderFilter* decoder = chain ? chain->GetDecoder() : nullptr;
  const char* refusal = decoder ? decoder->RefusalText() : nullptr;
  const bool readInput = m_sourceFilter && m_sourceFilter->BytesDelivered() > 0;
  if (m_stopRequest || !readInput) return;
  {
    platform::ScopedLock lock(m_lock);
    m_refusal = refusal != nullptr ? refusal : "";
  }
  if (refusal != nullptr) ReportText(refusal, StatusKind::kBusy);
  // A stream that was read but gave no audio is a failure the owner must hear of, whether the
  // decoder stopped with an error or passed over every frame it refused.
  if (!reported && m_bytesWritten == 0 && (pullFailed || refusal != nullptr)) ReportError(kErrDecoderFailed);
}

void CDecoderStage::WriteBuffer(const CMediaBuffer* buffer) {
  CRingBuffer* output = m_output;
  if (output == nullptr) return;
  const uint8_t* data = buffer->GetData();
  uint32_t remaining = buffer->GetLength();
  uint32_t offset = 0;
  while (remaining > 0 && !m_stopRequest) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(output->GetContiguousWritable(), remaining));
    uint8_t* span = n > 0 ? output->ReserveWrite(n) : nullptr;
    if (span == nullptr) {
      // Full: sleep until the reader frees space. The flag is raised before the second look,
      // so a read committed in between either shows here or signals the event.
      m_waitingForSpace = true;
      if (output->GetContiguousWritable() == 0 && !m_stopRequest) OwnThread()->Wait(0);
      m_waitingForSpace = false;
      continue;
    }
    if (m_firstBufferPending) {
      // In 64 bits: a decoded track of hours holds more than 4 GiB of samples.
      m_bytesToSkip = m_startTime != 0 ? OutputBytesOf(m_startTime) : 0;
      m_endByte = m_endTime != 0 ? OutputBytesOf(m_endTime) : kNoEndByte;
      if (m_owner) m_owner->OnElementStarted(this);
      m_firstBufferPending = false;
    }
    remaining -= n;
    if (m_bytesToSkip >= n) {
      m_bytesToSkip -= n;
      offset += n;
      output->CommitWrite(0);
      continue;
    }
    const uint32_t skip = static_cast<uint32_t>(m_bytesToSkip);
    n -= skip;
    std::memcpy(span, data + offset + skip, n);
    offset += n + skip;
    m_bytesToSkip = 0;
    const uint64_t written = m_bytesWritten;
    if (written + n >= m_endByte) {
      n = static_cast<uint32_t>(m_endByte - written);
      m_stopRequest = true;
    }
    m_bytesWritten = written + n;
    output->CommitWrite(n);
    if (m_startPending && (m_bytesWritten >= m_startThreshold || output->IsEndOfData())) TellRunState();
  }
}

}  // namespace engine
