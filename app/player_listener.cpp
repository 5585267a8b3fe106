#include "app/player_listener.h"


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "app/desktop_open.h"
#include "app/downloads/download_manager.h"
#include "app/error_texts.h"
#include "app/engine/player_engine.h"
#include "app/player_errors.h"
#include "app/player_messages.h"
#include "app/program_version.h"
#include "app/program_web_address.h"
#include "media/track_file_source.h"
#include "net/resume_list.h"
#include "net/server_track_player.h"
#include "app/local_media_factory.h"
#include "engine/media_kinds.h"
#include "net/download_errors.h"
#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "engine/wave_out_device.h"
#include "foundation/file_tests.h"
#include "foundation/percent_encode.h"
#include "foundation/url_scheme.h"
#include "framework/command_ids.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "platform/os_release.h"
#include "platform/window_messages.h"
#include "resources/player_string_ids.h"
#include "resources/resource.h"

namespace app {

namespace {

using engine::kContentDownload;
using net::kErrBadMediaFile;
using net::kErrDownloadWrite;
using net::kErrNetwork;

// Where the upgrade page's address takes the client string.
constexpr std::string_view kUpgradeIdMark = "%s";

}  // namespace

CPlayerListener::CPlayerListener() = default;

CPlayerListener::~CPlayerListener() {
  CloseCongestionDialog();
  m_downloadManager.reset();
  {
    platform::ScopedLock hold(m_lock);
    m_serials.clear();
  }
  // The media objects still owned are closed and destroyed by the base.
}

int CPlayerListener::CreateMediaObject(engine::CMediaObject** media, const std::string& path) {
  const std::string extension = foundation::UpperExtension(path);
  engine::CMediaObject* created = nullptr;
  if (extension == "QV1" || extension == "VQT" || extension == "VQM") created = CreateTrackPlayer(this);
  else if (extension == "WAV") created = CreateWavPlayer(this);
  else if (extension == "MP3") created = CreateMp3Player(this);
  else created = new (std::nothrow) CServerTrackPlayer(this);
  if (media) *media = created;
  if (!created) return engine::kErrOutOfMemory;
  platform::ScopedLock hold(m_lock);
  m_serials.push_back({created, m_nextSerial++, path});
  return engine::kEngineOk;
}

int CPlayerListener::RemoveChild(engine::CMediaObject* media) {
  // The congestion dialog watches its media object on every tick: it goes before the object.
  if (m_congestion && static_cast<engine::CMediaObject*>(m_congestion->GetMedia()) == media) CloseCongestionDialog();
  {
    platform::ScopedLock hold(m_lock);
    std::erase_if(m_serials, [media](const OwnedMedia& entry) { return entry.object == media; });
  }
  return CServiceBase::RemoveChild(media);
}

uintptr_t CPlayerListener::SerialOf(engine::CMediaObject* media) {
  platform::ScopedLock hold(m_lock);
  for (const OwnedMedia& entry : m_serials)
    if (entry.object == media) return entry.serial;
  return 0;
}

engine::CMediaObject* CPlayerListener::FindBySerial(uintptr_t serial) {
  if (serial == 0) return nullptr;
  platform::ScopedLock hold(m_lock);
  for (const OwnedMedia& entry : m_serials)
    if (entry.serial == serial) return entry.object;
  return nullptr;
}

void CPlayerListener::Post(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (platform::HWND window = m_notify.load()) platform::PostMessage(window, message, wParam, lParam);
}

void CPlayerListener::DeliverWaitingErrors(engine::CMediaObject* media) {
  const platform::HWND window = m_notify.load();
  const uintptr_t serial = SerialOf(media);
  if (!window || serial == 0) return;
  platform::MSG report;
  while (platform::TakePostedMessage(report, window, WM_MEDIA_ERROR, static_cast<platform::LPARAM>(serial)))
    platform::DispatchMessage(report);
}

int CPlayerListener::GetErrorText(int code, char* buffer, size_t length) {
  if (!buffer || length == 0) return 0;
  std::string text;
  if (const unsigned id = ErrorTextId(code); id != 0 && framework::LoadString(id, text)) {
    const size_t n = std::min(text.size(), length - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 0;
  }
  FormatError(code, buffer, length);
  return 0;
}

int CPlayerListener::GetClientVersionString(const char** text) {
  const char* cached = nullptr;
  // The base keeps the first string it is given; later calls return it unchanged.
  std::string tag;
  framework::LoadString(IDS_CLIENT_TAG, tag);
  tag = tag.substr(0, 63);
  const platform::OsRelease system = platform::GetOsRelease();
  const std::string version = ProgramVersionShort().substr(0, 99);
  char buffer[kClientVersionBufferSize] = {};
  std::snprintf(buffer, sizeof buffer, "2/%s-%s/%s-%u.%u-%u/%d/%d/%d/%d/%d", tag.c_str(), version.c_str(), "Win", system.major,
                system.minor, system.build & 0xFFFF, 586, m_vendorNumber, 0, 0, 0);
  const int result = CacheClientVersionString(buffer, &cached);
  if (text) *text = cached;
  return result;
}

int CPlayerListener::OpenUpgradePage() {
  const char* client = nullptr;
  const int result = GetClientVersionString(&client);
  if (result != 0 || !client) return result;
  // The client string carries "/" and may carry blanks: it goes into the query encoded.
  const std::string id = foundation::PercentEncode(client);
  std::string address = ProgramWebText(IDS_UPGRADE_ADDRESS);
  if (address.empty()) return result;
  // The table's text is an address, never a format: only its one mark is replaced.
  if (const size_t mark = address.find(kUpgradeIdMark); mark != std::string::npos) address.replace(mark, kUpgradeIdMark.size(), id);
  OpenWithDesktop(address);
  return result;
}

void CPlayerListener::OnMediaStarted(engine::CMediaObject* media) { Post(WM_MEDIA_STARTED, 0, SerialOf(media)); }

void CPlayerListener::OnMediaPlaying(engine::CMediaObject* media) { Post(WM_MEDIA_PLAYING, 0, SerialOf(media)); }

void CPlayerListener::OnMediaStopped(engine::CMediaObject* media, int wasPlaying) {
  // The seek back to the start and the stopped look happen on the user-interface thread; only a
  // track that ran to its end goes on to the next. A track whose sound device failed did not: a
  // list stops at it, rather than trying each of its tracks on the failed device behind the box.
  bool deviceFailed = false;
  uintptr_t serial = 0;
  {
    platform::ScopedLock hold(m_lock);
    for (const OwnedMedia& entry : m_serials) {
      if (entry.object != media) continue;
      serial = entry.serial;
      deviceFailed = entry.deviceFailed;
    }
  }
  Post(wasPlaying && !deviceFailed ? WM_MEDIA_FINISHED : WM_MEDIA_STOPPED, 0, serial);
}

void CPlayerListener::OnError(engine::CMediaObject* media, int code) {
  if (code == engine::kWaveDeviceCallFailed) {
    platform::ScopedLock hold(m_lock);
    for (OwnedMedia& entry : m_serials)
      if (entry.object == media) entry.deviceFailed = true;
  }
  const uintptr_t serial = SerialOf(media);
  if (serial != 0) KeepOpenRefusal(serial, media, code);
  // The code narrowed to 16 bits and sign-extended, as the message carries it.
  const auto narrowed = static_cast<platform::WPARAM>(static_cast<intptr_t>(static_cast<int16_t>(code)));
  Post(WM_MEDIA_ERROR, narrowed, serial);
}

void CPlayerListener::KeepOpenRefusal(uintptr_t serial, engine::CMediaObject* media, int code) {
  std::string reason;
  auto* node = dynamic_cast<engine::CMediaNode*>(media);
  if (node && code == engine::kErrInvalidFile) reason = node->GetOpenRefusal();
  // The code alone tells the user nothing; the device says what failed (a sound server gone, a
  // card unplugged, a full disk under a WAV file).
  if (node && code == engine::kWaveDeviceCallFailed) reason = node->GetDeviceFailure();
  platform::ScopedLock hold(m_lock);
  const bool unnamed = code == engine::kErrFileOpenFailed || code == media::kErrTrackNoAudio || code == media::kErrTrackVersion ||
                       (code == engine::kErrInvalidFile && reason.empty());
  if (unnamed) {
    // None of these texts names the file, nor does a reader's missing reason: a local file's box
    // says which one it was (several files may be opened at once, by a drop or a hand-over).
    for (const OwnedMedia& entry : m_serials)
      if (entry.serial == serial && foundation::GetUrlScheme(entry.path) == foundation::kSchemeNone) reason = entry.path;
  }
  if (reason.empty()) return;
  // Reports the frame never shows (it is gone) leave no more than a few behind.
  if (m_openRefusals.size() >= kKeptOpenRefusals) m_openRefusals.erase(m_openRefusals.begin());
  m_openRefusals.emplace_back(serial, std::move(reason));
}

std::string CPlayerListener::TakeOpenRefusal(uintptr_t serial) {
  platform::ScopedLock hold(m_lock);
  for (auto it = m_openRefusals.begin(); it != m_openRefusals.end(); ++it) {
    if (it->first != serial) continue;
    std::string reason = std::move(it->second);
    m_openRefusals.erase(it);
    return reason;
  }
  return {};
}

void CPlayerListener::OnStateChange(engine::CMediaObject*, int state, int) {
  if (state == 2 || state == 4 || state == 6 || state == 7) Post(WM_MEDIA_STATUS, static_cast<platform::WPARAM>(state), 0);
}

void CPlayerListener::OnStatusText(engine::CMediaObject*, const std::string& text, engine::StatusKind kind) {
  {
    platform::ScopedLock hold(m_lock);
    m_statusText = text;
    m_statusKind = kind;
  }
  Post(WM_MEDIA_STATUS, kStatusTextKept, 0);
}

void CPlayerListener::OnServerMessage(engine::CMediaObject*, const std::string& text) {
  {
    platform::ScopedLock hold(m_lock);
    m_serverMessages.push_back(text);
  }
  Post(WM_MEDIA_STATUS, kServerMessageKept, 0);
}

void CPlayerListener::HandleStatus(platform::WPARAM state) {
  if (state == kServerMessageKept) {
    std::vector<std::string> messages;
    {
      platform::ScopedLock hold(m_lock);
      messages.swap(m_serverMessages);
    }
    for (const std::string& text : messages) framework::AfxMessageBox(text.c_str(), framework::MB_OK, 0);
    return;
  }
  if (!m_engine) return;
  if (state == kStatusTextKept) {
    std::string text;
    engine::StatusKind kind = engine::StatusKind::kBusy;
    {
      platform::ScopedLock hold(m_lock);
      text = m_statusText;
      kind = m_statusKind;
    }
    m_engine->SetStatusText(text, kind);
    // A download reports its end with a status text: it ends now, not at the dialog's next tick.
    for (CDownloadManager* manager : {m_downloadManager.get(), m_engine->GetDownloadManager()}) {
      if (manager) manager->OnMediaReport();
    }
    return;
  }
  unsigned id = 0;
  switch (state) {
    case 2: id = IDS_PLAYING; break;
    case 4: id = framework::AFX_IDS_IDLEMESSAGE; break;
    case 6: id = IDS_REBUFFERING; break;
    case 7: id = IDS_CONTACTING_SERVER; break;
    default: return;
  }
  // Playing and ready are states that last; rebuffering and contacting are work under way.
  const bool settled = state == 2 || state == 4;
  m_engine->SetStatusText(framework::LoadText(id).substr(0, 79), settled ? engine::StatusKind::kSettled : engine::StatusKind::kBusy);
}

void CPlayerListener::SetEngine(CPlayerEngine* engine) {
  if (engine != m_engine) m_downloadManager.reset();
  m_engine = engine;
}

int CPlayerListener::IsDownloading() const { return m_downloadManager ? m_downloadManager->IsDownloading() : 0; }

void CPlayerListener::AbandonDownloadOf(const engine::CMediaNode* media) {
  if (media && m_downloadManager && m_downloadManager->GetMedia() == media) m_downloadManager->AbandonDownload();
}

void CPlayerListener::HandleStarted(engine::CMediaObject* media) {
  auto* node = dynamic_cast<engine::CMediaNode*>(media);
  int content = 0;
  if (node && m_engine && node->GetContentType(&content) == 0 && content == kContentDownload) {
    if (!m_downloadManager) m_downloadManager = std::make_unique<CDownloadManager>(m_engine->GetDownloadHost());
    // The start may ask questions, under which the session can be closed (its server gone): it
    // is known again by its serial afterwards, never by its address, which a new object may take.
    const uintptr_t serial = SerialOf(media);
    const int started = m_downloadManager->StartDownload(node, 0);
    if (serial != 0 && FindBySerial(serial) != media) return;
    if (started == 0 && m_downloadManager->GetMedia() != node && node == m_engine->GetMedia()) {
      // A download session serves its download and nothing else: declined (its target never
      // chosen) or unable to begin, it is closed as a cancelled download closes it, so that
      // Play finds nothing to start rather than a session that never answers a stream start.
      m_engine->CloseMedia();
      m_engine->InvalidateFace();
      return;
    }
  }
  if (m_engine && media && media == static_cast<engine::CMediaObject*>(m_engine->GetMedia())) m_engine->OnPlaybackStarted();
  if (media) CheckNewerVersion(media);
}

void CPlayerListener::EndFailedDownload(engine::CMediaObject* media, int code) {
  CDownloadManager* managers[] = {m_downloadManager.get(), m_engine ? m_engine->GetDownloadManager() : nullptr};
  for (CDownloadManager* manager : managers) {
    if (!manager || !manager->IsDownloading()) continue;
    // A media object that is gone had its download ended when it was closed.
    if (!media || media != static_cast<engine::CMediaObject*>(manager->GetMedia())) continue;
    if (code == kErrNetwork || code == kErrDownloadWrite) {
      // A session keeps its partial file for later (a full disk may have room again then); a
      // song file's cannot be resumed.
      manager->EndDownload(manager->IsSession() ? CDownloadManager::kResumeLater : CDownloadManager::kCancel);
    } else if (manager == m_downloadManager.get()) {
      manager->EndDownload(CDownloadManager::kCancel);
    }
  }
}

void CPlayerListener::HandlePlaying(engine::CMediaObject* media) {
  // A stream that comes after its track was stopped (a server's late reply) plays nothing: the
  // face keeps the stopped look.
  auto* node = dynamic_cast<engine::CMediaNode*>(media);
  if (m_engine && node && node->IsPlaying()) m_engine->ShowPlaying();
}

void CPlayerListener::HandleFinished(engine::CMediaObject* media) {
  if (!media) return;
  ShowStoppedAtStart(media);
  if (m_engine) m_engine->OnMediaFinished(media);
}

void CPlayerListener::HandleStopped(engine::CMediaObject* media) {
  // A Play since the report (a seek, the space key) started the object again, and an object that
  // an open has replaced is no longer on the face: either keeps the look it has.
  auto* node = dynamic_cast<engine::CMediaNode*>(media);
  if (!node || node->IsPlaying()) return;
  if (m_engine && node != m_engine->GetMedia()) return;
  ShowStoppedAtStart(media);
}

void CPlayerListener::ShowStoppedAtStart(engine::CMediaObject* media) {
  if (auto* node = dynamic_cast<engine::CMediaNode*>(media)) node->Seek(0);
  if (!m_engine) return;
  m_engine->ShowStopped();
  m_engine->UpdatePosition();
}

void CPlayerListener::StopFromCongestion(engine::CMediaNode* media) {
  // The stream on the face stops as the face's own Stop stops it: the object rewound, the
  // transport and the status showing the stop. A stream the face no longer shows only stops.
  if (m_engine && media == m_engine->GetMedia()) m_engine->Stop();
  else media->Stop();
}

void CPlayerListener::CloseCongestionDialog() { m_closedCongestion.Close(std::move(m_congestion)); }

void CPlayerListener::HandleError(engine::CMediaObject* media, int code, const std::string& reason) {
  if (code == kErrNetwork || code == kErrBadMediaFile || code == kErrDownloadWrite) EndFailedDownload(media, code);
  if (code == kErrServiceUnavailable && m_engine && m_engine->TryAlternateProtocol() == 0) return;
  if (code == kErrCancelled) return;
  if (code == kErrCongestion || code == engine::kErrRepeatedUnderrun) {
    // One dialog at a time: a further congestion report while it is open shows nothing.
    if (m_congestion) return;
    auto* node = dynamic_cast<engine::CMediaNode*>(media);
    auto dialog = std::make_unique<CCongestionDlg>(this, node, [this, node] { StopFromCongestion(node); }, [this] { CloseCongestionDialog(); });
    if (!dialog->CreateFromTemplate()) return;
    dialog->ShowWindow(framework::SW_SHOW);
    m_congestion = std::move(dialog);
    return;
  }
  char buffer[512];
  std::string unknown;
  framework::LoadString(IDS_UNKNOWN_ERROR, unknown);
  std::snprintf(buffer, sizeof buffer, "%s", unknown.c_str());
  GetErrorText(code, buffer, sizeof buffer);
  std::string text = buffer;
  // A decoder that refused the stream, or a reader that refused the file, said why; the box says
  // it too, not only the status strip. (Other codes may have ended the media object above: it is
  // looked at for this code only.)
  std::string why = reason;
  if (code == engine::kErrDecoderFailed) {
    if (auto* node = dynamic_cast<engine::CMediaNode*>(media)) why = node->GetDecoderRefusal();
  }
  if (!why.empty()) text += "\n\n" + why;
  if (!m_errorBoxesUp.insert(text).second) return;
  framework::AfxMessageBox(text, framework::MB_OK, ErrorTextId(code));
  m_errorBoxesUp.erase(text);
}

}  // namespace app
