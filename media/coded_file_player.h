#pragma once
// CCodedFilePlayer: the media node that plays a local file through a file source: the source,
// a ring of two seconds of its coded data, the decoder stage, a ring of two seconds of PCM, the
// wave renderer. A linear PCM song file goes from the source through one ring straight to the
// renderer. The renderer starts once the decoder has written one second of PCM, so playback
// starts without underrun. The track player and the MP3 player are this node with their own
// source. Its lifecycle and the guard for being closed from inside its own end report are the
// local player's (see local_player.h).
//
// Threads: the operations on the player's (user-interface) thread; the decoder's run state
// arrives on the decode thread and may start the renderer there, through the start gate, which
// no stop can overtake; the renderer's drain arrives on the wave callback thread.
#include <memory>
#include <string>

#include "engine/file_source.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "media/local_player.h"
#include "media/renderer_start_gate.h"

namespace media {

class CCodedFilePlayer : public CLocalPlayer {
 public:
  explicit CCodedFilePlayer(engine::CServiceBase* owner) : CLocalPlayer(owner) {}
  ~CCodedFilePlayer() override;

  // The source's codes, or kErrDeviceCreateFailed; told to the owner (see ReportsOpenError),
  // which then finds the player empty.
  int Open(const std::string& path) override;
  int Close() override;
  int Prepare() override;
  int Unprepare() override;
  // Starts the source and the decoder; the renderer follows once one second of PCM is ready.
  // Playing again after Pause only restarts the renderer.
  int Play() override;
  int Stop() override;
  void OnElementRunState(engine::CMediaElement* element) override;
  int SelectSongFile(int index, int mode) override;

  engine::CDecoderStage* Decoder() const { return m_decoder.get(); }
  std::string GetDecoderRefusal() const override { return m_decoder ? m_decoder->GetRefusalText() : std::string(); }
  engine::CRingBuffer* CompressedRing() const { return m_compressed.get(); }
  engine::CRingBuffer* PcmRing() const { return m_pcm.get(); }

 protected:
  // The source of this kind of file, owned by this node; null when out of memory.
  virtual engine::CFileSource* CreateSource() = 0;
  // The flag the source opens with.
  virtual int SourceOpenFlag() const { return 0; }
  // Whether a failed Open is told to the owner.
  virtual bool ReportsOpenError(int) const { return true; }
  // Play's answer (also told to the owner) when the source has no song file.
  virtual int NoSongFileError();
  // Where the decoder stops, in ms after the start; 0 to play to the end of the data.
  virtual uint32_t DecoderEndTime() { return 0; }

  std::unique_ptr<engine::CFileSource> m_reader;

 private:
  int StopChain(bool closeDevice) override;
  void Destroy() override;
  int OpenOutputStage();
  // The renderer's device and the PCM ring.
  void CloseOutput() override;
  void DropDecoder();

  std::unique_ptr<engine::CDecoderStage> m_decoder;
  std::unique_ptr<engine::CRingBuffer> m_compressed;
  std::unique_ptr<engine::CRingBuffer> m_pcm;
  bool m_outputOpen = false;
  CRendererStartGate m_startGate;
};

}  // namespace media
