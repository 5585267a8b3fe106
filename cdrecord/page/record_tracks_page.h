#pragma once
// CRecordTracksPage: the Music Organizer's third page. On the left a track tree ("All Tracks"
// with every pool track, then every track list with its tracks), on the right the device tree
// of the disc tree model: one item per recorder with its disc's tracks and the tracks queued
// for it. Tracks and whole track lists are dragged from the left onto a disc or one of its
// queued tracks; Record writes the queue, Scan looks at the drive again, Finalize closes the
// disc and Options opens the CD Recording preferences for the drive.
//
// Threads: the page and its controls belong to the user-interface thread. The device-list
// thread makes the recorder and hands it over by WM_RECORD_DEVICES_MADE; the track-tree thread
// fills the track tree through the organizer and ends with WM_RECORD_TREE_FILLED
// (record_tracks_threads.h). The commands stay disabled until the device list is in.
#include <functional>
#include <memory>
#include <string>

#include "cdrecord/disc_tree.h"
#include "cdrecord/page/record_tracks_threads.h"
#include "framework/color_label.h"
#include "framework/gdi_objects.h"
#include "framework/menu.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/pages/organizer_page.h"
#include "organizer/window/image_button.h"
#include "organizer/window/track_tree_ctrl.h"

namespace cdrecord {

class CRecordTracksPage : public organizer::COrganizerPage {
 public:
  // The four popup menus.
  enum PopupMenu { kDeviceMenu, kQueuedTrackMenu, kTrackMenu, kTrackListMenu, kMenuCount };

  explicit CRecordTracksPage(COrganizerSheet* organizer);
  ~CRecordTracksPage() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  bool OnInitDialog() override;
  bool DestroyWindow() override;
  // The organizer window calls this before it goes.
  void StopThread() override { StopThreads(); }
  void StopThreads();
  // The organizer's idle state (kept; the page's commands follow the drives, not the count).
  void EnableScanButtons(bool idle) override { m_bIdle = idle ? 1 : 0; }
  bool TranslatePageKey(unsigned virtualKey, bool control, bool shift, bool alt) override;

  // The commands.
  void OnRecord();
  void OnScan();
  void OnFinalize();
  void OnRemove();
  void OnOptions();
  void OnPlay();
  void OnRename();
  // Removes the selected track from its list, or deletes the selected list with its file.
  void OnDeleteTrackOrList();
  // Tracks menu at the cursor with this page as its command target; nothing without a menu.
  void ShowMenuAtCursor(framework::CMenu* menu);
  void OnTrackProperties();
  void OnListProperties();
  void UpdateButtons();
  // (Re)fills the track tree on its thread, clearing it first.
  void StartTrackTreeThread();

  // ---- Drags, in page client coordinates ----
  // A drag of a track-tree item (one that carries data) or of a queued track of the device
  // tree began; false when the item cannot be dragged.
  bool BeginTrackTreeDrag(framework::HTREEITEM item, framework::CPoint dragPoint);
  bool BeginDeviceTreeDrag(framework::HTREEITEM item, framework::CPoint dragPoint);
  // The mouse moved during a drag: the device-tree item under it becomes the drop target.
  void DragOver(framework::CPoint point);
  // The button went up: a track or list dropped on the disc, or a queued track moved (copied
  // with copy) inside the device tree.
  void Drop(framework::CPoint point, bool copy);
  bool IsTreeDragging() const { return m_dragFrom != DragFrom::kNone; }
  // The menu a right click on item of that tree shows, with its items enabled for the item;
  // null for none ("All Tracks").
  framework::CMenu* MenuForTrackTreeItem(framework::HTREEITEM item);
  framework::CMenu* MenuForDeviceTreeItem(framework::HTREEITEM item);

  organizer::CTrackTreeCtrl& TrackTree() { return m_trackTree; }
  organizer::CTrackTreeCtrl& DeviceTree() { return m_deviceTree; }
  CDiscTree* Discs() const { return m_discs.get(); }
  // The "All Tracks" item: the first top-level item that carries no list.
  framework::HTREEITEM AllTracksItem() const;
  bool IsDeviceListReady() const { return m_devicesReady; }
  bool IsTrackTreeFilling() const { return m_treeThread.IsRunning(); }
  std::string StatusText() const;

