#pragma once
// CMp3Player: plays an MP3 file: MP3 file source, a ring of two seconds of MP3 data, the decoder
// stage, a ring of two seconds of PCM, the wave renderer. The renderer starts once the decoder
// has written one second of PCM, so playback starts without underrun.
//
// Threads: the operations on the player's (user-interface) thread; the decoder's run state
// arrives on the decode thread and may start the renderer there; the renderer's drain arrives on
// the wave callback thread.
#include <atomic>
#include <memory>
#include <string>

#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "engine/wave_renderer.h"
#include "media/mp3_file_source.h"

namespace media {

class CMp3Player : public engine::CMediaNode {
 public:
  explicit CMp3Player(engine::CServiceBase* owner) : CMediaNode(owner) {}
  ~CMp3Player() override;

  // The source's codes (kErrFileOpenFailed, kErrNotMp3) or kErrDeviceCreateFailed, also told to
  // the owner, which then finds the player empty.
  int Open(const std::string& path) override;
  int Close() override;
  int Prepare() override;
  int Unprepare() override;
  // Starts the source and the decoder; the renderer follows once one second of PCM is ready.
  // Playing again after Pause only restarts the renderer.
  int Play() override;
  int Stop() override;
  void OnElementRunState(engine::CMediaElement* element) override;
  void OnElementStarted(engine::CMediaElement*) override {}
  void OnElementFinished(engine::CMediaElement*) override {}
  // The renderer's drain ends playback (the device stays open until the next Prepare, Stop or
  // Close, since this runs on its callback thread) and tells the owner OnMediaStopped.
  void OnElementDrained(engine::CMediaElement* element) override;
  int SelectSongFile(int index, int mode) override;

  CMp3FileSource* Source() const { return m_reader.get(); }
  engine::CWaveRenderer* Renderer() const { return m_renderer.get(); }
  engine::CDecoderStage* Decoder() const { return m_decoder.get(); }
  engine::CRingBuffer* CompressedRing() const { return m_compressed.get(); }
  engine::CRingBuffer* PcmRing() const { return m_pcm.get(); }

 private:
  int Fail(int code);
  void Destroy();
  int OpenOutput();
  int CloseOutput();
  int StopChain(bool closeDevice);
  void DropDecoder();

  std::unique_ptr<CMp3FileSource> m_reader;
  std::unique_ptr<engine::CWaveRenderer> m_renderer;
  std::unique_ptr<engine::CDecoderStage> m_decoder;
  std::unique_ptr<engine::CRingBuffer> m_compressed;
  std::unique_ptr<engine::CRingBuffer> m_pcm;
  bool m_outputOpen = false;
  std::atomic<bool> m_decoderStarted{false};
  std::atomic<bool> m_startPending{false};
};

// Two seconds of 16-bit PCM of format's rate and channels: the PCM ring of the MP3 chains.
size_t Mp3PcmRingSize(const engine::CMediaFormat& format);

}  // namespace media
