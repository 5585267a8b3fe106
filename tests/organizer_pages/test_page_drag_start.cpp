// The page base's start of a drag, on a real Track Pool page (offscreen): a tree item's and a
// list row's image follows the mouse with its middle height under it, the page holds the
// capture, a track list is refused unless the caller allows it, and the row is imaged without
// losing its selection. Also the play of a tree's selected item.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/image_list.h"
#include "framework/list_tree_messages.h"
#include "framework/win_app.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_tree_ctrl.h"
#include "organizer_pages/organizer_page_fixture.h"
#include "platform/qt_message_pump.h"
#include "resources/organizer_ids.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

using namespace framework;

namespace {

// The main window: keeps the paths it is asked to play, one record or one list file at a time.
class DragStartPlayer : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<DragStartPlayer>(organizer::WM_PLAY_TRACK_LIST, &DragStartPlayer::OnPlayList),
        MapMessage<DragStartPlayer>(organizer::WM_PLAY_TRACK_RECORD, &DragStartPlayer::OnPlayRecord)});
    return &map;
  }
  LRESULT OnPlayList(WPARAM kind, LPARAM name) {
    played.push_back(kind == 0 ? std::string("list:") + reinterpret_cast<const char*>(name) : "list object");
    return 0;
  }
  LRESULT OnPlayRecord(WPARAM, LPARAM record) {
    played.push_back("track:" + std::string(media::FieldText(reinterpret_cast<const media::songlist_entry*>(record)->path)));
    return 0;
  }
  std::vector<std::string> played;
};

class PageDragStartTest : public organizertest::OrganizerPageTest<DragStartPlayer> {
 protected:
  void SetUp() override {
    OrganizerPageTest::SetUp();
    if (HasFatalFailure()) return;
    m_track = Wav("Alpha.wav");
    MakeSheet();
    ASSERT_TRUE(m_sheet->AddTrackFile(m_track, &m_record));
    ASSERT_EQ(m_sheet->LoadTrackListFile("Mix", &m_mix), 1);
    ASSERT_TRUE(m_sheet->ShowPage(kTrackPoolPage, &m_player));
    m_page = dynamic_cast<organizer::CTrackPoolPage*>(m_sheet->GetPage(kTrackPoolPage));
    ASSERT_NE(m_page, nullptr);
    organizertest::PumpPagesUntil([this] { return !m_page->IsLoading() && m_page->ListView().GetItemCount() >= 1; });
    ASSERT_EQ(m_page->ListView().GetItemCount(), 1);

    // A tree of one list with one track and one missing track, as the Track Lists page has.
    ASSERT_TRUE(m_tree.Create("", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, CRect{10, 10, 200, 160},
                              m_page, 4000));
    m_tree.SetImageList(m_sheet->GetTrackImageList(), TVSIL_NORMAL);
    m_listItem = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Mix", 0, 0, 0, 0, reinterpret_cast<LPARAM>(m_mix.get()), TVI_ROOT, TVI_LAST);
    m_trackItem = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "Alpha", 0, 0, 0, 0, reinterpret_cast<LPARAM>(m_record.get()), m_listItem,
                                    TVI_LAST);
    m_missingItem = m_tree.InsertItem("/gone/Beta.wav", m_listItem);
    m_tree.Expand(m_listItem, TVE_EXPAND);
  }
  void TearDown() override {
    if (m_page) m_page->EndDragImage();
    m_tree.DestroyWindow();
    OrganizerPageTest::TearDown();
  }

  NMTREEVIEW TreeDragOf(HTREEITEM item) const {
    NMTREEVIEW notice;
    notice.itemNew.hItem = item;
    CRect rect;
    m_tree.GetItemRect(item, &rect, true);
    notice.ptDrag = {rect.left + 3, rect.top + 2};
    return notice;
  }
  // Where a point of a control's client area lies on the screen.
  static CPoint OnScreen(const CWnd& window, CPoint point) {
    window.ClientToScreen(point);
    return point;
  }
  // The drag image's middle height (its hot spot) lies on the screen point.
  static void ExpectImageUnder(CPoint screen) {
    const CImageList::DragState state = CImageList::GetDragState();
    ASSERT_TRUE(state.dragging);
    EXPECT_TRUE(state.shown);
    const int half = state.size.cy / 2;
    EXPECT_EQ(state.screenTopLeft.x + half, screen.x);
    EXPECT_EQ(state.screenTopLeft.y + half, screen.y);
  }

  organizer::CTrackPoolPage* m_page = nullptr;
  organizer::CTrackTreeCtrl m_tree;
  std::string m_track;
  organizer::PoolRecordPtr m_record;
  organizer::TrackListPtr m_mix;
  HTREEITEM m_listItem = nullptr, m_trackItem = nullptr, m_missingItem = nullptr;
};

