#pragma once
// COrganizerPage: what the Music Organizer's pages show and do alike. The details panel under
// the track views (title with playing time, artist, album, path and the album art or "Album Art
// Not Available"), the track list views' columns with their widths and order kept in the
// profile, the filter combo of track lists, building a track list from rows, finding a row by
// its track's path, Song Properties, a track file dropped onto the page, and removing tracks
// from the pool. Every operation runs on the user-interface thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/static_ctrl.h"
#include "framework/combo_box.h"
#include "framework/gdi_objects.h"
#include "framework/image_list.h"
#include "framework/label_wnd.h"
#include "framework/list_tree_messages.h"
#include "media/organizer_song_list.h"
#include "organizer/pool_record.h"
#include "organizer/track_columns.h"
#include "organizer/window/flex_property_page.h"
#include "organizer/window/organizer_page_hooks.h"
#include "organizer/window/track_view_rows.h"

class COrganizerSheet;

namespace organizer {

class CatalogueList;
class CTrackListCtrl;
struct OrganizerLoadContext;
class CTrackTreeCtrl;

// Album art above this size is not read for the panel.
inline constexpr size_t kLargestPanelArt = 8u << 20;

// The column names the widths are kept under, after the page's prefix: "Icon", then the
// captions of the other columns.
using TrackColumnNames = std::array<std::string, kTrackColumnCount>;
TrackColumnNames LoadTrackColumnNames();

class COrganizerPage : public CNSFlexPropertyPage, public COrganizerPageHooks {
 public:
  // The controls of the details panel on a page's template.
  struct PanelIds {
    int title, artist, album, path, noArt, artFrame, filter;
  };

  COrganizerPage(framework::UINT templateId, COrganizerSheet* organizer, const PanelIds& ids);
  ~COrganizerPage() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  void StopThread() override {}
  void EnableScanButtons(bool) override {}
  bool TranslatePageKey(unsigned, bool, bool, bool) override { return false; }

  // Fills the panel for record; null (a row without a track) says the track is invalid or missing.
  void ShowTrackDetails(const PoolRecord* record);
  // Empties the panel: no row is selected any more.
  void ClearTrackDetails();
  // Empties the panel when it shows record (a record about to go); compared, never read.
  void ClearTrackDetailsOf(const PoolRecord* record);
  // Empties the filter combo and adds "All tracks" (item data 0).
  void ResetFilterCombo();
  // Refills the combo with "All tracks" and every track list; selects item 0 with selectFirst,
  // else the item selected before.
  void RefillFilterCombo(bool selectFirst);
  void ShowSongProperties(const PoolRecord* record);
  // A new track list named " " of the records in order: local ones by their path (a file that
  // cannot be read leaves no entry), others whole; each duration joins the total time.
  static std::unique_ptr<media::COrganizerSongList> BuildTrackList(const std::vector<const PoolRecord*>& records);
  // Appends record's track to list as BuildTrackList does, its duration joining the total.
  static void AppendRecordTrack(media::COrganizerSongList& list, const PoolRecord& record);
  // Selects, focuses and shows the last row whose track's path is path (ignoring case), every
  // other row deselected. False when no row has it.
  bool SelectTrackByPath(CTrackListCtrl& view, const std::string& path);
  // Plays the tree's selected item: a track's record, or a track list's file. False when no item
  // is selected or it holds nothing to play (a missing track).
  bool PlaySelectedTreeItem(CTrackTreeCtrl& tree);

  // ---- Drags started on the page ----
  // A drag of the item of a TVN_BEGINDRAG: the item becomes the tree's drag source and the drop
  // target is cleared; a track list (top-level item) is refused unless allowTopLevel. True when
  // the drag began: the item's image follows the mouse and the page holds the capture.
  bool BeginDragTreeItem(const framework::NMTREEVIEW* notice, CTrackTreeCtrl& tree, bool allowTopLevel);
  // The same for the row of an LVN_BEGINDRAG, imaged without its selection colours.
  bool BeginDragListItem(const framework::NMLISTVIEW* notice, CTrackListCtrl& view);
  // The drag image follows point (page client coordinates).
  void MoveDragImage(framework::CPoint point);
  // Ends a drag begun here: the image goes, the capture is released. The page's
  // WM_CAPTURECHANGED that follows finds no drag under way.
  void EndDragImage();
  bool IsDragging() const { return m_dragImage != nullptr; }

  // Asks, for each selected row, whether its track leaves the pool ("TrkPoolRemove"), and
  // removes it: every row of the record when a track list is current, else that row.
  void RemoveFromPool(CTrackListCtrl& view);

