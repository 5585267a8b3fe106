/*
 * Implements the media node shared by concrete media objects. Track, download and text queries go
 * to the source element, and volume, level and position queries go to the output element. Element
 * events are passed on to the owner as media reports. The play state is one value under
 * m_stateLock, and each accessor copies or changes it whole under that lock. Seek and the output's
 * drain both call Stop, so the order of steps in those two methods decides which thread stops the
 * chain and what the owner is told.
 */
#include "engine/media_node.h"

#include "engine/service_base.h"
#include "engine/sink_element.h"
#include "engine/source_element.h"

namespace engine {

// The base node opens nothing, so the engine gets kErrNotSupported unless a derived node overrides
// this.
int CMediaNode::Open(const std::string&) { return kErrNotSupported; }

int CMediaNode::Close() { return 0; }

// This is only forwarded to the source. Before the derived class has created a source, it fails
// with kErrMissing and nothing is stored for later.
int CMediaNode::SetStartPosition(uint32_t position) {
  if (!m_source) return kErrMissing;
  m_source->SetStartPosition(position);
  return 0;
}

int CMediaNode::SetEndPosition(uint32_t position) {
  if (!m_source) return kErrMissing;
  m_source->SetEndPosition(position);
  return 0;
}

bool CMediaNode::IsPlaying() const { return GetPlayState().playing; }
bool CMediaNode::IsPaused() const { return GetPlayState().paused; }
bool CMediaNode::IsPrepared() const { return GetPlayState().prepared; }

// Returns a copy taken under the lock, so each IsPlaying, IsPaused, IsPrepared or
// GetPositionOffset call sees one moment. Two such calls in a row may see different moments, so
// use one GetPlayState when several fields must agree.
CMediaNode::PlayState CMediaNode::GetPlayState() const {
  platform::MutexLock lock(m_stateLock);
  return m_state;
}

void CMediaNode::SetPlaying(bool playing) {
  platform::MutexLock lock(m_stateLock);
  m_state.playing = playing;
}

void CMediaNode::SetPrepared(bool prepared) {
  platform::MutexLock lock(m_stateLock);
  m_state.prepared = prepared;
}

void CMediaNode::SetPaused(bool paused) {
  platform::MutexLock lock(m_stateLock);
  m_state.paused = paused;
}

void CMediaNode::SetPositionOffset(uint32_t ms) {
  platform::MutexLock lock(m_stateLock);
  m_state.positionOffset = ms;
}

uint32_t CMediaNode::GetPositionOffset() const { return GetPlayState().positionOffset; }

// Both flags change in one locked step, so no reader sees playing and paused together after a
// resume.
void CMediaNode::MarkPlaying() {
  platform::MutexLock lock(m_stateLock);
  m_state.playing = true;
  m_state.paused = false;
}

// All three flags are cleared in one step, but positionOffset is kept; Seek sets it after its
// Stop, and GetPosition keeps adding it.
void CMediaNode::MarkStopped() {
  platform::MutexLock lock(m_stateLock);
  m_state.playing = false;
  m_state.paused = false;
  m_state.prepared = false;
}

// The read and the clear happen under one hold of the lock, so if two threads end the same
// playback, exactly one gets true.
bool CMediaNode::TakePlaying() {
  platform::MutexLock lock(m_stateLock);
  const bool was = m_state.playing;
  m_state.playing = false;
  return was;
}

bool CMediaNode::TakePaused() {
  platform::MutexLock lock(m_stateLock);
  const bool was = m_state.paused;
  m_state.paused = false;
  return was;
}

// Paused is recorded before the output is asked to pause, and it stays set even when PauseOutput
// returns an error.
int CMediaNode::Pause() {
  if (!m_output) return kErrMissing;
  SetPaused(true);
  return m_output->PauseOutput();
}

uint32_t CMediaNode::GetBytePosition() { return m_output ? m_output->GetPosition() : 0; }

// Only the source's readiness is reported as the media starting; a ready event from any other
// element is ignored.
void CMediaNode::OnSourceReady(CMediaElement* element) {
  if (element == m_source && m_owner) m_owner->OnMediaStarted(this);
}

// A drained source is reported to the owner as the source running dry and stops nothing here; only
// the output's drain, below, stops the chain.
void CMediaNode::OnElementDrained(CMediaElement* element) {
  if (element == m_source && m_source) {
    if (m_owner) m_owner->OnMediaSourceDrained(this);
    return;
  }
  // A drain from any other element, or one that comes while there is no output, is dropped without
  // a report.
  if (element != m_output || !m_output) return;
  // Taken, not read: when a stop on another thread ends this playback at the same time, only
  // one of the two stops the chain and only one report says it was playing.
  int wasPlaying = 0;
  if (TakePlaying()) {
    Stop();
    wasPlaying = 1;
  }
  // The owner is told in both cases; wasPlaying 0 means another thread had already ended this
  // playback, or it was never marked playing.
  if (m_owner) m_owner->OnMediaStopped(this, wasPlaying);
}

void CMediaNode::OnElementError(CMediaElement*, int code) {
  if (m_owner) m_owner->OnError(this, code);
}

void CMediaNode::OnElementStatus(CMediaElement*, int status, int value) {
  if (m_owner) m_owner->OnStateChange(this, status, value);
}

void CMediaNode::OnElementText(CMediaElement*, const std::string& text, StatusKind kind) {
  if (m_owner) m_owner->OnStatusText(this, text, kind);
}

int CMediaNode::GetDataLength() { return m_source ? m_source->GetDataLength() : 0; }

// The state is read before Stop, so the flags as they were before the seek decide what is
// restarted. For example, a playing node seeking to 30000 stops, moves its source to 30000, sets
// the offset to 30000 and plays again.
uint32_t CMediaNode::Seek(uint32_t ms) {
  const PlayState before = GetPlayState();
  Stop();
  if (m_source) m_source->SeekTo(ms);
  SetPositionOffset(ms);
  // A node that was neither playing nor prepared stays stopped. The return value is ms whatever
  // the source did with it.
  if (before.playing)
    Play();
  else if (before.prepared)
    Prepare();
  return ms;
}

// Negative played time from the output counts as 0. For example, with offset 30000, played 1500
// gives 31500 and played -1 gives 30000.
uint32_t CMediaNode::GetPosition() {
  if (!m_output) return 0;
  int played = m_output->GetTimePosition();
  return (played > 0 ? static_cast<uint32_t>(played) : 0) + GetPositionOffset();
}

int CMediaNode::GetDuration() { return m_source ? m_source->GetDuration() : 0; }

int CMediaNode::SetVolume(const int32_t* levels, int count) {
  return m_output ? m_output->SetVolume(levels, count) : kErrMissing;
}

int CMediaNode::GetVolume(int32_t* levels, int count) {
  return m_output ? m_output->GetVolume(levels, count) : kErrMissing;
}

int CMediaNode::GetLevels(int32_t* levels, int count) {
  return m_output ? m_output->GetLevels(levels, count) : kErrMissing;
}

int CMediaNode::GetContentType(int* value) { return m_source ? m_source->GetContentType(value) : kErrMissing; }
int CMediaNode::GetSourceKind() { return m_source ? m_source->GetSourceKind() : 0; }

std::string CMediaNode::GetDeviceFailure() const { return m_output ? m_output->GetDeviceFailure() : std::string(); }
int CMediaNode::GetSongFileCount() { return m_source ? m_source->GetSongFileCount() : 0; }

int CMediaNode::SelectSongFile(int index, int mode) {
  return m_source ? m_source->SelectSongFile(index, mode) : kErrMissing;
}

int CMediaNode::SelectBestSongFile(int kind) { return m_source ? m_source->SelectBestSongFile(kind) : kErrMissing; }

// Asks the source for its current song file index, then for that file's info.
int CMediaNode::GetCurrentSongFileInfo(CMediaFormat* format) {
  return m_source ? m_source->GetSongFileInfo(m_source->GetCurrentSongFile(), format) : kErrMissing;
}

int CMediaNode::GetSongFileInfo(int index, CMediaFormat* format) {
  return m_source ? m_source->GetSongFileInfo(index, format) : kErrMissing;
}

int CMediaNode::GetDownloadEntryCount() { return m_source ? m_source->GetDownloadEntryCount() : 0; }

int CMediaNode::GetDownloadEntryFormat(int index, CMediaFormat* format) {
  return m_source ? m_source->GetDownloadEntryFormat(index, format) : kErrMissing;
}

int CMediaNode::StartDownload(int index, const std::string& path, int flag) {
  // Download calls without a source return kErrNotSupported, where track queries return
  // kErrMissing.
  return m_source ? m_source->StartDownload(index, path, flag) : kErrNotSupported;
}

int CMediaNode::StopDownload() { return m_source ? m_source->StopDownload() : kErrNotSupported; }
int CMediaNode::GetDownloadProgress() { return m_source ? m_source->GetDownloadProgress() : 0; }
int CMediaNode::GetDownloadSpaceNeeded(int index) { return m_source ? m_source->GetDownloadSpaceNeeded(index) : 0; }
int CMediaNode::GetDownloadBytesWritten() { return m_source ? m_source->GetDownloadBytesWritten() : 0; }
int CMediaNode::GetDownloadTotal() { return m_source ? m_source->GetDownloadTotal() : 0; }

int CMediaNode::GetTextItem(int key, char* buffer, size_t length) {
  return m_source ? m_source->GetTextItem(key, buffer, length) : kErrMissing;
}

int CMediaNode::GetBlob(int kind, uint8_t* buffer, size_t length) {
  return m_source ? m_source->GetBlob(kind, buffer, length) : kErrMissing;
}

// The source's stats call gives no result, so 0 here only means that a source was present.
int CMediaNode::GetStreamStats(CMediaFormat* record) {
  if (!m_source) return kErrMissing;
  m_source->GetStreamStats(record);
  return 0;
}

// The base node continues no partial download: it empties the path when one is given and returns
// kErrNoResumeFile.
int CMediaNode::GetResumeFilePath(std::string* path) {
  if (path) path->clear();
  return kErrNoResumeFile;
}

int CMediaNode::IsAwaitingReply() { return m_source ? m_source->IsAwaitingReply() : 0; }

// Without a source, the flag is dropped without any error.
void CMediaNode::SetAwaitingReply(int flag) {
  if (m_source) m_source->SetAwaitingReply(flag);
}

}  // namespace engine
