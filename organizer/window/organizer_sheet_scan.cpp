// COrganizerSheet: the drive scans for tracks and track lists, the first-run decisions and the
// search for a missing track.
//
// The user-interface thread never waits for a scan lock: the first-run questions are asked on it
// before the scan thread starts, a scan it asks for while a load or walk runs elsewhere does
// nothing, and a walk it runs itself goes to a thread of its own while it dispatches messages.
#include <set>
#include <system_error>
#include <thread>

#include "foundation/file_walk.h"
#include "foundation/program_folders.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/track_list_save_failure.h"
#include "framework/win_app.h"
#include "organizer/track_paths.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/scan_progress_dlg.h"
#include "organizer/window/scan_reports.h"
#include "organizer/window/scan_tracks_dlg.h"
#include "organizer/window/ui_task_window.h"
#include "platform/event.h"
#include "platform/file_system.h"
#include "platform/local_drives.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/organizer_scan_ids.h"

using organizer::kAddCancelled;

namespace {

constexpr const char* kTracksCaption = "Scan for Tracks";
constexpr const char* kListsCaption = "Scan for Track Lists";
constexpr const char* kListsScanMessage = "Scanning Drives for Tavoro Track Lists...\n\nPlease Wait";
constexpr const char* kTrackMask = "*";
constexpr const char* kTrackListMask = "*.qsl";
// How long the user-interface thread waits for messages before it looks whether a walk beside it
// has ended (the walk's end also wakes it).
constexpr int64_t kWakeCheckMs = 100;

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
  return folder;
}

// A full folder path in one spelling ("." parts and doubled separators gone), so that a rescan
// names the files as the scan before it did and adds none of them again. Any other text is left
// for the walk to refuse.
std::string StartFolder(const std::string& typed) {
  return WithSeparator(platform::IsAbsolutePath(typed) ? platform::PlainPath(typed, {}) : typed);
}

// Holds a scan lock and marks the scan busy; on the user-interface thread only when the lock
// is free at once.
class ScanLockHolder {
 public:
  ScanLockHolder(platform::CriticalSection& lock, std::atomic<bool>& busy, bool mayWait) : m_lock(lock), m_busy(busy) {
    if (mayWait) {
      m_lock.Enter();
      m_held = true;
    } else {
      m_held = m_lock.TryEnter();
    }
    if (m_held) m_busy.store(true);
  }
  ~ScanLockHolder() {
    if (!m_held) return;
    m_busy.store(false);
    m_lock.Leave();
  }
  bool Held() const { return m_held; }

 private:
  platform::CriticalSection& m_lock;
  std::atomic<bool>& m_busy;
  bool m_held = false;
};

// Keeps the items not told before and remembers them as told.
template <typename Item, typename Key>
std::vector<Item> NotToldBefore(const std::vector<Item>& items, std::set<std::string>& told, Key key) {
  std::vector<Item> fresh;
  for (const Item& item : items) {
    if (told.insert(key(item)).second) fresh.push_back(item);
  }
  return fresh;
}

}  // namespace

std::vector<std::string> COrganizerSheet::GetLocalDrives() const {
  return m_localDrivesSet ? m_localDrives : platform::GetLocalHardDrives();
}

std::vector<std::string> COrganizerSheet::StartFolders(const char* folder, const std::string& chosen) const {
  if (!chosen.empty()) return {StartFolder(chosen)};
  if (folder && *folder) return {StartFolder(folder)};
  return GetLocalDrives();
}

bool COrganizerSheet::ChooseScanFolder(const std::string& caption, const std::string& defaultFolder, std::string* chosen,
                                       framework::CWnd* parent) {
  organizer::CScanTracksDlg dialog(GetLocalDrives(), parent ? parent : framework::AfxGetMainWnd());
  dialog.m_strCaption = caption;
  dialog.m_strDefaultFolder = defaultFolder;
  if (dialog.DoModal() != framework::IDOK) return false;
  // Item 0 is every local hard drive; any other item, or a typed folder, is where the walk starts.
  *chosen = dialog.m_nSelection == 0 && dialog.m_nFixedItems > 0 ? std::string() : dialog.m_strChosen;
  return true;
}