  // ---- Track-list commands (organizer_page_lists.cpp) ----
  // A list is a track list of the organizer (a list item's data in a track tree); one the
  // organizer no longer holds is left alone (result 0). A list's file and the organizer's list
  // change together, only once the file is written; a write that fails is told to the user.
  //
  // Saves list under its name, asking first for another one while the name is reserved
  // ("Untitled 1", "New Untitled") and, when the name changed, whether another file of that name
  // is written over. newName: the name the list was saved under when it is not the one it had,
  // else empty. 1 saved (or nothing to save: no list, or remote tracks, which are told), 0
  // cancelled or not written.
  int SaveTrackList(CatalogueList* list, std::string& newName, bool nameChanged);
  // Saves list with the tracks under its item in tree, in tree order (a track shown as missing
  // is kept by its path), under newName when given (at most 39 characters) or its own name.
  // outNewName and the result as SaveTrackList's (0 also when the list is not the organizer's).
  int SaveTrackListFromTree(CatalogueList* list, CTrackTreeCtrl* tree, framework::HTREEITEM listItem, const std::string* newName,
                            std::string& outNewName);
  // SaveTrackListFromTree under the list's own name; when the user gave the list another name
  // while it was saved, the list item shows it. False when it was not saved.
  bool UpdateTrackListFromTree(CTrackTreeCtrl* tree, CatalogueList* list, framework::HTREEITEM listItem);
  // Gives list the name newName (1 to 39 characters; other lengths are refused and told). When
  // a file of the new name exists, the user chooses to write over it (the list that had it is
  // dropped once the renamed list is stored) or enters another name, so the list's name
  // afterwards may differ from newName.
  // 1 renamed or nothing to do, 0 refused, cancelled or not written.
  int RenameTrackList(CatalogueList* list, const std::string& newName);
  // Asks for a name and creates an empty track list of it (made a valid file name); the pages
  // are told of the new list.
  void NewTrackList();
  // Deletes the track list selected in tree (after the "TrkListDelAsk" question) with its file,
  // or removes the selected track from its list and saves the list. A list that cannot leave
  // MASTERTRACKS.QSI stays with its file and item, and the user is told. The list item of the
  // item selected afterwards, or null.
  framework::HTREEITEM DeleteTrackList(CTrackTreeCtrl* tree);

  // ---- Columns ----
  // The saved width of a column; 0 when none was saved.
  static int GetColumnWidth(const std::string& prefix, const std::string& columnName);
  static void SaveColumnWidths(const CTrackListCtrl& view, const std::string& prefix, const TrackColumnNames& names);
  static void SaveColumnOrder(const CTrackListCtrl& view, const std::string& valueName);
  // Applies the saved order when it is a permutation of the view's columns; any other text is
  // left alone.
  static void LoadColumnOrder(CTrackListCtrl& view, const std::string& valueName);
  // The seven track columns with their saved widths (else defaults) and order, full-row
  // selection and header drags, the state icons, sorted by title ascending.
  void SetUpTrackColumns(CTrackListCtrl& view, const std::string& prefix, const TrackColumnNames& names,
                         const std::array<int, kTrackColumnCount>& defaultWidths);

  const framework::CRect& PictureRect() const { return m_pictureRect; }
  bool HasPicture() const { return m_picture != nullptr; }
  const std::string& PathToSelect() const { return m_pathToSelect; }

 protected:
  bool OnInitDialog() override;
  framework::LRESULT OnPaint(framework::WPARAM, framework::LPARAM);
  // Each page's WM_SIZE handler calls this first.
  void OnPageSize(framework::WPARAM type, framework::LPARAM size);

