// The server-track player's side of downloads into track files: the partial file a download
// locator continues, found among the registered ones or named directly.

#include <vector>

#include "engine/service_base.h"
#include "media/track_file_source.h"
#include "net/server_track_player.h"
#include "platform/ascii_case.h"

namespace {

// The locator and the three resume values a partial download file carries; the reader's open
// result (0 or -57 when they were read).
int ReadServerReference(const std::string& path, std::string* locator, uint32_t values[3]) {
  media::CTrackFileSource reader(nullptr);
  const int result = reader.Open(path, 0);
  if (result != 0 && result != media::kErrTrackPartial) return result;
  int state = 0;
  uint32_t present = 0, value = 0;
  reader.GetResumeInfo(locator, &state, &present, &value);
  values[0] = static_cast<uint32_t>(state);
  values[1] = present;
  values[2] = value;
  reader.Close();
  return result;
}

bool Opened(int result) { return result == 0 || result == media::kErrTrackPartial; }

}  // namespace

int CServerTrackPlayer::GetResumeFilePath(std::string* path) {
  if (m_partialPath.empty()) {
    if (path) path->clear();
    return engine::kErrNoResumeFile;
  }
  if (path) *path = m_partialPath;
  return 0;
}

void CServerTrackPlayer::FindPartialDownload(const std::string& locator) {
  m_resume[0] = m_resume[1] = m_resume[2] = 0;
  m_partialPath.clear();
  if (!m_owner) return;
  const int size = m_owner->FindResumeFile(nullptr, 0, locator);
  if (size <= 1) return;
  std::vector<char> buffer(static_cast<size_t>(size));
  if (m_owner->FindResumeFile(buffer.data(), buffer.size(), locator) != size) return;
  const std::string path(buffer.data());
  std::string stored;
  uint32_t values[3] = {};
  // Locators name the same track whatever the letter case of the scheme and host.
  if (!Opened(ReadServerReference(path, &stored, values)) || !platform::EqualsIgnoringAsciiCase(stored, locator)) return;
  std::copy(values, values + 3, m_resume);
  m_partialPath = path;
}

int CServerTrackPlayer::OpenFromTrackFile(const std::string& path) {
  Close();
  m_partialPath.clear();
  m_resume[0] = m_resume[1] = m_resume[2] = 0;
  std::string locator;
  uint32_t values[3] = {};
  const int opened = ReadServerReference(path, &locator, values);
  if (!Opened(opened) || locator.empty()) return opened;
  const int type = ParseTrackUrl(locator);
  if (type < 0) return type;
  m_type = type;
  m_partialPath = path;
  std::copy(values, values + 3, m_resume);
  return Connect(false);
}