void COrganizerSheet::DecideFirstRun() {
  if (!m_askQuestion) return;
  const bool noPool = !platform::FileExists(GetPoolFilePath());
  const bool noLists = !platform::FileExists(GetListsFilePath());
  if (noPool) {
    m_tracksQuestionAsked = true;
    if (m_askQuestion(framework::LoadText(IDS_SCAN_FOR_TRACKS_QUESTION), kTracksCaption)) {
      std::string tracks;
      foundation::GetTracksDir(tracks);
      m_tracksScanChosen = ChooseScanFolder(kTracksCaption, tracks, &m_chosenFolder);
    }
    // The lists follow the answer about tracks, over the same folder, without a question.
    m_listsScanChosen = noLists && m_tracksScanChosen;
    m_listsQuestionDecided = noLists;
  } else if (noLists) {
    m_listsQuestionDecided = true;
    if (m_askQuestion(framework::LoadText(IDS_SCAN_FOR_TRACK_LISTS_QUESTION), kListsCaption)) {
      std::string songLists;
      foundation::GetSongListDir(songLists);
      m_listsScanChosen = ChooseScanFolder(kListsCaption, songLists, &m_chosenFolder);
    }
  }
}

void COrganizerSheet::StartScanThread() {
  if (m_scanThread.joinable()) return;
  DecideFirstRun();
  try {
    m_scanThread = std::thread([this] { RunScan(); });
  } catch (const std::system_error&) {
    // The process may start no more threads (its user's limit): the first run's load and
    // scans run here, the window waiting for them, rather than never.
    RunScan();
  }
}

void COrganizerSheet::RunScan() {
  ScanForTracks(0, nullptr);
  ScanForTrackLists(0, nullptr);
  PostToPages(WM_ORGANIZER_SCAN_ENDED, 0, 0);
}

void COrganizerSheet::RequestCancel() { SetCancel(true); }

void COrganizerSheet::SetFoundPath(const std::string& path) {
  platform::ScopedLock lock(m_walkLock);
  m_foundPath = path;
}

std::vector<std::string> COrganizerSheet::GetUnrepresentableNames() const {
  platform::ScopedLock lock(m_walkLock);
  return m_unrepresentable;
}

std::vector<std::string> COrganizerSheet::GetUnenteredFolders() const {
  platform::ScopedLock lock(m_walkLock);
  return m_unentered;
}

void COrganizerSheet::RunBesideUserInterface(const std::function<void()>& work) {
  if (!OnUserInterfaceThread()) {
    work();
    return;
  }
  // The windows stay alive: the work runs beside this thread, which dispatches messages (a
  // progress window's Cancel among them) until it ends.
  platform::Event done(true, false);
  ++m_besideUserInterface;
  std::thread worker;
  try {
    worker = std::thread([&] {
      work();
      done.Set();
      m_tasks->Wake();
    });
  } catch (const std::system_error&) {
    // No thread to spare (the user's limit): the work runs here, the window waiting for it.
    --m_besideUserInterface;
    work();
    return;
  }
  // The wait serves Qt's events too (painting, input, timers), not only this thread's queue.
  while (done.Wait(0) != platform::WaitResult::Signaled) platform::WaitAndPumpMessages(kWakeCheckMs);
  worker.join();
  --m_besideUserInterface;
}

std::string COrganizerSheet::GetFoundPath() const {
  platform::ScopedLock lock(m_walkLock);
  return m_foundPath;
}