  // ---- What the pages' track list views do alike ----
  // Play of a view: one or no selected row plays the current row's track; several play as a
  // track list of them, which played keeps while the player may read it. Nothing without a
  // current row.
  void PlayViewRows(CTrackListCtrl& view, std::unique_ptr<media::COrganizerSongList>& played);
  // Ctrl+A: every row selected, the current row staying current and shown. selectAll is set
  // meanwhile, so that the row changes it causes show nothing.
  void SelectAllViewRows(CTrackListCtrl& view, int& selectAll);
  // The space bar plays or pauses the player, whichever control has the focus: the key goes to
  // the player's view. False when there is none.
  static bool SendKeyToPlayer(unsigned virtualKey);
  // A track joined the pool (serial): it is selected after the next load; while the pool shows
  // and no load runs it is listed, selected and shown now.
  void ShowAddedTrack(CTrackListCtrl& view, TrackViewRows& rows, const int* columnIds, int columnCount, bool loading,
                      uint64_t serial);
  // The page's list view load (its queued rows and its load thread): the base takes the rows in
  // batches (WM_ORGANIZER_ROWS_READY, then a timer, so that the window's other events have their
  // turn between batches) and the load's end (WM_ORGANIZER_LOAD_DONE), which waits for the last
  // batch before FinishLoad. Set in the page's constructor; a page without a list view sets none.
  void SetViewLoad(TrackViewRows* rows, const OrganizerLoadContext* load);
  // What a completed load does once its rows are all in the view (sort, select, announce).
  virtual void FinishLoad() {}
  // The reserved track-list names; true for name in any letter case.
  bool IsReservedListName(const std::string& name) const;
  // Asks for a track-list name with name proposed, until the user gives one that is not
  // reserved (when refuseReserved) or cancels (false).
  bool AskTrackListName(std::string& name, bool refuseReserved);
  // Settles the name list is stored under when it takes name: while another file has that
  // name the user writes over it (overwrite set: the organizer replaces the list holding it once
  // the list is stored there) or enters another name. False when the user cancelled.
  bool ChooseTrackListName(const std::shared_ptr<CatalogueList>& list, std::string& name, bool refuseReserved, bool& overwrite);
  // Writes tracks to list under name after the questions of SaveTrackList.
  int StoreTrackList(const std::shared_ptr<CatalogueList>& list, const media::CSongList& tracks, std::string name, bool nameChanged,
                     std::string& newName);
  // Deletes the row, and every other row of its track when a track list is current (a list may
  // hold a track twice); the pool shows a track once.
  void DeleteRowsOfTrack(CTrackListCtrl& view, int row);
  // Walks the selected rows of view, handing each row's track, and the row it was found at, to
  // removeRow, held for as long as removeRow asks its questions. After each track the walk goes
  // on from that row, and once more from the first selected row at the end, since rows may have
  // moved under a question; a track removeRow kept (false) is passed over from then on. True
  // when anything was removed.
  bool WalkSelectedRows(CTrackListCtrl& view, const std::function<bool(const PoolRecordPtr& shown, int row)>& removeRow);
  // WM_ORGANIZER_DROP_TRACK: the file joins the pool and is selected after the next load; a
  // current track list gives way to the pool so that the track is listed.
  framework::LRESULT OnDropTrackFile(framework::WPARAM, framework::LPARAM path);

  int m_bInitialised = 0;
  COrganizerSheet* m_pOrganizer;
  // The panel's texts, through the labels' window texts.
  void SetPanelText(int id, const std::string& text);
  framework::CComboBox m_filterCombo;
  std::string m_missingTitle;
  // The record the panel shows, for comparison only (null: none, or a row without one).
  const PoolRecord* m_shownRecord = nullptr;
  std::string m_pathToSelect;

 private:
  // The art frame's rectangle in client coordinates; empty without the frame.
  framework::CRect ArtFrameRect() const;
  void ShowNoArt(bool show);
  void DrawPicture(framework::CDC* dc) const;
  void DropPicture();

  framework::LRESULT OnRowsReady(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnRowsTimer(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnLoadDone(framework::WPARAM generation, framework::LPARAM);
  // Takes a batch of the load's rows and schedules the next; ends the load after its last row.
  void TakeRows();

  PanelIds m_ids;
  TrackViewRows* m_viewRows = nullptr;
  const OrganizerLoadContext* m_viewLoad = nullptr;
  // The load has ended and waits for its last rows to reach the view.
  bool m_loadEndWaiting = false;
  // The panel's lines, put in the place of the template's statics: the title bold, the artist
  // italic, each shortened with "..." where it does not fit; the path keeps its file name.
  framework::CLabelWnd m_titleLabel;
  framework::CLabelWnd m_artistLabel;
  framework::CLabelWnd m_pathLabel;
  framework::CLabelWnd m_albumLabel;
  // Starts the drag of image: its hot spot at half its height in both directions; it enters the
  // page at dragPoint of source's client area.
  bool StartDragImage(std::unique_ptr<framework::CImageList> image, framework::CWnd& source, framework::CPoint dragPoint);

  std::unique_ptr<framework::CImageList> m_dragImage;
  std::unique_ptr<framework::CBitmap> m_picture;
  framework::CSize m_pictureSize;
  bool m_pictureTransparent = false;
  framework::COLORREF m_pictureKey = 0;
  framework::CRect m_pictureRect;
};

}  // namespace organizer
