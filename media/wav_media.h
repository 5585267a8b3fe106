#pragma once
// CWavMedia: plays a WAV file: WAV reader, a ring of two seconds of audio, wave renderer at the
// file's own rate.
//
// Threads: the operations on the player's thread; the renderer's drain arrives on the wave
// callback thread (CLocalPlayer).
#include <memory>
#include <string>

#include "media/local_player.h"
#include "media/wav_reader.h"

namespace media {

class CWavMedia : public CLocalPlayer {
 public:
  explicit CWavMedia(engine::CServiceBase* owner) : CLocalPlayer(owner) {}
  ~CWavMedia() override;

  // kErrInvalidFile, kErrFileOpenFailed or, for a file without a sample, kErrTrackNoAudio (also
  // told to the owner).
  int Open(const std::string& path) override;
  // The reader's reason for refusing the last file Open was given; kept after the reader is gone.
  std::string GetOpenRefusal() const override { return m_openRefusal; }
  int Close() override;
  int Prepare() override;
  int Unprepare() override;
  int Play() override;
  int Stop() override;
  void OnElementRunState(engine::CMediaElement*) override {}

  CWavReader* Reader() const { return m_reader.get(); }
  engine::CRingBuffer* Ring() const { return m_ring.get(); }

 private:
  int StopChain(bool closeDevice) override;
  void CloseOutput() override;
  void Destroy() override;

  std::unique_ptr<CWavReader> m_reader;
  std::unique_ptr<engine::CRingBuffer> m_ring;
  std::string m_openRefusal;
};

}  // namespace media