void COrganizerSheet::WalkWithProgress(const std::vector<std::string>& starts, const std::string& mask, const std::string& message,
                                       bool firstRun, const std::function<int(const std::string& path)>& callback) {
  std::unique_ptr<organizer::CScanDrivesDlg> progress;
  framework::CWnd* disabled = nullptr;
  m_tasks->Run([&] {
    framework::CWnd* main = framework::AfxGetMainWnd();
    framework::CWnd* over = GetSafeHwnd() ? static_cast<framework::CWnd*>(this) : (main && main->GetSafeHwnd() ? main : nullptr);
    progress = std::make_unique<organizer::CScanDrivesDlg>([this] { RequestCancel(); }, over);
    if (!message.empty()) progress->SetMessage(message);
    if (!progress->CreateFromTemplate(over)) {
      progress.reset();
      return;
    }
    organizer::CenterOver(progress.get(), over);
    if (over) {
      over->EnableWindow(false);
      disabled = over;
    }
    progress->ShowWindow(framework::SW_SHOW);
  });

  std::vector<foundation::UnenteredStart> unentered;
  std::vector<std::string> unrepresentable, tooLong;
  // A path longer than a catalogue entry holds could be neither added nor found again: it is told,
  // not passed over unsaid.
  const auto take = [&](const std::string& path) {
    if (path.size() <= organizer::kMaxEntryPathLength) return callback(path);
    tooLong.push_back(path);
    return 1;
  };
  RunBesideUserInterface([&] {
    foundation::FolderTreeWalk walker(mask, take, CancelFlag());
    for (const std::string& start : starts) {
      if (walker.Walk(start) == foundation::TreeWalkEnd::kCancelled) break;
    }
    unentered = walker.Unentered();
    unrepresentable = walker.Unrepresentable();
  });
  {
    platform::ScopedLock lock(m_walkLock);
    m_unentered.clear();
    for (const foundation::UnenteredStart& start : unentered) m_unentered.push_back(start.folder);
    m_unrepresentable = unrepresentable;
    // The first run's two walks start alike and pass the same names: each is told once.
    if (firstRun) {
      unentered = NotToldBefore(unentered, m_foldersToldInFirstRun, [](const foundation::UnenteredStart& start) { return start.folder; });
      unrepresentable = NotToldBefore(unrepresentable, m_namesToldInFirstRun, [](const std::string& path) { return path; });
      tooLong = NotToldBefore(tooLong, m_namesToldInFirstRun, [](const std::string& path) { return path; });
    }
  }

  m_tasks->Run([&] {
    if (disabled) {
      disabled->EnableWindow(true);
      if (disabled == framework::AfxGetMainWnd()) disabled->SetFocus();
    }
    if (progress) progress->DestroyWindow();
    progress.reset();
    // Told once the walk's window is gone, over the window it was over.
    framework::CWnd* owner = DialogOwner();
    organizer::ReportUnenteredFolders(unentered, owner);
    organizer::ReportUnrepresentableNames(unrepresentable, owner);
    organizer::ReportTooLongPaths(tooLong, owner);
  });
}

framework::CWnd* COrganizerSheet::DialogOwner() {
  if (GetSafeHwnd() && IsWindowVisible()) return this;
  framework::CWnd* main = framework::AfxGetMainWnd();
  return main && main->GetSafeHwnd() ? main : nullptr;
}

int COrganizerSheet::ScanForTracks(int requested, const char* folder) {
  if (!requested && !IsTrackScanPending()) return 0;
  ScanLockHolder scan(m_trackScanLock, m_trackScanBusy, !OnUserInterfaceThread());
  if (!scan.Held()) return 0;
  const bool firstRunWalk = IsTrackScanPending() && m_tracksScanChosen;
  // The catalogue file is read before any walk adds to it; the load drains what was queued.
  LoadTrackPool();
  if (!requested && !firstRunWalk) {
    if (m_tracksQuestionAsked) CreatePoolFileIfMissing();
    return 0;
  }
  SetCancel(false);
  SelectPoolAsCurrent();
  const bool removed = requested && RemoveMissingPoolTracks();
  m_poolChangedByWalk.store(false);
  // The whole walk with its saves runs beside the user-interface thread when called there.
  bool poolWritten = true;
  RunBesideUserInterface([&] {
    BeginPoolBatch();
    // WAV files are taken from a walk only when the user hands them over; the others are tested
    // by extension before anything is read.
    WalkWithProgress(StartFolders(folder, firstRunWalk ? m_chosenFolder : std::string()), kTrackMask, std::string(), firstRunWalk,
                     [this](const std::string& path) {
                       if (!organizer::IsTrackFileName(path, true)) return 1;
                       const int added = AddPoolTrack(path);
                       if (added == organizer::kAddAdded) m_poolChangedByWalk.store(true);
                       return added == kAddCancelled ? 0 : 1;
                     });
    poolWritten = EndPoolBatch();
    CreatePoolFileIfMissing();
  });
  // The tracks found show in the pool but are not in its file, and would be gone at the next
  // start: the user is told, as for a track list. The pool is written again with its next change
  // and when the organizer closes.
  if (!poolWritten) RunOnUserInterfaceThread([this] { framework::ReportTrackListNotSaved(GetPoolFilePath()); });
  SetCancel(false);
  m_tracksScanChosen = false;
  const bool changed = m_poolChangedByWalk.exchange(false) || removed;
  return requested && changed ? 1 : 0;
}