TEST_F(PageDragStartTest, ATreeTrackDragsWithItsImageUnderTheMouseAndThePageHoldingTheCapture) {
  m_tree.m_hDropTarget = m_listItem;
  const NMTREEVIEW notice = TreeDragOf(m_trackItem);
  ASSERT_TRUE(m_page->BeginDragTreeItem(&notice, m_tree, false));
  EXPECT_TRUE(m_page->IsDragging());
  EXPECT_EQ(m_tree.m_hDragSource, m_trackItem);
  EXPECT_EQ(m_tree.m_hDropTarget, nullptr) << "a drag starts without a target";
  EXPECT_EQ(CWnd::GetCapture(), m_page);
  ExpectImageUnder(OnScreen(m_tree, notice.ptDrag));

  // The image follows the page's mouse points.
  m_page->MoveDragImage({150, 90});
  ExpectImageUnder(OnScreen(*m_page, {150, 90}));

  m_page->EndDragImage();
  EXPECT_FALSE(m_page->IsDragging());
  EXPECT_FALSE(CImageList::GetDragState().dragging);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(PageDragStartTest, ATrackListDragsOnlyWhereTheCallerAllowsIt) {
  const NMTREEVIEW notice = TreeDragOf(m_listItem);
  EXPECT_FALSE(m_page->BeginDragTreeItem(&notice, m_tree, false));
  EXPECT_FALSE(m_page->IsDragging());
  EXPECT_FALSE(CImageList::GetDragState().dragging);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  EXPECT_TRUE(m_page->BeginDragTreeItem(&notice, m_tree, true));
  EXPECT_EQ(m_tree.m_hDragSource, m_listItem);
  ExpectImageUnder(OnScreen(m_tree, notice.ptDrag));

  // A second start drops the first drag's image.
  const NMTREEVIEW other = TreeDragOf(m_trackItem);
  EXPECT_TRUE(m_page->BeginDragTreeItem(&other, m_tree, false));
  ExpectImageUnder(OnScreen(m_tree, other.ptDrag));

  NMTREEVIEW nothing;
  EXPECT_FALSE(m_page->BeginDragTreeItem(&nothing, m_tree, true)) << "no item";
  EXPECT_FALSE(m_page->BeginDragTreeItem(nullptr, m_tree, true));
  EXPECT_FALSE(m_page->IsDragging());
}

TEST_F(PageDragStartTest, AListRowDragsAsItsRowImageAndKeepsItsSelection) {
  organizer::CTrackListCtrl& view = m_page->ListView();
  view.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CRect row;
  ASSERT_TRUE(view.GetItemRect(0, &row, LVIR_BOUNDS));
  NMLISTVIEW notice;
  notice.iItem = 0;
  notice.ptAction = {row.left + 30, row.top + 3};
  ASSERT_TRUE(m_page->BeginDragListItem(&notice, view));
  const CImageList::DragState state = CImageList::GetDragState();
  EXPECT_EQ(state.size.cx, row.Width());
  EXPECT_EQ(state.size.cy, row.Height());
  ExpectImageUnder(OnScreen(view, notice.ptAction));
  EXPECT_EQ(view.GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED) << "the row's state comes back";
  EXPECT_EQ(CWnd::GetCapture(), m_page);

  // The capture taken away (Escape, a modal window) ends the image with it.
  ReleaseCapture();
  EXPECT_FALSE(CImageList::GetDragState().dragging);
  m_page->EndDragImage();
  EXPECT_FALSE(m_page->IsDragging());

  NMLISTVIEW noRow;
  EXPECT_FALSE(m_page->BeginDragListItem(&noRow, view));
  EXPECT_FALSE(m_page->IsDragging());
}

TEST_F(PageDragStartTest, PlayingTheSelectedTreeItemPlaysATrackOrAListFile) {
  EXPECT_FALSE(m_page->PlaySelectedTreeItem(m_tree)) << "nothing selected";
  m_tree.SelectItem(m_trackItem);
  EXPECT_TRUE(m_page->PlaySelectedTreeItem(m_tree));
  m_tree.SelectItem(m_listItem);
  EXPECT_TRUE(m_page->PlaySelectedTreeItem(m_tree));
  m_tree.SelectItem(m_missingItem);
  EXPECT_FALSE(m_page->PlaySelectedTreeItem(m_tree)) << "a missing track holds nothing to play";
  EXPECT_EQ(m_player.played, (std::vector<std::string>{"track:" + m_track, "list:" + m_mix->FilePath()}));

  // A list the catalogue no longer holds is not played from a stale item.
  m_sheet->DeleteTrackList(m_mix);
  m_tree.SelectItem(m_listItem);
  EXPECT_FALSE(m_page->PlaySelectedTreeItem(m_tree));
  EXPECT_EQ(m_player.played.size(), 2u);
}

}  // namespace
