// The player engine: track lists. A list is taken over, played entry by entry, stepped through
// (next, previous, a chosen row, the end of a track) with continuous and shuffle play, and a
// missing entry is skipped with its message.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "app/desktop_open.h"
#include "app/engine/player_engine.h"
#include "app/player_errors.h"
#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "engine/service_base.h"
#include "foundation/file_or_url.h"
#include "foundation/player_settings.h"
#include "foundation/url_scheme.h"
#include "framework/win_app.h"
#include "media/song_list.h"
#include "media/song_list_relative_entries.h"
#include "media/text_field.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace app {

namespace {

bool IsDownloadEntry(const media::songlist_entry& entry) {
  return platform::EqualsIgnoringAsciiCase(media::FieldText(entry.action), "download");
}

// Entries that download rather than play: remote entries with a download locator, and local
// track files still being downloaded (a list resumed after an interruption).
int CountDownloadEntries(const media::CSongList& list) { return list.CountResumableEntries(); }

int FirstDownloadEntry(const media::CSongList& list) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.IsResumableEntry(i)) return i;
  return 0;
}

// A list download whose one track left to download is a partial file among finished ones (it was
// stopped during that track, or the user left that file for later). It goes on as a list
// download, as when more were left, so that the partial file is continued and the list's record
// ends with it.
bool HasOnlyAPartialFileLeft(const media::CSongList& list) {
  if (list.GetCount() < 2) return false;
  media::songlist_entry entry{};
  list.GetEntry(FirstDownloadEntry(list), entry);
  return entry.kind == media::kEntryLocal;
}

}  // namespace

int CPlayerEngine::OpenTrackListFile(const std::string& path) {
  // A missing list is refused here, said as for any missing file: loading would make it.
  if (path.empty()) return engine::kErrFileOpenFailed;
  if (!platform::FileExists(path)) {
    ReportMissing(path);
    return engine::kErrFileOpenFailed;
  }
  // The user's file is only read: an older kind of list plays as it is, unconverted.
  auto list = std::make_unique<media::CSongList>();
  if (list->Read(path) != 0) {
    // A list that cannot be read or is damaged is told, as a track would be; an obsolete one
    // was told by its load.
    if (!list->LoadToldObsolete()) {
      if (engine::CServiceBase* owner = GetMediaOwner())
        owner->OnError(nullptr, list->LoadReadError() != 0 ? engine::kErrFileOpenFailed : engine::kErrInvalidFile);
    }
    return engine::kErrFileOpenFailed;
  }
  // Entries written relative to the list name files beside it, not in the current folder.
  media::ResolveRelativeEntries(*list, platform::FolderOfPath(platform::AbsolutePath(path)));
  return PlayTrackList(std::move(list));
}

int CPlayerEngine::PlayTrackList(std::unique_ptr<media::CSongList> list) {
  if (RefusedWhileDownloading()) return kErrDownloadRunning;
  CloseMedia();
  ClearTrackList();
  m_failedInRow = 0;
  if (!list || list->GetCount() == 0) {
    UpdateForMedia();
    Invalidate();
    return 0;
  }
  m_currentIndex = m_previousIndex = 0;
  m_downloadEntryCount = CountDownloadEntries(*list);
  int start = 0;
  if (m_downloadEntryCount == 0) {
    m_playList = std::move(list);
  } else if (m_downloadEntryCount > 1 || m_listDownload || HasOnlyAPartialFileLeft(*list)) {
    m_listDownload = true;
    m_downloadList = std::move(list);
    // A list saved earlier goes on: its finished tracks are files, its partial file is continued
    // where the list names it, not fetched again beside it.
    if (m_host) {
      if (std::unique_ptr<media::CSongList> saved = m_host->BeginListDownload(m_downloadList.get())) {
        m_downloadList = std::move(saved);
        m_downloadEntryCount = CountDownloadEntries(*m_downloadList);
      }
    }
    start = FirstDownloadEntry(*m_downloadList);
  } else {
    media::songlist_entry entry {};
    list->GetEntry(0, entry);
    m_downloadEntryCount = 0;
    OpenItem(entry.path);
    return 0;
  }
  PrepareTrackList();
  m_currentIndex = start;
  int result = PlayListEntry(m_downloadEntryCount != 0 ? m_downloadList.get() : m_playList.get(), start);
  if (result != 0) {
    if (m_playList) ResetTrackList();
    m_playList.reset();
  }
  return result;
}