int COrganizerSheet::ScanForTrackLists(int requested, const char* folder) {
  if (!requested && !IsListScanPending()) return 0;
  ScanLockHolder scan(m_listScanLock, m_listScanBusy, !OnUserInterfaceThread());
  if (!scan.Held()) return 0;
  const bool firstRunWalk = IsListScanPending() && m_listsScanChosen;
  LoadTrackLists();
  if (!requested && !firstRunWalk) {
    if (m_listsQuestionDecided) CreateListsFileIfMissing();
    return 0;
  }
  SetCancel(false);
  ResetMissingTrackAnswers();
  RunBesideUserInterface([&] {
    WalkWithProgress(StartFolders(folder, firstRunWalk ? m_chosenFolder : std::string()), kTrackListMask, kListsScanMessage,
                     firstRunWalk, [this](const std::string& path) { return AddTrackListFile(path, true) == kAddCancelled ? 0 : 1; });
    CreateListsFileIfMissing();
  });
  SetCancel(false);
  ResetMissingTrackAnswers();
  m_listsScanChosen = false;
  LoadFilter();
  return 1;
}

int COrganizerSheet::SearchMissingTrack(const std::string& oldPath, const char* oldFolder, std::string& foundPath) {
  foundPath.clear();
  if (!oldFolder) {
    const bool cancelled = IsCancelled();
    SetCancel(false);
    return cancelled ? 0 : 1;
  }
  SetCancel(false);
  SetFoundPath({});
  const std::string name = oldPath.substr(oldPath.rfind(platform::kPathSeparator) + 1);
  std::unique_ptr<organizer::CSearchingDlg> searching;
  m_tasks->Run([&] {
    // It belongs to the window it stands over, so that it stays above the one the user works in.
    framework::CWnd* owner = DialogOwner();
    searching = std::make_unique<organizer::CSearchingDlg>([this] { RequestCancel(); }, owner);
    searching->SetTrackName(name);
    if (!searching->CreateFromTemplate(owner)) {
      searching.reset();
      return;
    }
    organizer::CenterOver(searching.get(), GetSafeHwnd() ? this : nullptr);
    searching->ShowWindow(framework::SW_SHOW);
  });
  // The old folder's tree first, then every local hard drive; the first match ends the search.
  std::vector<std::string> starts;
  if (*oldFolder == platform::kPathSeparator) starts.push_back(StartFolder(oldFolder));
  for (const std::string& drive : GetLocalDrives()) starts.push_back(drive);
  auto search = [&] {
    foundation::FolderTreeWalk walker(name, [this](const std::string& path) {
      SetFoundPath(path);
      return 0;
    }, CancelFlag());
    for (const std::string& start : starts) {
      if (walker.Walk(start) != foundation::TreeWalkEnd::kNotEntered && !GetFoundPath().empty()) break;
      if (IsCancelled()) break;
    }
  };
  RunBesideUserInterface(search);
  m_tasks->Run([&] {
    if (searching) searching->DestroyWindow();
    searching.reset();
  });
  const std::string found = GetFoundPath();
  const bool cancelled = IsCancelled();
  SetCancel(false);
  if (!found.empty()) {
    foundPath = found;
    return 2;
  }
  return cancelled ? 0 : 1;
}
