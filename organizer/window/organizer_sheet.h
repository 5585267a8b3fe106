#pragma once
// COrganizerSheet: the Music Organizer window, a resizable modeless sheet with the pages Track
// Pool, Track Lists and Record Tracks, and the organizer's catalogue in the same object. The
// main frame makes the object when the player window is made, creates the window at the first
// page command, hides it when the user closes it, and destroys both when the player closes.
//
// Threads. The window, its messages, the requests to play and DestroyWindow belong to the
// user-interface thread. BeginBusy and EndBusy may be called on any thread: the count is atomic
// and the page states it implies are posted to the window, where the user-interface thread
// applies them. The first-run scan thread runs beside the window from StartScanThread until its
// loads return; the destructor cancels and waits for it.
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/gdi_types.h"
#include "framework/image_list.h"
#include "framework/list_tree_messages.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/organizer_messages.h"
#include "organizer/window/flex_property_sheet.h"
#include "organizer/window/flex_property_page.h"
#include "organizer/window/question_gate.h"
#include "organizer/window/track_view_rows.h"
#include "platform/critical_section.h"

namespace framework {
class CComboBox;
class CPalette;
class CTreeCtrl;
}
namespace organizer {
class CMissingTrackDlg;
class CScanDrivesDlg;
class CSearchingDlg;
class CUiTaskWindow;
}

// BeginBusy and EndBusy to the window's own thread: the pages' states follow the busy count.
inline constexpr framework::UINT WM_ORGANIZER_BUSY_CHANGED = platform::WM_APP + 0x2A;

// Posted to the pages when a first-run load or walk has ended: they fill again.
inline constexpr framework::UINT WM_ORGANIZER_SCAN_ENDED = platform::WM_APP + 0x2C;

// The window's caption and the profile value ("Settings") that keeps its placement.
inline constexpr const char* kOrganizerCaption = "Music Organizer";
inline constexpr const char* kOrganizerPlacementValue = "Music Organizer Window";
// The pages in their order.
enum OrganizerPage : int { kTrackPoolPage = 0, kTrackListsPage = 1, kRecordTracksPage = 2 };

// Where the organizer goes when no placement was kept: beside the player's right edge at its
// top, or, when the screen is too narrow for that, flush inside the screen's right edge (2
// pixels in). player: the main window's rectangle; desktop: the screen's; size: the
// organizer's own size after creation.
framework::CRect PlaceBesidePlayer(const framework::CRect& player, const framework::CRect& desktop, framework::CSize size);

// The file name a track-list name is played under: the name (at most 255 characters) with
// ".qsl" appended unless it holds ".qsl" already (the search is case-sensitive).
std::string TrackListFileName(const std::string& name);

class COrganizerSheet : public CNSFlexPropertySheet, public organizer::COrganizerCatalogue {
 public:
  // palette: the player face's palette (kept, not owned); songListFolder: where the catalogue
  // lives, empty for the program's SongList folder. No window is made yet.
  COrganizerSheet(framework::CPalette* palette, const std::string& caption, framework::CWnd* parent, framework::UINT startPage,
                  std::string songListFolder = {});
  ~COrganizerSheet() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // Shows the window on page (0 Track Pool, 1 Track Lists, 2 Record Tracks), creating it first
  // when it does not exist (modeless, owned by parent, its placement restored). False when the
  // window could not be made.
  bool ShowPage(int page, framework::CWnd* parent);
  // The saved placement when "Music Organizer Window" holds one, else beside the main window.
  void RestorePlacement();
  // Stops the pages' threads, then destroys the window; the object stays.
  bool DestroyWindow() override;

  framework::CPalette* GetPalette() const { return m_palette; }
  // The track-state icons the pages' lists and trees draw, in state order.
  framework::CImageList* GetTrackImageList() { return &m_trackImages; }

  // The busy count of the pages' worker threads; never below 0.
  void BeginBusy();
  void EndBusy();
  int GetBusyCount() const { return m_busy.load(); }