 protected:
  framework::LRESULT OnDevicesMade(framework::WPARAM generation, framework::LPARAM);
  framework::LRESULT OnTreeFilled(framework::WPARAM generation, framework::LPARAM);
  framework::LRESULT OnMouseMove(framework::WPARAM keys, framework::LPARAM point);
  framework::LRESULT OnLButtonUp(framework::WPARAM keys, framework::LPARAM point);
  framework::LRESULT OnCaptureChanged(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnSize(framework::WPARAM type, framework::LPARAM size);
  framework::LRESULT OnDestroy(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnTrackAdded(framework::WPARAM added, framework::LPARAM serial);
  framework::LRESULT OnListAdded(framework::WPARAM added, framework::LPARAM serial);
  framework::LRESULT OnListRemoved(framework::WPARAM removed, framework::LPARAM serial);
  framework::LRESULT OnListChanged(framework::WPARAM activePage, framework::LPARAM serial);
  framework::LRESULT OnShowListOrPool(framework::WPARAM show, framework::LPARAM serial);
  framework::LRESULT OnTrackRemoved(framework::WPARAM, framework::LPARAM record);

  void OnDeviceDblClk(framework::NMHDR*, framework::LRESULT* result);
  void OnTrackDblClk(framework::NMHDR*, framework::LRESULT* result);
  void OnTrackSelChanged(framework::NMHDR* header, framework::LRESULT* result);
  void OnDeviceClick(framework::NMHDR*, framework::LRESULT* result);
  void OnDeviceSelChanged(framework::NMHDR* header, framework::LRESULT* result);
  void OnDeviceRClick(framework::NMHDR*, framework::LRESULT* result);
  void OnTrackRClick(framework::NMHDR*, framework::LRESULT* result);
  void OnTrackBeginDrag(framework::NMHDR* header, framework::LRESULT* result);
  void OnDeviceBeginDrag(framework::NMHDR* header, framework::LRESULT* result);
  void OnTrackEndLabelEdit(framework::NMHDR* header, framework::LRESULT* result);
  void OnTrackKeyDown(framework::NMHDR* header, framework::LRESULT* result);
  void OnDeviceKeyDown(framework::NMHDR* header, framework::LRESULT* result);
  // A key of the tree's: from its own notification, or Enter taken at the window (with Alt).
  void HandleTrackTreeKey(unsigned key, bool alt);
  void HandleDeviceTreeKey(unsigned key);

 private:
  enum class DragFrom { kNone, kTrackTree, kDeviceTree };

  // A value of the page (and its status): the window's text colour in the dialog's font, bold.
  static framework::CColorLabel ValueLabel();
  // The model's value labels.
  void SetUpDiscTree();
  // The track tree's fill: the steps the thread runs while running holds.
  void LoadTrackTree(const std::atomic<bool>& running, bool clearFirst);
  void SetStatus(const std::string& text);
  // The device tree's rectangle in page client coordinates.
  void TakeDropArea();
  void DisableButtons();
  void EnableButton(int id, bool enable);
  // The text of the item's device item (the item itself at top level).
  std::string DeviceTextOf(framework::HTREEITEM item) const;
  // The item of a tree under the mouse, the point in page client coordinates.
  framework::HTREEITEM ItemAt(organizer::CTrackTreeCtrl& tree, framework::CPoint pagePoint) const;
  framework::HTREEITEM ItemUnderCursor(organizer::CTrackTreeCtrl& tree) const;
  bool InDropArea(framework::CPoint point) const;
  void EndDrag();
  bool StartTreeDrag(organizer::CTrackTreeCtrl& tree, framework::HTREEITEM item, framework::CPoint pagePoint);
  // The catalogue's list a top-level track-tree item shows; null for none.
  organizer::TrackListPtr ListOfItem(framework::HTREEITEM item) const;
  // "All Tracks" or one of its tracks: the pool, which the tree's deletes leave alone.
  bool BelongsToAllTracks(framework::HTREEITEM item) const;
  void PlaySelectedDeviceChild();
  organizer::PoolRecordPtr RecordOfItem(const organizer::CTrackTreeCtrl& tree, framework::HTREEITEM item) const;
  framework::HTREEITEM FindListItem(uint64_t serial) const;

  organizer::CTrackTreeCtrl m_trackTree;
  organizer::CTrackTreeCtrl m_deviceTree;
  organizer::CImageButton m_record;
  organizer::CImageButton m_scan;
  organizer::CImageButton m_finalize;
  organizer::CImageButton m_remove;
  framework::CColorLabel m_values[CDiscTree::kLabelCount]{ValueLabel(), ValueLabel(), ValueLabel(), ValueLabel()};
  framework::CColorLabel m_status{ValueLabel()};
  framework::CMenu m_menus[kMenuCount];
  std::unique_ptr<CDiscTree> m_discs;
  // The device tree's rectangle in page client coordinates: where drops land.
  framework::CRect m_dropArea;
  framework::HTREEITEM m_hDropTarget = nullptr;
  framework::HTREEITEM m_hDraggedTrack = nullptr;
  DragFrom m_dragFrom = DragFrom::kNone;
  CDeviceListThread m_deviceThread;
  CTrackTreeThread m_treeThread;
  bool m_devicesReady = false;
  // While StopThreads waits (and dispatches), the threads' reports are not acted on.
  bool m_stopping = false;
  bool m_demoMode = false;
  int m_bIdle = 1;
};

}  // namespace cdrecord
