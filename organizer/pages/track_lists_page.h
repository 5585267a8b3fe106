#pragma once
// CTrackListsPage: the organizer's second page. On the left the tracks of the organizer's
// current list (filled on a load thread), on the right a tree of every track list with its
// tracks (filled on the tree thread), and under the tree the chosen list's name, number of
// tracks and total time. The user plays lists and tracks, makes, renames and deletes lists,
// scans for list files, and builds lists by dragging rows onto the tree or tracks within it;
// every change of a list's tracks is saved to its file at once.
//
// Threads: everything on the user-interface thread but the two fills. The load queues rows
// (organizer_load_thread.h); the tree thread fills the tree through the control's messages,
// which the control's thread carries out. A stop of the tree thread dispatches the window's
// messages while it waits, so that a fill waiting for its tree finishes its item and ends.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/color_label.h"
#include "framework/menu.h"
#include "organizer/pages/organizer_load_thread.h"
#include "organizer/pages/organizer_page.h"
#include "organizer/window/image_button.h"
#include "organizer/window/track_list_ctrl.h"
#include "organizer/window/track_tree_ctrl.h"
#include "organizer/window/track_view_rows.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace organizer {

// The profile prefix of the page's column widths and order.
inline constexpr char kTrackListsColumnPrefix[] = "TrackList";
inline constexpr std::array<int, kTrackColumnCount> kTrackListsColumnWidths = {22, 100, 75, 75, 100, 40, 120};
// A double press this close to the tree's left edge (its buttons and lines) plays nothing.
inline constexpr int kTreePlayMargin = 19;

// The commands of the page's menus.
enum TrackListsCommand : framework::UINT {
  kListsCommandNew = 32974,
  kListsCommandRemove = 32975,  // Remove Track, Delete Track List
  kListsCommandRename = 32976,
  kListsCommandTreeTrackProperties = 32979,
  kListsCommandRowProperties = 32980,
  kListsCommandPlayTreeItem = 32981,  // Play Track, Play Track List
  kListsCommandPlayRow = 32982,
  kListsCommandListProperties = 32983,
};

class CTrackListsPage : public COrganizerPage {
 public:
  explicit CTrackListsPage(COrganizerSheet* organizer);
  ~CTrackListsPage() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  bool OnInitDialog() override;
  // Keeps the columns' widths and order, stops both fills, then destroys the page.
  bool DestroyWindow() override;
  // Fills the tree and the list view anew, each fill on its thread; fills still running end first.
  void StartThreads();
  void StopThread() override;
  // New and Scan follow the organizer's busy count.
  void EnableScanButtons(bool enable) override;
  // Enter and Escape go to the tree or list that has the focus, Ctrl+A to the list, and the
  // space bar to the player.
  bool TranslatePageKey(unsigned virtualKey, bool control, bool shift, bool alt) override;

  // The tree thread: FillTree, then the done event.
  static void TreeThreadProc(CTrackListsPage* page);
  // The tree filled while running holds, New and Scan greyed meanwhile; then the first list is
  // chosen and shown (by the window's thread).
  void FillTree(const std::atomic<bool>* running);
  // The chosen item's details (a track) or the Delete button's text, and its list's totals.
  // Orders the tree's lists as the catalogue orders them (by name, then by file).
  void SortTreeLikeTheCatalogue();
  void ShowTreeSelection(framework::HTREEITEM item);
  // The list's name, track count and total time under the tree; null empties them.
  void ShowListTotals(framework::HTREEITEM listItem);

  // The buttons and commands.
  void OnNew();
  void OnDelete();
  void OnScan();
  // Plays the current row, or a list of the selected rows when there are several.
  void OnPlayRow();

  CTrackListCtrl& ListView() { return m_list; }
  CTrackTreeCtrl& Tree() { return m_tree; }
  bool IsLoading() const { return m_load.running.load() != 0; }
  bool IsTreeFilling() const { return m_treeThread.IsRunning(); }
  // The menu a right press chose last (null before any).
  const framework::CMenu* LastContextMenu() const { return m_lastMenu; }
  const media::COrganizerSongList* SelectionList() const { return m_selectionList.get(); }