  // Requests to the main window (sent; nothing without a main window or for a null argument).
  int PlayTrackRecord(const media::songlist_entry* record);
  int PlayTrackList(const char* name);

  // ---- Filling the pages' views ----
  // Shows the tracks of list (null: the current list; the pool or a track list) in a view and
  // makes it the current list, when force is set or list is not the current list already; a
  // pool track is listed, an entry not in the pool is not. Stops at the next track once
  // running reads 0; the rows made so far stay. Any thread: rows reach the view through its
  // queue. True when the view was filled (or begun).
  bool FillTrackListView(organizer::TrackViewRows& rows, const int* columnIds, int columnCount, organizer::TrackListPtr list,
                         const std::atomic<int>& running, bool force);
  // Shows every track of the pool, in pool order, after a scan when scanFirst (folder: where,
  // empty for the local hard drives). 0 when the scan changed nothing (the view is untouched).
  // User-interface thread: the rows are in the view when it returns.
  int LoadTrackPoolView(organizer::TrackViewRows& rows, const int* columnIds, int columnCount, const std::atomic<int>& running,
                        bool scanFirst, const std::string& folder);
  // Appends one row for record now; its index, or -1. User-interface thread.
  int FormatTrackProperty(organizer::TrackViewRows& rows, const int* columnIds, int columnCount,
                          const organizer::PoolRecordPtr& record);
  // Adds every track list, in set order, to combo (emptied first with reset). Item data is the
  // list's serial number. User-interface thread.
  void FillTrackListCombo(framework::CComboBox* combo, bool reset);
  // The new item's index, or -1 for a null combo or list. Its text is the list's name (at most
  // 39 characters).
  int AddTrackListToCombo(framework::CComboBox* combo, const organizer::TrackListPtr& list);

  // The first run, on the user-interface thread (the main window's timer): the first-run
  // questions and folder choices are made here (DecideFirstRun), then the scan thread loads the
  // catalogue or walks the chosen folders beside the window and posts WM_ORGANIZER_SCAN_ENDED to
  // the pages when it is done.
  void StartScanThread();
  bool IsScanThreadStarted() const { return m_scanThread.joinable(); }
  // The scan thread's work, on that thread.
  void RunScan();

  // ---- Drive scans and the first run (organizer_sheet_scan.cpp) ----
  // Asks a Yes/No question (the caption is its title) on the user-interface thread, owned by
  // the main window; true for Yes. Without an asker, the first run asks nothing and only loads.
  using QuestionAsker = std::function<bool(const std::string& question, const std::string& caption)>;
  void SetQuestionAsker(QuestionAsker asker) { m_askQuestion = std::move(asker); }
  // User-interface thread: when MASTER.QSI (MASTERTRACKS.QSI) is missing, asks whether to scan
  // for tracks (track lists) and where; a declined question writes the empty catalogue file.
  // StartScanThread calls it; the scans then only carry out what was decided.
  void DecideFirstRun();
  // 1 when a requested scan changed the pool, else 0. requested 0: loads the pool once (or
  // carries out the first-run decision); 1: walks folder (null: every local hard drive). On the
  // user-interface thread it never waits for the scan lock: while another thread holds it, 0
  // and nothing done; a walk runs on a thread of its own while this thread dispatches messages.
  int ScanForTracks(int requested, const char* folder);
  // 1 when a walk ran, else 0; as ScanForTracks, for "*.qsl" files.
  int ScanForTrackLists(int requested, const char* folder);
  // The "Scan for Tracks" dialog over parent (null: the main window), with caption (empty: the
  // template's) and a folder put at the top of the recent ones (empty: none): true with the
  // chosen start (empty: every local hard drive) when the user chose Scan. User-interface thread.
  bool ChooseScanFolder(const std::string& caption, const std::string& defaultFolder, std::string* chosen,
                        framework::CWnd* parent = nullptr);
  // Looks for the file name of oldPath below oldFolder, then on every local hard drive: 2 found
  // (foundPath holds it), 1 not found, 0 cancelled (foundPath empty for both). A worker thread
  // shows the "Searching..." window through the user-interface thread.
  int SearchMissingTrack(const std::string& oldPath, const char* oldFolder, std::string& foundPath);
  // The Cancel of "Scanning Drives..." and "Searching...": any thread.
  void RequestCancel();
  // True while a scan or search runs beside the user-interface thread, whose messages it
  // dispatches meanwhile: the sheet must outlive it (user-interface thread).
  bool IsWorkingBesideUserInterface() const { return m_besideUserInterface > 0; }
  void SetFoundPath(const std::string& path);
  // True while a load or walk holds the track (list) scan lock: the user-interface thread
  // leaves the pool (lists) to the pages' refill at WM_ORGANIZER_SCAN_ENDED instead of waiting.
  bool IsTrackScanBusy() const { return m_trackScanBusy.load(); }
  bool IsListScanBusy() const { return m_listScanBusy.load(); }
  // The start folders the last walk could not enter (empty when it entered every one).
  std::vector<std::string> GetUnenteredFolders() const;
  // The files the last walk passed over because their names have no form in the code page.
  std::vector<std::string> GetUnrepresentableNames() const;
  // Folders "every local hard drive" means; tests replace them.
  void SetLocalDrives(std::vector<std::string> drives) { m_localDrives = std::move(drives); m_localDrivesSet = true; }
  std::vector<std::string> GetLocalDrives() const;

