// The download half of the network audio source: a song file of a stream written into a
// first-layout track file, and a download session written into a second-layout file that can be
// resumed. The files themselves are written by CSongFileDownload and CSessionDownload.
#include <algorithm>
#include <climits>

#include "engine/engine_errors.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "engine/service_base.h"
#include "net/download_errors.h"
#include "net/net_errors.h"
#include "net/net_audio_source.h"
#include "net/net_download_state.h"
#include "net/qv_client_socket.h"
#include "net/server_wait.h"
#include "platform/file_system.h"

namespace {

constexpr char kTextDownloading[] = "Downloading";
// The id of the single watch timer. If it expires while a file is still being written, the
// download fails.
constexpr unsigned kWatchTimer = 1;
// The text key under which a session's name is kept, so GetTextItem(5, ...) returns it.
constexpr int kSessionNameKey = 5;

// Keeps the int results of the download queries from wrapping: 3000000000 gives INT_MAX.
int ClampToInt(uint64_t value) { return value > INT_MAX ? INT_MAX : static_cast<int>(value); }

}  // namespace

// Made on first use and kept until FreeDownloadState. Close frees it, so every open starts without
// it.
CNetDownloadState& CNetAudioSource::DownloadState() {
  if (!m_download) m_download = std::make_unique<CNetDownloadState>();
  return *m_download;
}

void CNetAudioSource::FreeDownloadState() { m_download.reset(); }

// Close first clears the stream state. The socket is then made without an output, because pieces
// go to files rather than to a buffer. On success the resume values are stored, a nonzero resume1
// meaning a resume, and the text capacity is set so the session's name can be kept.
int CNetAudioSource::OpenDownload(const char* relayHost, unsigned relayPort, const char* host, unsigned port,
                                  uint32_t mediaNumber, const char* /*mediaName*/, size_t /*nameLength*/, uint32_t rate,
                                  uint32_t resume1, uint32_t resume2, uint32_t resume3, const char* httpAddress,
                                  const char* deliveryHost, unsigned deliveryPort) {
  Close();
  FreeDownloadState();
  m_startPending = false;
  m_ready = false;
  // Close has just retired any socket, so this always makes a new one.
  if (!m_socket) m_socket = std::make_unique<CQVClientSocket>(this, nullptr);
  if (!m_socket->IsCreated()) {
    Close();
    return engine::kErrMissing;
  }
  const int result = m_socket->ConnectForDownload(relayHost, relayPort, host, port, mediaNumber, rate, m_clientId,
                                                  httpAddress, deliveryHost, deliveryPort);
  if (result != engine::kEngineOk) {
    Close();
    return result;
  }
  CNetDownloadState& state = DownloadState();
  state.resume[0] = resume1;
  state.resume[1] = resume2;
  state.resume[2] = resume3;
  state.resuming = resume1 != 0;
  m_textItems.clear();
  m_textCapacity = kNetTextItemCapacity;
  m_haveTextArray = true;
  m_downloadSession = true;
  m_connectionLost = false;
  m_pendingEntry = -1;
  SetWaitingForServer(1);
  return engine::kEngineOk;
}

// Earlier info is discarded first. A payload that does not decode, or that lists no entries,
// leaves haveInfo false, and every entry query then fails.
void CNetAudioSource::OnDownloadInfo(const uint8_t* payload, size_t length) {
  SetWaitingForServer(0);
  CNetDownloadState& state = DownloadState();
  state.haveInfo = false;
  state.entries.clear();
  QvsDownloadInfo info;
  if (!DecodeDownloadInfo(std::span<const uint8_t>(payload, length), info) || info.count == 0) return;
  // Only as many stream-info bytes as the state holds are copied.
  std::copy_n(info.streamInfo.begin(), state.streamInfo.size(), state.streamInfo.begin());
  for (uint32_t i = 0; i < info.count; ++i) state.entries.push_back(info.Entry(i));
  state.haveInfo = true;
}

int CNetAudioSource::GetDownloadEntryCount() {
  return m_download && m_download->haveInfo ? static_cast<int>(m_download->entries.size()) : 0;
}

// The index must lie within the entries of decoded info and format must not be null; any other
// case returns kErrNoDownloadInfo.
int CNetAudioSource::GetDownloadEntryFormat(int index, engine::CMediaFormat* format) {
  if (!m_download || !m_download->haveInfo || index < 0 || static_cast<size_t>(index) >= m_download->entries.size() ||
      !format)
    return net::kErrNoDownloadInfo;
  const QvsDownloadEntry& entry = m_download->entries[static_cast<size_t>(index)];
  // The Download File dialog reads the entry back from these fields.
  format->SetEntryFlag(entry.flags & 1u);
  format->SetBytesPerSample(entry.channels);
  format->SetEncodedSampleRate(entry.sampleRate);
  format->SetCodecType(entry.size);
  format->SetEffectiveRate(entry.chunkType);
  format->SetChannels(entry.chunkSubId);
  return engine::kEngineOk;
}

