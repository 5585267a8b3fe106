/*
 * Makes a property sheet resizable. On creation it swaps the modal frame for a sizing frame. On
 * initialisation it keeps the starting window size as the minimum tracking size, and registers the
 * standard buttons to move with the bottom-right corner and the tab strip to stretch. Each resize
 * lays the controls out and then fits the current page inside the tab strip. OK and Apply go
 * through ActivePageAccepts, which validates the active page and then calls QueryApply with the
 * context given at construction.
 */
#include "organizer/window/flex_property_sheet.h"

#include "framework/control_messages.h"
#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/message_box.h"
#include "framework/property_page.h"
#include "framework/sys_colors.h"
#include "framework/tab_ctrl.h"

using namespace framework;

namespace {
}  // namespace

CNSFlexPropertySheet::CNSFlexPropertySheet(const std::string& caption, CWnd* parent, UINT startPage, void* applyContext)
    : CPropertySheet(caption, parent, startPage), m_layout(std::make_unique<CNSFlexLayout>(this)), m_applyContext(applyContext) {}

CNSFlexPropertySheet::~CNSFlexPropertySheet() { m_layout.reset(); }

const MessageMap* CNSFlexPropertySheet::StaticMap() {
  static const MessageMap map(CPropertySheet::StaticMap(), {
      MapMessage<CNSFlexPropertySheet>(platform::WM_CREATE, &CNSFlexPropertySheet::OnCreate),
      MapMessage<CNSFlexPropertySheet>(platform::WM_SIZE, &CNSFlexPropertySheet::OnSize),
      MapMessage<CNSFlexPropertySheet>(platform::WM_GETMINMAXINFO, &CNSFlexPropertySheet::OnGetMinMaxInfo),
      MapMessage<CNSFlexPropertySheet>(platform::WM_ERASEBKGND, &CNSFlexPropertySheet::OnEraseBkgnd),
      MapMessage<CNSFlexPropertySheet>(WM_NSFLEX_REFITPAGE, &CNSFlexPropertySheet::OnRefitPage),
      MapCommand<CNSFlexPropertySheet>(IDOK, &CNSFlexPropertySheet::OnFlexOK),
      MapCommand<CNSFlexPropertySheet>(IDCANCEL, &CNSFlexPropertySheet::OnFlexCancel),
      MapCommand<CNSFlexPropertySheet>(ID_APPLY_NOW, &CNSFlexPropertySheet::OnFlexApplyNow)});
  return &map;
}

// The base accepts every apply, whatever the context.
bool CNSFlexPropertySheet::QueryApply(void*) { return true; }

LRESULT CNSFlexPropertySheet::OnCreate(WPARAM, LPARAM) {
  // A modeless sheet's window may be made again: its controls are registered anew.
  m_layout->Clear();
  // A dialog frame becomes a sizable one.
  if (GetStyle() & DS_MODALFRAME) ModifyStyle(DS_MODALFRAME, WS_THICKFRAME);
  if (GetExStyle() & WS_EX_DLGMODALFRAME) ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
  else ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  return 0;
}

bool CNSFlexPropertySheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  // A modeless sheet is moved to 0,0 with its size kept, before its sizes are measured.
  if (IsModeless()) {
    CRect window;
    GetWindowRect(window);
    MoveWindow(0, 0, window.Width(), window.Height(), false);
  }
  CRect window, client;
  GetWindowRect(window);
  GetClientRect(client);
  // The window size here becomes the smallest the user can drag the sheet to, handed out through
  // WM_GETMINMAXINFO.
  m_minimumWidth = window.Width();
  m_minimumHeight = window.Height();
  m_layout->SetInitialSize(client.Width(), client.Height());
  // These items are recorded on the first resize after this method. Apply and Help are registered
  // only when the sheet's flags show those buttons.
  m_layout->AddItem(IDOK, NSFlexShiftRight, NSFlexShiftDown);
  m_layout->AddItem(IDCANCEL, NSFlexShiftRight, NSFlexShiftDown);
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) m_layout->AddItem(ID_APPLY_NOW, NSFlexShiftRight, NSFlexShiftDown);
  if (m_psh.dwFlags & PSH_HASHELP) m_layout->AddItem(IDHELP, NSFlexShiftRight, NSFlexShiftDown);
  m_layout->AddItem(IDC_SHEET_TABS, NSFlexExpandRight, NSFlexExpandDown);
  return true;
}

