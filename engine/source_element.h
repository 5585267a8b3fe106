#pragma once
// The element that produces a track's data. Besides the element operations it answers every
// question a player asks about a track; each answer has a default, so a concrete source
// implements only what it has.
//
// Threads: every operation runs on the media object's caller (the user-interface thread) while
// the chain is stopped; only the output pump runs on the consumer's thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/fade_times.h"
#include "engine/media_element.h"

namespace engine {

class CMediaFormat;

class CSourceElement : public CMediaElement {
 public:
  explicit CSourceElement(CMediaObject* owner) : CMediaElement(owner) {}

  // Restarts the element at pos in the state it was in (running or prepared); the result is
  // that of the restart, 0 when the element was idle.
  int SetStartPosition(uint32_t position) override;
  // kErrSourceRunning while running; otherwise stops.
  int Pause() override;
  int Start() override;
  int Stop() override;

  virtual int GetSongFileCount() { return m_songFileCount; }
  virtual int GetCurrentSongFile() { return m_currentSongFile; }
  virtual int GetSongFileInfo(int index, CMediaFormat* format);
  virtual int SetStreamFormat(int unused, const CMediaFormat* format);
  virtual int SelectSongFile(int index, int mode);
  virtual int SelectBestSongFile(int kind);
  virtual int GetContentType(int* code);
  virtual int GetSourceKind();
  virtual int GetTextItem(int key, char* buffer, size_t length);
  virtual int GetBlob(int kind, uint8_t* buffer, size_t length);
  virtual int GetDownloadEntryCount();
  virtual int GetDownloadEntryFormat(int index, CMediaFormat* format);
  virtual int StartDownload(int index, const std::string& path, int flag);
  virtual int StopDownload();
  virtual int GetDownloadProgress();
  virtual int GetDownloadSpaceNeeded(int index);
  virtual int GetDownloadBytesWritten();
  virtual int GetDownloadTotal();
  virtual int GetDuration();
  virtual int SeekTo(uint32_t ms);
  virtual int GetFadeTimes(CFadeTimes* fades);
  virtual int GetDataLength();
  // Clears the rates, channels, bytes per sample, codec type, entry flag, bit rate, song-file
  // value and song kind of format.
  virtual void GetStreamStats(CMediaFormat* format);
  virtual int GetCodecConfig(const uint8_t** config, size_t* length);
  virtual int IsAwaitingReply();
  virtual void SetAwaitingReply(int flag);
  virtual int PauseStream();

  uint32_t GetStartPosition() const { return m_startPosition; }
  // The track time at which output begins after an open or a seek.
  uint32_t GetStartTime() const { return m_startTime; }
  uint32_t GetSkipTime() const { return m_skipTime; }
  bool IsPrepared() const { return m_prepared; }
  bool IsRunning() const { return m_running; }

 protected:
  uint32_t m_startPosition = 0;
  std::atomic<bool> m_prepared{false};  // read by the pump on the consumer's thread
  std::atomic<bool> m_running{false};
  int m_songFileCount = 0;
  int m_currentSongFile = 0;
  uint32_t m_skipTime = 0;
  uint32_t m_startTime = 0;
};

}  // namespace engine