// Ignored outside a download session. The plan keeps the announced capacity, expected total and
// trailer word together with the locator from SetReference, which is copied at this point.
void CNetAudioSource::OnSessionInfo(const QvsSessionInfo& info) {
  SetWaitingForServer(0);
  if (!m_downloadSession) return;
  CNetDownloadState& state = DownloadState();
  state.plan.capacity = info.capacity;
  state.plan.expectedTotal = info.expectedTotal;
  state.plan.trailerWord = info.trailerWord;
  state.plan.locator = m_reference;
  state.haveSessionInfo = true;
  if (!info.name.empty())
    AddTextItem(info.name.data(), info.name.size(), kSessionNameKey, info.nameEncoding);
  // The session is ready: the owner picks where to save it.
  m_ready = true;
  if (GetOwner()) GetOwner()->OnSourceReady(this);
}

// Each start closes both writers and clears the flush, stop and failure marks, so a second start
// on the same source begins a new file.
int CNetAudioSource::StartDownload(int index, const std::string& path, int /*flag*/) {
  if (!m_socket) return engine::kErrMissing;
  CNetDownloadState& state = DownloadState();
  state.songFile.Close();
  state.session.Close();
  state.flushed = false;
  state.stopRequested = false;
  state.failed = false;
  state.path = path;

  // A session download needs OnSessionInfo first. Its path is registered as a resume file before
  // writing begins, and the writer's two start values are sent to the server.
  if (m_downloadSession) {
    if (!state.haveSessionInfo) return engine::kErrMissing;
    if (engine::CServiceBase* service = m_node ? m_node->GetOwner() : nullptr) service->RegisterResumeFile(path);
    state.kind = CNetDownloadState::Kind::Session;
    net::SessionStartValues values;
    const int result = state.session.Start(path, state.plan, state.resuming, &values);
    if (result != engine::kEngineOk) return result;
    if (!m_socket->SendSessionStart(values.value1, values.value2)) return net::kErrSocket;
    SetWaitingForServer(1);
    WatchDownload();
    ReportText(kTextDownloading, engine::StatusKind::kBusy);
    return engine::kEngineOk;
  }

  // A song-file download picks one entry of the decoded info and gives the writer the held text
  // items, the stream info and the images.
  if (!state.haveInfo || index < 0 || static_cast<size_t>(index) >= state.entries.size()) return net::kErrNoDownloadInfo;
  const QvsDownloadEntry& entry = state.entries[static_cast<size_t>(index)];
  net::SongFileDownloadItems items;
  for (const TextItem& item : m_textItems)
    items.texts.push_back({static_cast<uint16_t>(item.key), static_cast<uint16_t>(item.encoding),
                           std::span(reinterpret_cast<const uint8_t*>(item.text.data()), item.text.size())});
  items.streamInfo = state.streamInfo;
  for (int i = 0; i < 2; ++i)
    if (!m_images[i].data.empty()) items.pictures[i] = {true, m_images[i].value, m_images[i].data};
  state.kind = CNetDownloadState::Kind::SongFile;
  state.chosenEntry = index;
  const int result = state.songFile.Start(path, items, {entry.chunkType, entry.chunkSubId, entry.size});
  if (result != engine::kEngineOk) return result;
  // A writer that is already finished at the start needs nothing from the server.
  if (state.songFile.IsFinished()) return engine::kEngineOk;
  // After a lost connection the entry is not requested now: the owner reconnects, and OnReady then
  // sends the download start for m_pendingEntry.
  if (m_connectionLost) {
    m_connectionLost = false;
    const int restart = RestartThroughOwner();
    if (restart == engine::kEngineOk) m_pendingEntry = entry.serverOffset;
    return restart;
  }
  if (!m_socket->SendDownloadStart(entry.serverOffset)) return net::kErrSocket;
  SetWaitingForServer(1);
  WatchDownload();
  ReportText(kTextDownloading, engine::StatusKind::kBusy);
  return engine::kEngineOk;
}