  // ---- Trees and missing tracks (organizer_sheet_trees.cpp) ----
  // A running flag is the caller's: a fill stops at the next entry once it reads false; null
  // never stops. Item data: a list item holds its organizer::CatalogueList*, a track item its
  // organizer::PoolRecord*, a missing track none. Any thread; dialogs run on the
  // user-interface thread while the calling thread waits for the answer.
  void FillTrackListTree(framework::CTreeCtrl* tree, const std::atomic<bool>* running, int scanFirst, int deleteAll,
                         const char* folder);
  // The list's item, or null when tree is null or the list has an item already.
  framework::HTREEITEM AddTrackListToTree(framework::CTreeCtrl* tree, const organizer::TrackListPtr& list, int remember);
  void AddPoolTracksToTree(framework::CTreeCtrl* tree, framework::HTREEITEM parent, const std::atomic<bool>* running,
                           int waitCursor);
  void AddTrackListTracksToTree(const organizer::TrackListPtr& list, framework::CTreeCtrl* tree, framework::HTREEITEM parent);
  // Null when tree, parent or record is null.
  framework::HTREEITEM InsertTrackTreeItem(framework::CTreeCtrl* tree, framework::HTREEITEM parent, const organizer::PoolRecordPtr& record,
                                           int showAsMissing);
  // The same for an entry that is not in the pool: shown as missing under its path.
  framework::HTREEITEM InsertMissingTreeItem(framework::CTreeCtrl* tree, framework::HTREEITEM parent, const std::string& path);
  // 1 when the entry stays (or was replaced), 0 when it was removed from the list (and its
  // file), or without a dialog. index: the entry's index in list.
  int ResolveMissingTrack(const organizer::TrackListPtr& list, int* index, framework::CTreeCtrl* tree, framework::HTREEITEM parent,
                          organizer::CMissingTrackDlg* dialog);
  void CheckTrackListsAgainstPool();
  // Whether the Missing Track question may be put about path now, taking the turn when it may:
  // a track is asked about once in the organizer's life, never while a track-list import runs
  // (the import asks its own), and never after the user removed it from the pool on purpose.
  bool TakeMissingTrackQuestion(const std::string& path);
  // While a Missing Track question is up, a page's message that would put another (a list
  // added while the user answers about a track of another) is kept and posted again when the
  // question ends, so that its answers may apply: true when it was kept.
  bool PostAfterMissingTrackQuestion(platform::HWND window, framework::UINT message, framework::WPARAM wParam,
                                     framework::LPARAM lParam);
  // The answers a tree fill carries from one list to the next.
  void ResetMissingTrackAnswers();
  int GetRememberedApplyToAll() const;
  int GetRememberedChoice() const;

