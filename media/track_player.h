#pragma once
// CTrackPlayer: plays a local track file: track file reader, a ring of two seconds of coded data,
// the decoder stage, a ring of two seconds of PCM, the wave renderer. A linear PCM song file
// goes from the reader through one ring straight to the renderer. The renderer starts once the
// decoder has written one second of PCM, so playback starts without underrun.
//
// Threads: the operations on the player's (user-interface) thread; the decoder's run state
// arrives on the decode thread and may start the renderer there; the renderer's drain arrives on
// the wave callback thread.
#include <atomic>
#include <memory>
#include <string>

#include "media/local_player.h"
#include "media/track_file_source.h"

namespace media {

class CTrackPlayer : public CLocalPlayer {
 public:
  explicit CTrackPlayer(engine::CServiceBase* owner) : CLocalPlayer(owner) {}
  ~CTrackPlayer() override;

  // The reader's codes; told to the owner except kErrTrackPartial.
  int Open(const std::string& path) override;
  int Close() override;
  int Prepare() override;
  int Unprepare() override;
  int Play() override;
  int Stop() override;
  void OnElementRunState(engine::CMediaElement* element) override;
  int SelectSongFile(int index, int mode) override;
  int SelectBestSongFile(int kind) override;

  CTrackFileSource* Reader() const { return m_reader.get(); }
  engine::CDecoderStage* Decoder() const { return m_decoder.get(); }
  engine::CRingBuffer* CompressedRing() const { return m_compressed.get(); }
  engine::CRingBuffer* PcmRing() const { return m_pcm.get(); }

 private:
  void Destroy() override;
  int OpenOutputStage();
  void CloseOutputStage();
  int StopChain(bool closeDevice) override;
  void DropDecoder();

  std::unique_ptr<CTrackFileSource> m_reader;
  std::unique_ptr<engine::CDecoderStage> m_decoder;
  std::unique_ptr<engine::CRingBuffer> m_compressed;
  std::unique_ptr<engine::CRingBuffer> m_pcm;
  bool m_outputOpen = false;
  std::atomic<bool> m_decoderStarted{false};
  std::atomic<bool> m_outputStartPending{false};
};

}  // namespace media
