#pragma once
// COrganizerPage: what the Music Organizer's pages show and do alike. The details panel under
// the track views (title with playing time, artist, album, path and the album art or "Album Art
// Not Available"), the track list views' columns with their widths and order kept in the
// profile, the filter combo of track lists, building a track list from rows, finding a row by
// its track's path, Song Properties, a track file dropped onto the page, and removing tracks
// from the pool. Every operation runs on the user-interface thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/static_ctrl.h"
#include "framework/combo_box.h"
#include "framework/gdi_objects.h"
#include "media/organizer_song_list.h"
#include "organizer/pool_record.h"
#include "organizer/track_columns.h"
#include "organizer/window/flex_property_page.h"
#include "organizer/window/organizer_page_hooks.h"

class COrganizerSheet;

namespace organizer {

class CTrackListCtrl;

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

  // Fills the panel for record, or clears it for null.
  void ShowTrackDetails(const PoolRecord* record);
  // Empties the filter combo and adds "All tracks" (item data 0).
  void ResetFilterCombo();
  // Refills the combo with "All tracks" and every track list; selects item 0 with selectFirst,
  // else the item selected before.
  void RefillFilterCombo(bool selectFirst);
  void ShowSongProperties(const PoolRecord* record);
  // A new track list named " " of the records in order: local ones by their path (a file that
  // cannot be read leaves no entry), others whole; each duration joins the total time.
  static std::unique_ptr<media::COrganizerSongList> BuildTrackList(const std::vector<const PoolRecord*>& records);
  // Selects, focuses and shows the last row whose track's path is path (ignoring case), every
  // other row deselected. False when no row has it.
  bool SelectTrackByPath(CTrackListCtrl& view, const std::string& path);
  // Asks, for each selected row, whether its track leaves the pool ("TrkPoolRemove"), and
  // removes it: every row of the record when a track list is current, else that row.
  void RemoveFromPool(CTrackListCtrl& view);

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
  // Deletes the row, and every other row of its track when a track list is current (a list may
  // hold a track twice); the pool shows a track once.
  void DeleteRowsOfTrack(CTrackListCtrl& view, int row);
  // WM_ORGANIZER_DROP_TRACK: the file joins the pool and is selected after the next load; a
  // current track list gives way to the pool so that the track is listed.
  framework::LRESULT OnDropTrackFile(framework::WPARAM, framework::LPARAM path);

  int m_bInitialised = 0;
  COrganizerSheet* m_pOrganizer;
  // The panel's texts: the template's statics.
  void SetPanelText(int id, const std::string& text);
  framework::CComboBox m_filterCombo;
  std::string m_missingTitle;
  std::string m_pathToSelect;

 private:
  // The art frame's rectangle in client coordinates; empty without the frame.
  framework::CRect ArtFrameRect() const;
  void ShowNoArt(bool show);
  void DrawPicture(framework::CDC* dc) const;
  void DropPicture();

  PanelIds m_ids;
  std::unique_ptr<framework::CBitmap> m_picture;
  framework::CSize m_pictureSize;
  bool m_pictureTransparent = false;
  framework::COLORREF m_pictureKey = 0;
  framework::CRect m_pictureRect;
};

}  // namespace organizer