 protected:
  framework::LRESULT OnCreate(framework::WPARAM, framework::LPARAM createStruct);
  framework::LRESULT OnDestroy(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnClose(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnActivate(framework::WPARAM state, framework::LPARAM);
  framework::LRESULT OnBusyChanged(framework::WPARAM, framework::LPARAM);
  bool PreTranslateKey(framework::UINT virtualKey, bool control, bool shift, bool alt) override;
  int ActivePageIndex() const override { return GetActiveIndex(); }
  // The pages' controls follow the busy count here, on the user-interface thread.
  virtual void ApplyBusyState(bool idle);

 private:
  void PostBusyState();
  // Runs task on the user-interface thread and returns when it has run (at once on that
  // thread). False when it could not be handed over (no window, or the organizer is closing).
  bool RunOnUserInterfaceThread(const std::function<void()>& task);
  bool OnUserInterfaceThread() const { return std::this_thread::get_id() == m_uiThread; }
  // Repaints a tree after a fill; a worker's fill leaves that to the tree's own messages.
  void InvalidateTree(framework::CTreeCtrl* tree) const;
  // A walk with the progress window over the organizer (or the main window), run beside the
  // user-interface thread when called there. The start folders not entered and the names left
  // out are kept and told to the user afterwards; a first-run walk tells only what the first
  // run has not told yet.
  void WalkWithProgress(const std::vector<std::string>& starts, const std::string& mask, const std::string& message,
                        bool firstRun, const std::function<int(const std::string& path)>& callback);
  // The window the organizer's reports and questions go over: the organizer while it shows, else
  // the main window. The user-interface thread.
  framework::CWnd* DialogOwner();
  // One item of a track tree, made where the catalogue and the files are read (any thread) and
  // inserted on the tree's thread.
  struct TreeItem {
    std::string text;
    int state = 0;
    organizer::PoolRecordPtr record;  // the item's data; kept alive until the item is in
  };
  // A track list's item with its tracks' items.
  struct ListTreeItems {
    organizer::TrackListPtr list;
    std::vector<TreeItem> tracks;
  };
  // A list's entries as a fill reads them: each one's path, the pool's record of its track (null
  // when the pool has none) and, once CheckTrackFiles has run, whether that track's file is there.
  struct ReadEntries {
    organizer::TrackListPtr list;
    std::vector<std::string> paths;
    std::vector<organizer::PoolRecordPtr> records;
    std::vector<bool> fileThere;
  };
  ReadEntries ReadTrackEntries(const organizer::TrackListPtr& list) const;
  // Looks at the files of the tracks found in the pool for lists read together: once per path,
  // a folder that holds many of them listed once.
  static void CheckTrackFiles(std::vector<ReadEntries>& lists);
  TreeItem MakeTrackTreeItem(const organizer::PoolRecordPtr& record, int showAsMissing) const;
  TreeItem MakeCheckedTrackTreeItem(const organizer::PoolRecordPtr& record, bool fileThere) const;
  static TreeItem MakeMissingTreeItem(const std::string& path);
  static framework::HTREEITEM InsertTreeItem(framework::CTreeCtrl* tree, framework::HTREEITEM parent, const TreeItem& item);
  // The list's item last at the top, with its tracks; null when the tree has an item for the list.
  // The tree's thread.
  static framework::HTREEITEM InsertListTreeItems(framework::CTreeCtrl* tree, const ListTreeItems& items);
  // ResolveMissingTrack for a fill that carries the organizer's remembered answers (remember):
  // a question asked after another fill's question ended takes that one's answers.
  int ResolveMissingTrack(const organizer::TrackListPtr& list, int* index, framework::CTreeCtrl* tree, framework::HTREEITEM parent,
                          organizer::CMissingTrackDlg* dialog, bool remember);
  // Asks about the entry at index (path) unless the dialog applies its answer to all, then
  // does what the choice says.
  int AskMissingTrackQuestion(const organizer::TrackListPtr& list, int* index, framework::CTreeCtrl* tree, framework::HTREEITEM parent,
                              organizer::CMissingTrackDlg& dialog, const std::string& path);
  // What the dialog's choice does to the entry at index (path), asked or applied to all.
  int ApplyMissingTrackChoice(const organizer::TrackListPtr& list, int* index, framework::CTreeCtrl* tree, framework::HTREEITEM parent,
                              organizer::CMissingTrackDlg& dialog, const std::string& path);
  // The entry was shown missing without its question, which a later fill may put.
  void GiveMissingTrackQuestionBack(const std::string& path);
  // The items for the entries read (each missing one resolved through dialog), while running;
  // null items: only the resolution. The files must have been checked when items are wanted.
  void CollectTrackEntries(const ReadEntries& read, const std::atomic<bool>* running, organizer::CMissingTrackDlg* dialog,
                           bool remember, std::vector<TreeItem>* items);
  // The entries of list under parent (each missing one resolved through dialog), while running.
  void AddTrackEntriesToTree(const organizer::TrackListPtr& list, framework::CTreeCtrl* tree, framework::HTREEITEM parent,
                             const std::atomic<bool>* running, organizer::CMissingTrackDlg* dialog, bool remember);
  // Runs work on a thread of its own while the user-interface thread dispatches messages; on
  // any other thread, directly.
  void RunBesideUserInterface(const std::function<void()>& work);
  int m_besideUserInterface = 0;  // runs of the above under way on the user-interface thread
  std::string GetFoundPath() const;
  std::vector<std::string> StartFolders(const char* folder, const std::string& chosen) const;

  framework::CPalette* m_palette;
  framework::CImageList m_trackImages;
  std::unique_ptr<CNSFlexPropertyPage> m_pages[3];
  std::atomic<int> m_busy{0};
  // The window the busy states go to while it exists: set and cleared by the window's thread
  // (WM_CREATE, WM_DESTROY), read by the page threads, which never read the window's own handle.
  std::atomic<platform::HWND> m_busyWindow{nullptr};
  std::thread m_scanThread;
  // Set at construction: the thread that made the organizer, its user-interface thread, and
  // the window that runs the workers' dialogs there.
  std::thread::id m_uiThread;
  std::unique_ptr<organizer::CUiTaskWindow> m_tasks;

  // Owned by the user-interface thread; read by the scan thread after it starts.
  QuestionAsker m_askQuestion;
  bool m_tracksQuestionAsked = false;  // this run asked about tracks: the lists follow its answer
  bool m_tracksScanChosen = false;
  bool m_listsScanChosen = false;
  bool m_listsQuestionDecided = false;  // MASTERTRACKS.QSI was missing and the first run decided
  std::string m_chosenFolder;          // empty: every local hard drive
  std::vector<std::string> m_localDrives;
  bool m_localDrivesSet = false;

  std::atomic<bool> m_trackScanBusy{false};
  std::atomic<bool> m_listScanBusy{false};
  std::atomic<bool> m_closing{false};
  std::atomic<bool> m_poolChangedByWalk{false};
  mutable platform::CriticalSection m_walkLock;
  std::string m_foundPath GUARDED_BY(m_walkLock);
  std::vector<std::string> m_unentered GUARDED_BY(m_walkLock);
  std::vector<std::string> m_unrepresentable GUARDED_BY(m_walkLock);
  // The start folders and names the first run's walks told the user of: each is told once.
  std::set<std::string> m_foldersToldInFirstRun GUARDED_BY(m_walkLock);
  std::set<std::string> m_namesToldInFirstRun GUARDED_BY(m_walkLock);
  // Case-folded paths of the missing tracks the user was asked about (or answered for with
  // "Apply to all items").
  mutable platform::CriticalSection m_askedLock;
  std::set<std::string> m_missingAsked GUARDED_BY(m_askedLock);
  organizer::QuestionGate m_questions;
  std::atomic<int> m_rememberedApplyToAll{0};
  std::atomic<int> m_rememberedChoice{2};
};
