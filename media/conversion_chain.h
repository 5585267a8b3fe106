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
#include <atomic>
#include <memory>
#include <string>

#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "media/retired_parts.h"
#include "media/wav_writer.h"

namespace media {

class CConversionChain : public engine::CMediaNode {
 public:
  explicit CConversionChain(engine::CServiceBase* owner) : CMediaNode(owner) {}
  ~CConversionChain() override;

  int Open(const std::string& path) override = 0;
  int Prepare() override = 0;
  int Stop() override = 0;
  void OnElementDrained(engine::CMediaElement* element) override = 0;

  int Close() override;
  int Unprepare() override;
  int Play() override;
  void OnElementRunState(engine::CMediaElement* element) override;
  void OnElementFinished(engine::CMediaElement* element) override;

  // Opens the WAV file at path with the chain's output format; 0 when already open.
  virtual int OpenOutput(const std::string& path);
  // Whether closing the output waits until the file is on the disk (the default); a scratch
  // output read back at once need not. Call after Open, before OpenOutput.
  void SetOutputSynced(bool synced);
  int PauseAll();
  int CloseOutput();

  bool IsCompleted() const { return m_completed; }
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
  // The common Stop of the derived chains: stops source, decoder and output (keeping the
  // output's time as the position offset), empties the buffers and clears the run flags.
  int StopStages();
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

  // Parts that Close, called from inside a report on the decode thread, cannot free yet.
  CRetiredParts m_retired;
  std::unique_ptr<engine::CDecoderStage> m_decoder;
  std::unique_ptr<engine::CRingBuffer> m_sourceBuffer;
  std::unique_ptr<engine::CRingBuffer> m_outputBuffer;
  std::atomic<bool> m_outputOpen{false};
  std::atomic<bool> m_decoderReported{false};
  std::atomic<bool> m_outputStartPending{false};
  std::atomic<bool> m_completed{false};
};

}  // namespace media
