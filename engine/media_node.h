#pragma once
// The media object built from one source element and one output element: it forwards track
// questions to the source and volume calls to the output, relays element events to its owner,
// and keeps the offset that turns the output's played time into a track position.
//
// Threads: the player engine calls the operations on the user-interface thread; the element
// callbacks arrive on the thread of the element event (the output's drain on the wave callback
// thread), so Stop and the owner's OnMediaStopped run there. The play state (playing, paused,
// prepared, position offset) is one value under one lock, read and changed whole: of a drain
// and a stop that end the same playback, exactly one finds it playing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/media_object.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace engine {

// GetResumeFilePath: the media object continues no partial download.
inline constexpr int kErrNoResumeFile = kErrAbsent;

class CMediaFormat;
class CServiceBase;
class CSinkElement;
class CSourceElement;

class CMediaNode : public CMediaObject {
 public:
  explicit CMediaNode(CServiceBase* owner) : m_owner(owner) {}

  int Open(const std::string& path) override;
  int Close() override;
  int SetStartPosition(uint32_t position) override;
  int SetEndPosition(uint32_t position) override;
  int Pause() override;
  uint32_t GetBytePosition() override;

  void OnSourceReady(CMediaElement* element) override;
  void OnElementDrained(CMediaElement* element) override;
  void OnElementError(CMediaElement* element, int code) override;
  void OnElementStatus(CMediaElement* element, int status, int value) override;
  void OnElementText(CMediaElement* element, const std::string& text, StatusKind kind) override;

  virtual int GetDataLength();
  // Stops, moves the source to ms and plays or prepares again as before; returns ms.
  virtual uint32_t Seek(uint32_t ms);
  // Track position in ms: the output's played time plus the offset of the last seek.
  virtual uint32_t GetPosition();
  virtual int GetDuration();
  virtual int SetVolume(const int32_t* levels, int count);
  virtual int GetVolume(int32_t* levels, int count);
  virtual int GetLevels(int32_t* levels, int count);
  virtual int GetContentType(int* value);
  virtual int GetSourceKind();
  virtual int GetSongFileCount();
  virtual int SelectSongFile(int index, int mode);
  virtual int SelectBestSongFile(int kind);
  virtual int GetCurrentSongFileInfo(CMediaFormat* format);
  virtual int GetSongFileInfo(int index, CMediaFormat* format);
  virtual int GetDownloadEntryCount();
  virtual int GetDownloadEntryFormat(int index, CMediaFormat* format);
  virtual int StartDownload(int index, const std::string& path, int flag);
  virtual int StopDownload();
  virtual int GetDownloadProgress();
  virtual int GetDownloadSpaceNeeded(int index);
  virtual int GetDownloadBytesWritten();
  virtual int GetDownloadTotal();
  virtual int GetTextItem(int key, char* buffer, size_t length);
  virtual int GetBlob(int kind, uint8_t* buffer, size_t length);
  virtual int GetStreamStats(CMediaFormat* record);
  // The partial download file this media object continues: 0 and its path, or -16 (none).
  virtual int GetResumeFilePath(std::string* path);
  virtual int IsAwaitingReply();
  virtual void SetAwaitingReply(int flag);
  // Why the decoder refused the stream, after a kErrDecoderFailed; empty when it gave no reason
  // or the node decodes nothing.
  virtual std::string GetDecoderRefusal() const { return {}; }
  // Why Open refused the file; empty when the node gave no reason. Asked by the owner from
  // inside the node's kErrInvalidFile report, which Open makes on the thread that called it.
  virtual std::string GetOpenRefusal() const { return {}; }
  // What the output's device said when it failed, after a kWaveDeviceCallFailed; empty when it
  // said nothing.
  std::string GetDeviceFailure() const;

  CServiceBase* GetOwner() const { return m_owner; }
  CSourceElement* GetSource() const { return m_source; }
  CSinkElement* GetOutput() const { return m_output; }
  bool IsPlaying() const EXCLUDES(m_stateLock);
  bool IsPaused() const EXCLUDES(m_stateLock);
  bool IsPrepared() const EXCLUDES(m_stateLock);

 protected:
  struct PlayState {
    bool playing = false;
    bool paused = false;
    bool prepared = false;
    uint32_t positionOffset = 0;  // ms; the track time at which the output's played time starts
  };
  // The whole state at one moment.
  PlayState GetPlayState() const EXCLUDES(m_stateLock);
  void SetPlaying(bool playing) EXCLUDES(m_stateLock);
  void SetPrepared(bool prepared) EXCLUDES(m_stateLock);
  void SetPaused(bool paused) EXCLUDES(m_stateLock);
  void SetPositionOffset(uint32_t ms) EXCLUDES(m_stateLock);
  uint32_t GetPositionOffset() const EXCLUDES(m_stateLock);
  // Playing, and no longer paused.
  void MarkPlaying() EXCLUDES(m_stateLock);
  // Neither playing, paused nor prepared.
  void MarkStopped() EXCLUDES(m_stateLock);
  // Clears the flag; whether it was set. Of two threads that take it, one gets true.
  bool TakePlaying() EXCLUDES(m_stateLock);
  bool TakePaused() EXCLUDES(m_stateLock);

  // Set at construction.
  CServiceBase* const m_owner;
  // Created, owned and deleted by the derived class.
  CSourceElement* m_source = nullptr;
  CSinkElement* m_output = nullptr;

 private:
  // Changed by the derived class's operations (user-interface thread) and by Stop on whichever
  // thread ends playback; read by the position display.
  mutable platform::Mutex m_stateLock;
  PlayState m_state GUARDED_BY(m_stateLock);
};

}  // namespace engine