// Pieces count only for a song-file download whose file is open. Each piece restarts the watch
// timer, so the time-out counts from the last piece.
void CNetAudioSource::OnDataChunk(const uint8_t* data, size_t length, uint32_t offset) {
  SetWaitingForServer(0);
  if (!m_download || m_download->kind != CNetDownloadState::Kind::SongFile || !m_download->songFile.IsOpen()) return;
  CNetDownloadState& state = *m_download;
  WatchDownload();
  const int result = state.songFile.WriteData(offset, std::span(data, length));
  if (result != engine::kEngineOk) {
    FailDownload(result);
  } else if (state.songFile.IsFinished()) {
    StopWatchingDownload();
    ReportText(kQvTextReady, engine::StatusKind::kSettled);
  }
}

// Positioned blocks go through WriteBlock without restarting the watch timer; a write error fails
// the download.
void CNetAudioSource::OnPositionedChunk(int type, int subId, uint32_t size, const uint8_t* data, size_t length) {
  SetWaitingForServer(0);
  if (!m_download || m_download->kind != CNetDownloadState::Kind::SongFile || !m_download->songFile.IsOpen()) return;
  const int result = m_download->songFile.WriteBlock(static_cast<uint16_t>(type), static_cast<uint16_t>(subId), size,
                                                    std::span(data, length));
  if (result != engine::kEngineOk) FailDownload(result);
}

void CNetAudioSource::OnSessionChunk(const QvsSessionChunk& piece) {
  SetWaitingForServer(0);
  if (!m_download || m_download->kind != CNetDownloadState::Kind::Session || !m_download->session.IsOpen()) return;
  WatchDownload();
  int result = m_download->session.WriteChunk(piece.chunkType, piece.chunkSubId, piece.chunkSize, piece.offset, piece.data);
  // Bytes the stream held back reach the file here: a disk that filled up says so now, not
  // after a later piece was written past a gap.
  if (result == engine::kEngineOk && !m_download->session.FlushFile()) result = net::kErrDownloadWrite;
  if (result != engine::kEngineOk) {
    FailDownload(result);
    // Bytes past what the server announced make the file no track to resume: it goes.
    if (m_download && m_download->session.Overran()) {
      platform::DeleteFile(m_download->path);
      if (engine::CServiceBase* service = m_node ? m_node->GetOwner() : nullptr) service->UpdateResumeList(m_download->path, 0);
    }
    return;
  }
  // FlushDownload returns true only when a stop was asked for; the server is then told, and the
  // session is closed.
  if (FlushDownload()) {
    m_socket->SendSessionStop();
    m_download->session.Close();
    StopWatchingDownload();
  }
}

// Flushes the writer that the state's kind names and marks the state flushed. The return value is
// the stop request, not a success flag.
bool CNetAudioSource::FlushDownload() {
  if (!m_download) return false;
  CNetDownloadState& state = *m_download;
  if (state.kind == CNetDownloadState::Kind::Session) state.session.FlushFile();
  if (state.kind == CNetDownloadState::Kind::SongFile) state.songFile.Flush();
  state.flushed = true;
  return state.stopRequested;
}

// The server's chunk count and total byte count go to Finish. An error there fails the download;
// otherwise the watch stops and the ready text is shown.
void CNetAudioSource::OnSessionEnd(const QvsSessionEnd& end) {
  SetWaitingForServer(0);
  if (!m_download || m_download->kind != CNetDownloadState::Kind::Session || !m_download->session.IsOpen()) return;
  const int result = m_download->session.Finish(end.chunkCount, end.totalBytes);
  if (result != engine::kEngineOk) {
    FailDownload(result);
    return;
  }
  StopWatchingDownload();
  ReportText(kQvTextReady, engine::StatusKind::kSettled);
}

// A pending entry is dropped so that OnReady will not start it. The server is told only when a
// session is open or a valid entry was chosen, and the song-file stop's result becomes the return
// value.
int CNetAudioSource::StopDownload() {
  SetWaitingForServer(0);
  m_pendingEntry = -1;
  if (!m_socket) return engine::kErrMissing;
  int result = engine::kEngineOk;
  if (m_download) {
    CNetDownloadState& state = *m_download;
    StopWatchingDownload();
    if (state.kind == CNetDownloadState::Kind::Session && state.session.IsOpen()) {
      state.stopRequested = true;
      m_socket->SendSessionStop();
      state.session.Close();
    } else if (state.kind == CNetDownloadState::Kind::SongFile && state.chosenEntry >= 0 &&
               static_cast<size_t>(state.chosenEntry) < state.entries.size()) {
      result = m_socket->SendDownloadStop(state.entries[static_cast<size_t>(state.chosenEntry)].serverOffset);
      state.songFile.Close();
    }
  }
  ReportText(kQvTextReady, engine::StatusKind::kSettled);
  return result;
}

