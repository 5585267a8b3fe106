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
#include <memory>
#include <string>
#include <thread>

#include "framework/gdi_types.h"
#include "framework/image_list.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/organizer_messages.h"
#include "organizer/window/flex_property_sheet.h"
#include "organizer/window/flex_property_page.h"

namespace framework {
class CPalette;
}

// BeginBusy and EndBusy to the window's own thread: the pages' states follow the busy count.
inline constexpr framework::UINT WM_ORGANIZER_BUSY_CHANGED = platform::WM_APP + 0x2A;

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

  // The first-run scan thread: loads the track pool and the track lists beside the window.
  void StartScanThread();
  bool IsScanThreadStarted() const { return m_scanThread.joinable(); }
  // The scan thread's work, on that thread.
  void RunScan();

 protected:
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

  framework::CPalette* m_palette;
  framework::CImageList m_trackImages;
  std::unique_ptr<CNSFlexPropertyPage> m_pages[3];
  std::atomic<int> m_busy{0};
  std::thread m_scanThread;
};
