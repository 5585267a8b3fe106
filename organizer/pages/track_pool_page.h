#pragma once
// CTrackPoolPage: the organizer's first page. It shows the tracks of the current list (the
// whole pool, or through the filter combo one track list) in a report list filled on a load
// thread, plays one or several of them, scans for tracks, deletes track files and removes
// tracks from the pool, and shows the chosen track in the details panel.
//
// Threads: everything on the user-interface thread but the load (organizer_load_thread.h),
// whose rows arrive by WM_ORGANIZER_ROWS_READY.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/gdi_types.h"
#include "framework/menu.h"
#include "media/organizer_song_list.h"
#include "organizer/pages/organizer_load_thread.h"
#include "organizer/pages/organizer_page.h"
#include "organizer/window/image_button.h"
#include "organizer/window/track_list_ctrl.h"
#include "organizer/window/track_view_rows.h"

namespace organizer {

// The profile prefix of the page's column widths and order.
inline constexpr char kTrackPoolColumnPrefix[] = "TrackPool";
inline constexpr std::array<int, kTrackColumnCount> kTrackPoolColumnWidths = {22, 120, 100, 100, 100, 40, 120};

// The commands of the row menu.
enum TrackPoolCommand : framework::UINT {
  kCommandDeleteTrack = 32973,
  kCommandTrackProperties = 32974,
  kCommandPlayTrack = 32975,
  kCommandRemoveTrack = 32976,
};

class CTrackPoolPage : public COrganizerPage {
 public:
  explicit CTrackPoolPage(COrganizerSheet* organizer);
  ~CTrackPoolPage() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  bool OnInitDialog() override;
  // Keeps the columns' widths and order, stops the load, then destroys the page.
  bool DestroyWindow() override;
  // Loads list (null: the current list) into the view; force refills an unchanged list.
  void StartLoad(TrackListPtr list, bool force);
  void StopThread() override;
  void EnableScanButtons(bool enable) override;
  // Enter in the list plays, Ctrl+A in the list selects every row, the space bar plays or pauses
  // the player whichever control has the focus.
  bool TranslatePageKey(unsigned virtualKey, bool control, bool shift, bool alt) override;

  // The commands.
  void OnPlay();
  // Asks where with the "Scan for Tracks" dialog, then ScanAndReload there.
  void OnScan();
  // Scans folder (empty: the local hard drives) for tracks, then loads the whole pool into the
  // view; the track lists are checked against the pool meanwhile. False when the scan changed
  // nothing.
  bool ScanAndReload(const std::string& folder);
  void DeleteSelectedTracks();
  void RemoveSelectedTracks();
  void ShowProperties();
  void OnFilterChange();
  // The row menu with its items enabled for the page's state (what a right click shows).
  framework::CMenu& RowMenu();

  CTrackListCtrl& ListView() { return m_list; }
  bool IsIdle() const { return m_bIdle != 0; }
  bool IsLoading() const { return m_load.running.load() != 0; }
  const media::COrganizerSongList* SelectionList() const { return m_selectionList.get(); }

 protected:
  bool OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) override;
  void OnListContextMenu(framework::NMHDR* header, framework::LRESULT* result);
  void OnListKeyDown(framework::NMHDR* header, framework::LRESULT* result);
  // Keys in the list: Enter plays (with Alt: Properties), Delete deletes, Ctrl+A selects all.
  void HandleListKey(unsigned key, bool control, bool alt);
  framework::LRESULT OnItemChanged(framework::WPARAM, framework::LPARAM record);
  framework::LRESULT OnItemDblClk(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnTrackAdded(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnTrackRemoved(framework::WPARAM, framework::LPARAM record);
  framework::LRESULT OnTrackUpdated(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnListAdded(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnListRemoved(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnListChanged(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnShowList(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnShowPool(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnScanEnded(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnDropTrack(framework::WPARAM wParam, framework::LPARAM path);
  framework::LRESULT OnDestroy(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnClose(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnSize(framework::WPARAM type, framework::LPARAM size);

 private:
  // The records of the selected rows, in row order.
  std::vector<const PoolRecord*> SelectedRecords() const;
  // The filter combo item whose data is serial; -1.
  int FindComboItem(uint64_t serial) const;
  void SelectAllRows();
  // What a completed load does once its rows are all in the view: sort, select, announce.
  void FinishLoad() override;
  // Selects row 0 and shows it when the list has rows and no current row.
  void SelectFirstRowIfNone();

  CImageButton m_scan;
  CImageButton m_delete;
  CImageButton m_play;
  CTrackListCtrl m_list;
  TrackViewRows m_rows;
  OrganizerLoadContext m_load{false};
  framework::CMenu m_menu;
  framework::CRect m_listClient;
  std::unique_ptr<media::COrganizerSongList> m_selectionList;
  int m_bAnnounce = 0;
  int m_bIdle = 1;
  int m_bSelectAll = 0;
  // A Scan's walk runs: the tracks it adds wait for the load after it.
  bool m_scanning = false;
  TrackColumnNames m_columnNames;
};

}  // namespace organizer
