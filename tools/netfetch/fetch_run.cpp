#include "tools/netfetch/fetch_run.h"

#include <strings.h>

#include "engine/engine_errors.h"
#include "foundation/app_profile.h"
#include "foundation/url_scheme.h"
#include "media/stream_locator.h"
#include "net/download_errors.h"
#include "net/message_window.h"
#include "net/resume_list.h"
#include "net/server_track_player.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/private_files.h"
#include "platform/safe_files.h"
#include "platform/window_messages.h"

namespace {

constexpr unsigned kTickTimer = 1;
constexpr uint32_t kTickMs = 20;
constexpr char kTrackExtension[] = ".vqt";

}  // namespace

CFetchRun::CFetchRun(FetchOptions options, CPlayerSettings& settings, std::FILE* out)
    : m_options(std::move(options)), m_settings(settings), m_out(out) {}

CFetchRun::~CFetchRun() {
  if (m_player) m_player->Close();
}

std::string CFetchRun::TargetName(const std::string& locator, const std::string& folder) {
  size_t prefix = 0;
  const int scheme = foundation::GetUrlScheme(locator, &prefix);
  const bool download = foundation::IsDownloadScheme(scheme);
  media::StreamLocator record{};
  const bool parsed = scheme == foundation::kSchemeStream || scheme == foundation::kSchemeDownload
                          ? media::ParseStreamLocator(std::string_view(locator).substr(prefix), download, record)
                          : media::ParseProxiedStreamLocator(locator, download, record);
  if (!parsed) return {};
  // A name is one file name in the folder, whatever the server called it.
  std::string name = platform::MakePlainFileName(
      std::string_view(record.media_name, std::min<size_t>(record.media_name_length, sizeof record.media_name)));
  if (name.empty()) return {};
  const size_t extension = sizeof kTrackExtension - 1;
  if (name.size() < extension || strcasecmp(name.c_str() + name.size() - extension, kTrackExtension) != 0)
    name += kTrackExtension;
  return platform::WithTrailingSeparator(folder) + name;
}

bool CFetchRun::Start() {
  m_window = std::make_unique<net::CNetMessageWindow>([](unsigned) {}, [this](unsigned) { OnTick(); });
  if (!m_window->IsValid()) return false;
  m_startedAt = m_lastChangeAt = platform::TickCountMs();
  m_player = std::make_unique<CServerTrackPlayer>(this);
  const int result = m_player->Open(m_options.locator);
  m_window->StartTimer(kTickTimer, kTickMs);
  if (result != engine::kEngineOk) {
    // The player told its owner already when the connect failed; a refused locator it did not.
    if (!m_failed) std::fprintf(m_out, "error %d\n", result);
    m_failed = true;
  }
  return true;
}

int CFetchRun::RegisterResumeFile(const std::string& path) {
  net::CResumeList(CAppProfile::Program()).Register(path);
  return 0;
}

int CFetchRun::FindResumeFile(char* buffer, size_t length, const std::string& locator) {
  return net::CResumeList(CAppProfile::Program()).FindByTrack(buffer, length, locator);
}

int CFetchRun::UpdateResumeList(const std::string& path, int /*finished*/) {
  net::CResumeList(CAppProfile::Program()).Unregister(&path);
  return 0;
}

void CFetchRun::OnMediaStarted(engine::CMediaObject* /*media*/) {
  if (m_downloading || m_failed || !m_player) return;
  const bool session = m_options.entry < 0;
  // The path as the resume list keeps it, so that what is printed names the registered file.
  if (m_player->GetResumeFilePath(&m_path) != 0) m_path = TargetName(m_options.locator, m_options.folder);
  m_path = platform::AbsolutePath(m_path);
  int result = m_path.empty() ? engine::kErrInvalidFile : engine::kEngineOk;
  if (result == engine::kEngineOk && !session && m_options.entry >= m_player->GetDownloadEntryCount())
    result = net::kErrNoDownloadInfo;
  if (result == engine::kEngineOk) {
    // A file the start makes where nothing was is this run's, even when the start then fails.
    m_madeFile = !platform::IsPlainFile(m_path);
    result = m_player->StartDownload(session ? 0 : m_options.entry, m_path, 1);
  }
  if (result != engine::kEngineOk) {
    std::fprintf(m_out, "error %d\n", result);
    m_failed = true;
    return;
  }
  m_downloading = true;
  m_lastChangeAt = platform::TickCountMs();
}

void CFetchRun::OnError(engine::CMediaObject* /*media*/, int code) {
  std::fprintf(m_out, "error %d\n", code);
  std::fflush(m_out);
  m_failed = true;
}

void CFetchRun::OnTick() {
  if (m_done) return;
  const uint32_t now = platform::TickCountMs();
  if (m_downloading && m_player->GetDownloadProgress() == 100) {
    UpdateResumeList(m_path, 0);
    Finish(0, "finished");
    return;
  }
  if (m_failed) {
    FinishFailed();
    return;
  }
  // Before the download runs, the server must describe the track within the wait.
  if (!m_downloading && now - m_startedAt > m_options.waitMs) {
    std::fprintf(m_out, "error %d\n", net::kErrNetwork);
    Finish(1, nullptr);
  }
}

void CFetchRun::FinishFailed() {
  // What is reported is what is on disk: a partial is a file of its own at the path the resume
  // list names, whichever step failed (the file is begun before the session is asked to start).
  // A download that failed before its path was chosen reports the registered file it would
  // have continued.
  if (m_path.empty() && m_player && m_player->GetResumeFilePath(&m_path) != 0) m_path.clear();
  if (m_path.empty()) {
    Finish(1, nullptr);
    return;
  }
  net::CResumeList registered(CAppProfile::Program());
  const bool isRegistered = registered.IsRegistered(m_path);
  if (isRegistered && platform::IsPlainFile(m_path)) {
    Finish(3, "partial");
    return;
  }
  // Nothing a later run can continue: a value without its file goes, and a file this run wrote
  // that no value names (a stream's song file) is deleted.
  if (isRegistered) registered.Unregister(&m_path);
  else if ((m_downloading || m_madeFile) && platform::IsPlainFile(m_path)) platform::DeleteFile(m_path);
  Finish(1, nullptr);
}

void CFetchRun::Finish(int status, const char* word) {
  m_done = true;
  m_window->StopTimer(kTickTimer);
  if (m_player) {
    if (status != 0 && m_downloading) m_player->StopDownload();
    m_player->Close();
  }
  if (word) std::fprintf(m_out, "%s %s\n", word, m_path.c_str());
  std::fflush(m_out);
  m_status = status;
  platform::PostQuitMessage(status);
}