 protected:
  bool OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) override;

  // The tree's notifications.
  void OnTreeDblClk(framework::NMHDR* header, framework::LRESULT* result);
  void OnTreeRightClick(framework::NMHDR* header, framework::LRESULT* result);
  void OnTreeClick(framework::NMHDR* header, framework::LRESULT* result);
  void OnTreeSelChanged(framework::NMHDR* header, framework::LRESULT* result);
  void OnTreeKeyDown(framework::NMHDR* header, framework::LRESULT* result);
  void OnTreeBeginDrag(framework::NMHDR* header, framework::LRESULT* result);
  void OnTreeEndLabelEdit(framework::NMHDR* header, framework::LRESULT* result);
  // The list view's.
  void OnListBeginDrag(framework::NMHDR* header, framework::LRESULT* result);
  void OnListRightClick(framework::NMHDR* header, framework::LRESULT* result);
  void OnListKeyDown(framework::NMHDR* header, framework::LRESULT* result);

  framework::LRESULT OnMouseMove(framework::WPARAM keys, framework::LPARAM point);
  framework::LRESULT OnLButtonUp(framework::WPARAM keys, framework::LPARAM point);
  framework::LRESULT OnCaptureChanged(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnDestroy(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnSize(framework::WPARAM type, framework::LPARAM size);

  framework::LRESULT OnTreeFilled(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnItemChanged(framework::WPARAM, framework::LPARAM record);
  framework::LRESULT OnItemDblClk(framework::WPARAM, framework::LPARAM record);
  framework::LRESULT OnTrackAdded(framework::WPARAM added, framework::LPARAM serial);
  framework::LRESULT OnTrackUpdated(framework::WPARAM, framework::LPARAM serial);
  framework::LRESULT OnTrackRemoved(framework::WPARAM, framework::LPARAM record);
  framework::LRESULT OnListAdded(framework::WPARAM added, framework::LPARAM serial);
  framework::LRESULT OnListChanged(framework::WPARAM activePage, framework::LPARAM serial);
  framework::LRESULT OnListRemoved(framework::WPARAM removed, framework::LPARAM serial);
  framework::LRESULT OnShowList(framework::WPARAM show, framework::LPARAM serial);
  framework::LRESULT OnDropTrack(framework::WPARAM wParam, framework::LPARAM path);
  framework::LRESULT OnDropList(framework::WPARAM, framework::LPARAM path);

 private:
  // Keys of the tree and of the list view, from their notifications or from the page's keys.
  void HandleTreeKey(unsigned key, bool alt);
  void HandleListKey(unsigned key, bool control, bool alt);
  // Song Properties of a tree track, or Track List Properties of a list.
  void ShowTreeItemProperties();
  // The tree item of a track list, by its list; null when the tree has none.
  framework::HTREEITEM FindListItem(const CatalogueList* list) const;
  // The list a list item stands for, as the organizer holds it; null for none.
  TrackListPtr ListOfItem(framework::HTREEITEM listItem) const;
  // Saves the list of listItem from its children and shows its totals. When it could not be
  // saved (the user was told), the item shows the list as it stands again: false.
  bool SaveListOfItem(framework::HTREEITEM listItem);
  // The children of listItem anew from its list as the organizer holds it, and its totals.
  void ShowListAsItStands(framework::HTREEITEM listItem);
  // The drops that end a drag over the tree.
  void DropRows();
  void DropTreeItem(bool copy);
  // Ends a drag without dropping.
  void ResetDrag();
  // Starts a load of the view: list (null: the current list), force refills an unchanged list.
  void StartLoad(TrackListPtr list, bool force);
  // Asks the tree fill to stop and waits for it a bounded time, serving this thread meanwhile.
  void StopTreeThread();
  // Stops the tree fill and waits for its end, however long, serving this thread meanwhile:
  // before the tree is filled again.
  void FinishTreeThread();
  void FinishLoad() override;
  void ShowCurrentListName();
  void TakeTreeRect();

  CImageButton m_scan;
  CImageButton m_new;
  CImageButton m_delete;
  // Under the tree, in bold: the chosen list's name, its number of tracks and its total time.
  framework::CColorLabel m_listName;
  framework::CColorLabel m_trackCount;
  framework::CColorLabel m_totalTime;
  CTrackTreeCtrl m_tree;
  CTrackListCtrl m_list;
  TrackViewRows m_rows;
  OrganizerLoadContext m_load{true};

  std::atomic<bool> m_treeRunning{false};
  platform::Event m_treeDone{true, true};
  platform::Thread m_treeThread;
  // Set by the window's thread when the page's window is made, read by the tree thread: a fill
  // that a stop left running may still read them when the window is made again.
  std::atomic<uint64_t> m_windowThread{0};  // the thread that made the page's window
  std::atomic<platform::HWND> m_treeWindow{nullptr};  // null once the window goes; the tree thread posts there

  int m_nDraggedRow = -1;
  std::vector<int> m_draggedRows;
  framework::CRect m_treeRect;
  framework::CMenu m_treeTrackMenu;
  framework::CMenu m_treeListMenu;
  framework::CMenu m_emptyTreeMenu;
  framework::CMenu m_rowMenu;
  const framework::CMenu* m_lastMenu = nullptr;
  int m_bSelectAll = 0;
  std::unique_ptr<media::COrganizerSongList> m_selectionList;
  TrackColumnNames m_columnNames;
};

}  // namespace organizer