int CPlayerEngine::PlayListEntry(media::CSongList* list, int index) {
  RestoreProtocol();
  int result = engine::kErrFileOpenFailed;
  if (!list) return result;
  media::songlist_entry entry {};
  list->GetEntry(index, entry);
  const int scheme = foundation::GetUrlScheme(entry.path);
  bool download = false;
  if (entry.kind == media::kEntryRemote) {
    if (scheme == foundation::kSchemeProxyStream) {
      OpenWithDesktop(entry.path);
      return engine::kErrFileOpenFailed;
    }
    download = IsDownloadEntry(entry);
    CPlayerSettings* settings = Settings();
    if (!settings) return engine::kErrFileOpenFailed;
    if (settings->GetUseProxy() == 1) {
      m_rolloverAllowed = false;
      result = OpenFile(EntryLocator(entry, true), 1);
    } else {
      m_rolloverAllowed = true;
      result = OpenFile(entry.path, 1);
      if (result == kErrServiceUnavailable) result = TryAlternateProtocol();
    }
  } else {
    int i = index;
    for (; i < list->GetCount(); ++i) {
      entry = {};
      list->GetEntry(i, entry);
      m_currentIndex = i;
      result = OpenFile(entry.path, 1);
      if (result == 0) {
        m_previousIndex = i;
        if (m_host) m_host->BlankPathName();
        break;
      }
      TellRefusedOpen();
    }
    if (i >= list->GetCount()) m_currentIndex = i;
  }
  Invalidate();
  if (result == 0 && !download) Play();
  return result;
}

void CPlayerEngine::KeepRowVisible(int index) {
  if (index >= m_firstVisibleRow + m_visibleRows) m_firstVisibleRow = index - m_visibleRows + 1;
  else if (index < m_firstVisibleRow) m_firstVisibleRow = index;
}

int CPlayerEngine::OpenListEntry(int index, bool* download) {
  media::songlist_entry entry {};
  m_playList->GetEntry(index, entry);
  *download = IsDownloadEntry(entry);
  CPlayerSettings* settings = Settings();
  const bool overHttp = settings && settings->GetUseProxy() == 1;
  m_rolloverAllowed = !overHttp;
  const int result = OpenFile(EntryLocator(entry, overHttp), 1);
  RedrawStepRows();
  Invalidate();
  return result;
}

bool CPlayerEngine::EntryFailedBefore(int index) const { return m_failedEntries.contains(index); }

bool CPlayerEngine::EntryFoundAt(int index) {
  KeepRowVisible(index);
  media::songlist_entry entry {};
  m_playList->GetEntry(index, entry);
  if (foundation::FileOrUrlExists(entry.path)) return true;
  ReportMissing(entry.path);
  return false;
}

int CPlayerEngine::OpenAndPlayCurrent() {
  bool download = false;
  if (OpenListEntry(m_currentIndex, &download) != 0 || download) return 0;
  Play();
  return 1;
}

int CPlayerEngine::NextTrack() {
  CPlayerSettings* settings = Settings();
  const bool continuous = settings && settings->GetContinuousPlay();
  const bool failed = m_mediaFailed;
  if (!m_playList || m_playList->GetCount() <= 1) {
    // A track that failed is not tried again: it would fail again, for ever.
    if (continuous && !failed) Play();
    else Stop();
    return 1;
  }
  m_failedInRow = failed ? m_failedInRow + 1 : 0;
  m_previousIndex = m_currentIndex;
  if (m_media) m_media->Stop();
  return StepToNextPlayable(continuous);
}

int CPlayerEngine::StepToNextPlayable(bool continuous) {
  const int count = m_playList->GetCount();
  while (m_failedInRow < count) {
    const int start = m_currentIndex;
    bool found = false;
    for (;;) {
      ++m_currentIndex;
      if (m_currentIndex >= count) {
        if (!continuous) {
          m_currentIndex = count - 1;
          Stop();
          return 1;
        }
        m_currentIndex = 0;
      }
      // An entry that failed while playing was told once; it is passed over without a word.
      found = !EntryFailedBefore(m_currentIndex) && EntryFoundAt(m_currentIndex);
      if (found) break;
      ++m_failedInRow;
      if (m_currentIndex == start) break;
    }
    if (!found && EntryFailedBefore(m_currentIndex)) break;
    bool download = false;
    if (OpenListEntry(m_currentIndex, &download) == 0) {
      if (download) return 0;
      Play();
      return 1;
    }
    TellRefusedOpen();
    ++m_failedInRow;
  }
  // Every entry of a whole round failed: the player stops on the last one it tried.
  Stop();
  return 0;
}

