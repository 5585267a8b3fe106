#include "organizer/window/organizer_sheet.h"

#include <algorithm>
#include <atomic>

#include "framework/frame_wnd.h"
#include "framework/icon.h"
#include "framework/list_tree_messages.h"
#include "framework/screen_depth.h"
#include "framework/screen_placement.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "framework/window_placement_text.h"
#include "platform/window_messages.h"
#include "organizer/window/organizer_page_hooks.h"
#include "organizer/window/track_image_list.h"
#include "organizer/window/ui_task_window.h"
#include "resources/organizer_ids.h"

using namespace framework;
using organizer::WM_PLAY_TRACK_LIST;
using organizer::WM_PLAY_TRACK_RECORD;

namespace {

// The pixels the organizer keeps from the screen's right edge when it cannot sit beside the
// player.
constexpr int kScreenEdgeGap = 2;
// The longest track-list name a play request carries.
constexpr size_t kMaxTrackListName = 255;
constexpr const char* kTrackListExtension = ".qsl";
constexpr WPARAM kInactive = 0;

std::atomic<OrganizerPageMaker> g_pageMaker{nullptr};

}  // namespace

void SetOrganizerPageMaker(OrganizerPageMaker maker) { g_pageMaker.store(maker); }
OrganizerPageMaker GetOrganizerPageMaker() { return g_pageMaker.load(); }

CRect PlaceBesidePlayer(const CRect& player, const CRect& desktop, CSize size) {
  const int left = player.right + size.cx > desktop.right ? desktop.right - size.cx - kScreenEdgeGap : player.right;
  // Level with the player, unless that puts the bottom below the screen (a player near the
  // bottom): then as far up as the screen's bottom edge needs, never above its top.
  int top = player.top;
  if (top + size.cy > desktop.bottom) top = std::max(desktop.top, desktop.bottom - size.cy - kScreenEdgeGap);
  return CRect{left, top, left + size.cx, top + size.cy};
}

std::string TrackListFileName(const std::string& name) {
  std::string file = name.substr(0, kMaxTrackListName);
  if (file.find(kTrackListExtension) == std::string::npos) file += kTrackListExtension;
  return file;
}

COrganizerSheet::COrganizerSheet(CPalette* palette, const std::string& caption, CWnd* parent, UINT startPage, std::string songListFolder)
    : CNSFlexPropertySheet(caption, parent, startPage),
      organizer::COrganizerCatalogue(std::move(songListFolder)),
      m_palette(palette),
      m_uiThread(std::this_thread::get_id()),
      m_tasks(std::make_unique<organizer::CUiTaskWindow>()) {
  // A state whose bitmaps cannot be loaded shows blank; the others keep their indexes.
  organizer::BuildTrackImageList(m_trackImages, m_palette);
  const UINT templates[] = {IDD_TRACK_POOL_PAGE, IDD_TRACK_LISTS_PAGE, IDD_RECORD_TRACKS_PAGE};
  const OrganizerPageMaker maker = GetOrganizerPageMaker();
  for (int page = 0; page < 3; ++page) {
    if (maker) m_pages[page] = maker(*this, page);
    if (!m_pages[page]) m_pages[page] = std::make_unique<CNSFlexPropertyPage>(templates[page]);
    AddPage(m_pages[page].get());
  }
}

COrganizerSheet::~COrganizerSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  // The scan thread works on this object: it is told to stop, its questions to this thread
  // are let go, and it is waited for.
  m_closing.store(true);
  SetCancel(true);
  m_tasks->Close();
  if (m_scanThread.joinable()) m_scanThread.join();
  // A player that ends before the first-run scan came keeps what was added meanwhile: the
  // cancel was for the scan, not for these.
  SetCancel(false);
  KeepQueuedAdditions();
}

const MessageMap* COrganizerSheet::StaticMap() {
  using S = COrganizerSheet;
  static const MessageMap map(CNSFlexPropertySheet::StaticMap(), {
      MapMessage<S>(platform::WM_CREATE, &S::OnCreate),
      MapMessage<S>(platform::WM_DESTROY, &S::OnDestroy),
      MapMessage<S>(platform::WM_CLOSE, &S::OnClose),
      MapMessage<S>(platform::WM_ACTIVATE, &S::OnActivate),
      MapMessage<S>(WM_ORGANIZER_BUSY_CHANGED, &S::OnBusyChanged)});
  return &map;
}

bool COrganizerSheet::ShowPage(int page, CWnd* parent) {
  if (!GetSafeHwnd()) {
    SetActivePage(page);
    if (!Create(parent, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 0)) return false;
    RestorePlacement();
    // Busy states posted while there was no window are taken now.
    ApplyBusyState(m_busy.load() == 0);
  } else {
    // Its screen may have gone since it was placed (a monitor unplugged, a smaller mode); one
    // the user put across two screens or partly past an edge keeps its place.
    CRect own;
    GetWindowRect(own);
    if (MostlyOffScreens(own)) MoveWindow(PlaceOnScreen(own, SizeOnScreen::kShrinkToFit), true);
  }
  ShowWindow(SW_SHOWNORMAL);
  // Showing a window that is already shown leaves it where it was, behind the player that asked
  // for the page: the window comes to the front with the keyboard.
  SetForegroundWindow();
  SetActivePage(page);
  return true;
}