LRESULT CNSFlexPropertySheet::OnGetMinMaxInfo(WPARAM, LPARAM info) {
  if (auto* limits = reinterpret_cast<MINMAXINFO*>(info)) limits->ptMinTrackSize = CPoint{m_minimumWidth, m_minimumHeight};
  return 0;
}

LRESULT CNSFlexPropertySheet::OnSize(WPARAM type, LPARAM size) {
  if (type == platform::SIZE_MINIMIZED) return 0;
  m_layout->Relayout(static_cast<int>(size & 0xFFFF), static_cast<int>((size >> 16) & 0xFFFF));
  OnRefitPage();
  // A zero minimum width means OnInitDialog has not run yet; a size message before it skips the
  // tab repaint, and OnRefitPage returns early too.
  if (m_minimumWidth != 0)
    if (CWnd* tabs = GetTabControl()) tabs->Invalidate();
  Invalidate();
  return 0;
}

LRESULT CNSFlexPropertySheet::OnRefitPage(WPARAM, LPARAM) {
  if (m_minimumWidth == 0) return 1;
  CWnd* tabs = GetTabControl();
  if (!tabs) return 1;
  CRect r;
  tabs->GetWindowRect(r);
  CPoint topLeft{r.left, r.top};
  ScreenToClient(topLeft);
  r = CRect{topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
  CTabCtrl strip(tabs);
  const int index = strip.GetCurSel();
  CRect tab;
  strip.GetItemRect(index, tab);
  // The item rectangle is in the tab strip's own coordinates, so its bottom is the height of the
  // tab row. With the strip at (7,7)-(407,307) and a row 21 high, the page goes to (11,30) with
  // size 392x274.
  r.top += tab.bottom;
  CPropertyPage* page = GetPage(index);
  // A page whose window does not exist yet is not moved.
  if (page && page->GetSafeHwnd()) page->MoveWindow(r.left + 4, r.top + 2, r.Width() - 8, r.Height() - 5, false);
  return 1;
}

LRESULT CNSFlexPropertySheet::OnEraseBkgnd(WPARAM dc, LPARAM) {
  // The sheet's painting hands its context; any other erase fills the whole image.
  CPaintDC own(this);
  CDC* context = dc ? reinterpret_cast<CDC*>(dc) : &own;
  CRect clip;
  context->GetClipBox(&clip);
  CBrush face(GetSysColor(COLOR_BTNFACE));
  // Filling the clip box with the button face colour and returning 1 marks the background as
  // erased.
  context->FillRect(clip, &face);
  return 1;
}

bool CNSFlexPropertySheet::ActivePageAccepts() {
  CPropertyPage* active = GetActivePage();
  // A page whose data exchange fails keeps the sheet open; a page without a window is not checked.
  if (active && active->GetSafeHwnd() && !active->UpdateData(true)) return false;
  return QueryApply(m_applyContext);
}

void CNSFlexPropertySheet::OnFlexOK() {
  if (ActivePageAccepts()) EndSheet(IDOK);
}

// Cancel ends the sheet without checking any page.
void CNSFlexPropertySheet::OnFlexCancel() { EndSheet(IDCANCEL); }

void CNSFlexPropertySheet::OnFlexApplyNow() {
  if (!ActivePageAccepts()) return;
  // Apply leaves the sheet open and clears every page's modified flag.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->SetModified(false);
}