// The state is marked failed first, so OnDownloadConnectionEnded does nothing for this download
// afterwards. With report false, the error is left for the client to report.
void CNetAudioSource::FailDownload(int code, bool report) {
  CNetDownloadState& state = DownloadState();
  state.failed = true;
  StopWatchingDownload();
  if (state.kind == CNetDownloadState::Kind::Session) {
    if (m_socket) m_socket->SendSessionStop();
    state.session.Close();
  } else if (state.kind == CNetDownloadState::Kind::SongFile) {
    if (m_socket && state.chosenEntry >= 0 && static_cast<size_t>(state.chosenEntry) < state.entries.size())
      m_socket->SendDownloadStop(state.entries[static_cast<size_t>(state.chosenEntry)].serverOffset);
    state.songFile.Close();
  }
  if (report) ReportError(code);
}

void CNetAudioSource::OnDownloadConnectionEnded(bool errorFollows) {
  // A download that ended already (finished, failed or stopped by the user) lets the server go.
  if (!m_download || !m_download->IsWriting() || m_download->IsFinished() || m_download->failed ||
      m_download->stopRequested)
    return;
  // The file is closed and kept. A cut-off of a stream under way is reported by the client
  // itself; a connection that ends when no stream is under way (it had arrived whole, or was
  // stopped) is reported here, or the download would end without a word.
  FailDownload(net::kErrNetwork, !errorFollows);
}

// The watch window is made once per download state, and its timer is restarted on every call. If
// nothing calls again within net::ServerWaitMs(), a download that is still writing fails with
// kErrNetwork. The posted callback is empty; only the timer is used.
void CNetAudioSource::WatchDownload() {
  CNetDownloadState& state = DownloadState();
  if (!state.watch) {
    state.watch = std::make_unique<net::CNetMessageWindow>([](unsigned) {}, [this](unsigned) {
      if (m_download && m_download->IsWriting()) FailDownload(net::kErrNetwork);
    });
  }
  if (state.watch->IsValid()) state.watch->StartTimer(kWatchTimer, net::ServerWaitMs());
}

void CNetAudioSource::StopWatchingDownload() {
  if (m_download && m_download->watch) m_download->watch->StopTimer(kWatchTimer);
}

// Progress comes from the writer that the state's kind names; with neither kind it is 0.
int CNetAudioSource::GetDownloadProgress() {
  if (!m_download) return 0;
  if (m_download->kind == CNetDownloadState::Kind::Session) return m_download->session.Progress();
  if (m_download->kind == CNetDownloadState::Kind::SongFile) return m_download->songFile.Progress();
  return 0;
}

// A session needs 12 bytes per unit of capacity, plus the expected total, plus 1044: capacity 100
// and a total of 500000 need 502244. A song file needs 1024 plus the entry size plus 24, then 17
// more than each text item and 16 more than the first image: an 8000-byte entry with one 10-byte
// text and no image needs 9075.
int CNetAudioSource::GetDownloadSpaceNeeded(int index) {
  if (!m_download) return 0;
  const CNetDownloadState& state = *m_download;
  if (m_downloadSession)
    return ClampToInt(uint64_t{state.plan.capacity} * 12 + state.plan.expectedTotal + 1044);
  uint64_t bytes = 1024;
  if (state.haveInfo && index >= 0 && static_cast<size_t>(index) < state.entries.size())
    bytes += state.entries[static_cast<size_t>(index)].size;
  bytes += 24;
  for (const TextItem& item : m_textItems) bytes += item.text.size() + 17;
  if (!m_images[0].data.empty()) bytes += m_images[0].data.size() + 16;
  return ClampToInt(bytes);
}

int CNetAudioSource::GetDownloadBytesWritten() {
  if (!m_download) return 0;
  if (m_download->kind == CNetDownloadState::Kind::Session) return ClampToInt(m_download->session.BytesWritten());
  if (m_download->kind == CNetDownloadState::Kind::SongFile) return ClampToInt(m_download->songFile.BytesWritten());
  return 0;
}

// In a download session the plan's expected total is used even before a start has set the kind.
int CNetAudioSource::GetDownloadTotal() {
  if (!m_download) return 0;
  if (m_download->kind == CNetDownloadState::Kind::Session || m_downloadSession)
    return ClampToInt(m_download->plan.expectedTotal);
  if (m_download->kind == CNetDownloadState::Kind::SongFile) return ClampToInt(m_download->songFile.ExpectedTotal());
  return 0;
}