void CPlayerEngine::TellRefusedOpen() {
  // Left in the queue, the report would be taken by the modal loop of the next entry's box (a
  // missing file) and shown on top of it, while the list stands on that next entry.
  if (m_media && m_host) m_host->ShowWaitingErrors(m_media);
}

int CPlayerEngine::PreviousTrack() {
  if (!m_playList || m_playList->GetCount() <= 1) return 0;
  m_previousIndex = m_currentIndex;
  if (m_media) m_media->Stop();
  const int count = m_playList->GetCount();
  const int start = m_currentIndex;
  for (;;) {
    if (--m_currentIndex < 0) m_currentIndex = count - 1;
    if (EntryFoundAt(m_currentIndex) || m_currentIndex == start) break;
  }
  return OpenAndPlayCurrent();
}

int CPlayerEngine::PlayEntry(int index) {
  if (!m_playList || index < 0 || index >= m_playList->GetCount()) return 0;
  if (m_media) m_media->Stop();
  const int savedPrevious = m_previousIndex, savedCurrent = m_currentIndex;
  m_previousIndex = m_currentIndex;
  m_currentIndex = index;
  m_failedInRow = 0;
  bool download = false;
  const int result = OpenListEntry(index, &download);
  if (result != 0) {
    m_previousIndex = savedPrevious;
    m_currentIndex = savedCurrent;
    return result;
  }
  if (!download) Play();
  return 1;
}

int CPlayerEngine::RemoveEntryAndPlayNext() {
  if (!m_downloadList || m_downloadEntryCount == 0) return 0;
  m_downloadList->RemoveEntry(m_currentIndex);
  // Counted afresh: an entry may have stopped being a download meanwhile (its partial file
  // cancelled), and one counted down would then be opened as one.
  m_downloadEntryCount = CountDownloadEntries(*m_downloadList);
  if (m_downloadEntryCount == 0) {
    m_listDownload = false;
    return 0;
  }
  m_currentIndex = FirstDownloadEntry(*m_downloadList);
  media::songlist_entry entry {};
  m_downloadList->GetEntry(m_currentIndex, entry);
  const int result = OpenFile(entry.path, 1);
  Invalidate();
  if (result != 0) return 0;
  Play();
  return 1;
}

bool CPlayerEngine::TakeCurrentDownloadEntry() {
  if (!m_playList) return false;
  media::songlist_entry entry {};
  if (!m_playList->GetEntry(m_currentIndex, entry) || !IsDownloadEntry(entry)) return false;
  std::strncpy(entry.action, "stream", sizeof entry.action - 1);
  entry.action[sizeof entry.action - 1] = '\0';
  m_playList->RemoveEntry(m_currentIndex);
  m_playList->InsertEntry(m_currentIndex, &entry);
  return true;
}

int CPlayerEngine::GetDownloadListCount() const { return m_downloadList ? m_downloadList->GetCount() : 0; }

void CPlayerEngine::ClearTrackList() {
  m_downloadEntryCount = 0;
  m_listDownload = false;
  if (m_downloadList) m_downloadList->RemoveAll();
  m_downloadList.reset();
}

void CPlayerEngine::ResetTrackList() {
  m_failedEntries.clear();
  if (m_playList) {
    m_playList->RemoveAll();
    m_playList->SetName(std::string());
  }
  m_totalDuration = 0;
}

void CPlayerEngine::PrepareTrackList() {
  if (!m_playList) return;
  CPlayerSettings* settings = Settings();
  if (settings && settings->GetShufflePlay()) ShuffleTrackList(m_playList.get());
  // In 64 bits: a long list passes 2^31 ms (596 hours).
  int64_t total = 0;
  media::songlist_entry entry {};
  for (int i = 0; i < m_playList->GetCount(); ++i) {
    entry = {};
    if (m_playList->GetEntry(i, entry)) total += entry.duration;
  }
  m_totalDuration = total;
}

int CPlayerEngine::ShuffleTrackList(media::CSongList* list) {
  if (!list) return 0;
  const media::CSongList copy(*list);
  std::vector<int> order(static_cast<size_t>(copy.GetCount()));
  std::iota(order.begin(), order.end(), 0);
  // Each position swapped with a uniformly chosen earlier or equal one.
  for (size_t i = order.size(); i > 1; --i) {
    std::uniform_int_distribution<size_t> pick(0, i - 1);
    std::swap(order[i - 1], order[pick(m_random)]);
  }
  list->RemoveAll();
  media::songlist_entry entry {};
  for (size_t i = 0; i < order.size(); ++i) {
    entry = {};
    copy.GetEntry(order[i], entry);
    list->InsertEntry(static_cast<int>(i), &entry);
  }
  return 1;
}

}  // namespace app