void COrganizerSheet::RestorePlacement() {
  if (RestoreWindowPlacement(this, kOrganizerPlacementValue)) return;
  CWnd* player = AfxGetMainWnd();
  if (!player || !player->GetSafeHwnd()) return;
  CRect main, own;
  player->GetWindowRect(main);
  GetWindowRect(own);
  // On the player's own screen, and on a screen whole.
  const CRect beside = PlaceBesidePlayer(main, ScreenAreaOf(main), CSize{own.Width(), own.Height()});
  MoveWindow(PlaceOnScreen(beside, SizeOnScreen::kShrinkToFit), true);
}

bool COrganizerSheet::DestroyWindow() {
  // The pages' threads stop before their windows go: Record Tracks, Track Pool, Track Lists.
  for (int page : {kRecordTracksPage, kTrackPoolPage, kTrackListsPage}) {
    if (auto* hooks = dynamic_cast<COrganizerPageHooks*>(m_pages[page].get())) hooks->StopThread();
  }
  return CNSFlexPropertySheet::DestroyWindow();
}

LRESULT COrganizerSheet::OnCreate(WPARAM wParam, LPARAM createStruct) {
  const LRESULT result = CNSFlexPropertySheet::OnCreate(wParam, createStruct);
  if (result != -1)
    if (std::unique_ptr<CIcon> icon = LoadIconResource(IDI_ORGANIZER_SMALL, kSmallIconSide, kSmallIconSide))
      SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.get()));
  m_busyWindow.store(GetSafeHwnd());
  return result;
}

LRESULT COrganizerSheet::OnDestroy(WPARAM, LPARAM) {
  m_busyWindow.store(nullptr);
  // A pool whose write failed (and was told) gets one more write, which may find room now.
  SaveUnsavedPool();
  SaveFilter();
  SaveWindowPlacement(this, kOrganizerPlacementValue);
  return 0;
}

LRESULT COrganizerSheet::OnClose(WPARAM, LPARAM) {
  // Closing only hides: the window, its pages and their threads stay for the next command.
  ShowWindow(SW_HIDE);
  return 0;
}

LRESULT COrganizerSheet::OnActivate(WPARAM state, LPARAM) {
  // Organizer and player rise together: the player goes directly behind the organizer.
  if (state == kInactive) return 0;
  if (CWnd* player = AfxGetMainWnd(); player && player != this && player->GetSafeHwnd()) player->StackBehind(this);
  return 0;
}

bool COrganizerSheet::PreTranslateKey(UINT virtualKey, bool control, bool shift, bool alt) {
  const int active = GetActiveIndex();
  if (active >= 0 && active < 3) {
    if (auto* hooks = dynamic_cast<COrganizerPageHooks*>(m_pages[active].get());
        hooks && hooks->TranslatePageKey(virtualKey, control, shift, alt))
      return true;
  }
  // The space bar controls the player while the organizer itself (no control of it) has the focus.
  if (virtualKey == VK_SPACE && CWnd::GetFocus() == this) {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (CView* view = frame ? frame->GetActiveView() : nullptr) {
      view->SendMessage(platform::WM_KEYDOWN, virtualKey, 1);
      return true;
    }
  }
  return CNSFlexPropertySheet::PreTranslateKey(virtualKey, control, shift, alt);
}

void COrganizerSheet::BeginBusy() {
  m_busy.fetch_add(1);
  PostBusyState();
}

void COrganizerSheet::EndBusy() {
  int count = m_busy.load();
  while (count > 0 && !m_busy.compare_exchange_weak(count, count - 1)) {
  }
  PostBusyState();
}

void COrganizerSheet::PostBusyState() {
  // The window's own thread reads the count when the message arrives: the last state wins.
  if (const platform::HWND window = m_busyWindow.load()) platform::PostMessage(window, WM_ORGANIZER_BUSY_CHANGED, 0, 0);
}

LRESULT COrganizerSheet::OnBusyChanged(WPARAM, LPARAM) {
  ApplyBusyState(m_busy.load() == 0);
  return 0;
}

void COrganizerSheet::ApplyBusyState(bool idle) {
  for (const auto& page : m_pages) {
    if (auto* hooks = dynamic_cast<COrganizerPageHooks*>(page.get())) hooks->EnableScanButtons(idle);
  }
}

int COrganizerSheet::PlayTrackRecord(const media::songlist_entry* record) {
  CWnd* player = AfxGetMainWnd();
  if (player && player->GetSafeHwnd() && record)
    player->SendMessage(WM_PLAY_TRACK_RECORD, 0, reinterpret_cast<LPARAM>(record));
  return 1;
}

int COrganizerSheet::PlayTrackList(const char* name) {
  if (!name) return 1;
  const std::string file = TrackListFileName(name);
  CWnd* player = AfxGetMainWnd();
  if (player && player->GetSafeHwnd()) player->SendMessage(WM_PLAY_TRACK_LIST, 0, reinterpret_cast<LPARAM>(file.c_str()));
  return 1;
}

