/*
 * Builds a property sheet window from its pages' templates. BuildSheet sizes it to the largest
 * page, makes a tab control with one tab per page plus the OK, Cancel, Apply and Help buttons,
 * then activates the start page. SetActivePage makes a page's window on its first activation and
 * passes the focus between pages through OnKillActive and OnSetActive, putting the tab selection
 * back when either refuses. OK, Cancel and Apply ask the pages in turn and then end the modal
 * sheet or destroy the modeless one. PSM_ messages from the pages arrive in DefWindowProc, which
 * tracks their modified state and enables Apply.
 */
#include "framework/property_sheet.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "framework/control.h"
#include "framework/control_place.h"
#include "framework/dc.h"
#include "framework/dialog_keys.h"
#include "framework/dialog_placement.h"
#include "framework/gdi_objects.h"
#include "framework/message_box.h"
#include "framework/property_page.h"
#include "framework/resource/resource_module.h"
#include "framework/sys_colors.h"
#include "framework/tab_ctrl.h"

namespace framework {

namespace {

// Sheet geometry in dialog units: the margin around the tab control and the buttons, the
// buttons' size and the gap between them.
constexpr int kMarginX = 4, kMarginY = 4;
constexpr int kButtonWidth = 50, kButtonHeight = 14, kButtonGap = 4;
constexpr uint32_t kDefaultStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The style bit that makes OK the default button.
constexpr uint32_t kDefPushButton = 0x1;
// wParam values of WM_SIZE and WM_ACTIVATE.
constexpr WPARAM kSizeRestored = 0, kSizeMinimized = 1;
constexpr WPARAM kInactive = 0, kActive = 1;

// The widest tab strip a sheet on the primary screen can hold beside its margins.
int MostStripWidth(int margin) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen there is no limit; otherwise at least 1, e.g. 1920 available pixels
  // with a 6-pixel margin give 1908.
  return screen ? std::max(screen->availableGeometry().width() - 2 * margin, 1) : std::numeric_limits<int>::max();
}

// Shows a sheet: its image (erased through WM_ERASEBKGND) behind its children; a resize is
// WM_SIZE and then the minimum tracking size of WM_GETMINMAXINFO; Enter and Escape are OK and
// Cancel, other keys that reach the sheet itself go to its PreTranslateKey first; a change of
// activation is WM_ACTIVATE.
class SheetWidget : public QDialog {
 public:
  SheetWidget(CPropertySheet* owner, QWidget* parent) : QDialog(parent), m_owner(owner) {
    // A click on the sheet beside its tabs gives the sheet itself the keyboard focus.
    setFocusPolicy(Qt::ClickFocus);
    // Every paint covers the whole sheet with its image: Qt need not fill it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // After DestroyWindow the widget's events reach no sheet; every handler checks m_owner first.
  void Forget() { m_owner = nullptr; }
  // Enter, Escape and closing become WM_COMMAND IDOK or IDCANCEL, so the sheet's OnOK and OnCancel
  // decide whether it closes; the QDialog base never closes it here.
  void accept() override {
    if (m_owner) m_owner->SendMessage(platform::WM_COMMAND, IDOK, 0);
  }
  void reject() override {
    if (m_owner) m_owner->SendMessage(platform::WM_COMMAND, IDCANCEL, 0);
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool control = e->modifiers() & Qt::ControlModifier, shift = e->modifiers() & Qt::ShiftModifier,
               alt = e->modifiers() & Qt::AltModifier;
    // A key the sheet takes stops here; any other goes to QDialog, which turns Enter and Escape
    // into accept and reject.
    if (m_owner && m_owner->TranslateSheetKey(e->key(), control, shift, alt)) return;
    QDialog::keyPressEvent(e);
  }
  void changeEvent(QEvent* event) override {
    if (m_owner && event->type() == QEvent::ActivationChange && m_owner->GetSafeHwnd())
      m_owner->SendMessage(platform::WM_ACTIVATE, isActiveWindow() ? kActive : kInactive, 0);
    QDialog::changeEvent(event);
  }
  // Only resizable (WS_THICKFRAME) sheets get a minimum, taken from the WM_GETMINMAXINFO handler's
  // minimum tracking size and held to at least 1 pixel each way.
  void ApplyMinimumSize() {
    if (!m_owner || !(m_owner->GetStyle() & WS_THICKFRAME)) return;
    MINMAXINFO info;
    m_owner->SendMessage(platform::WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    setMinimumSize(std::max(info.ptMinTrackSize.x, 1), std::max(info.ptMinTrackSize.y, 1));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_owner) return;
    // The background is erased into the sheet's surface, and the whole surface is then drawn in
    // one call.
    CPaintDC dc(m_owner);
    m_owner->SendMessage(platform::WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    QPainter(this).drawImage(0, 0, m_owner->Surface());
  }
  void resizeEvent(QResizeEvent*) override {
    if (!m_owner) return;
    // The sheet erases its whole image before each paint.
    m_owner->ResizeSurfaceUnkept(width(), height());
    m_owner->SendMessage(platform::WM_SIZE, isMinimized() ? kSizeMinimized : kSizeRestored, MAKELPARAM(width(), height()));
    ApplyMinimumSize();
  }

 private:
  CPropertySheet* m_owner;
};

}  // namespace

// Template 0: the sheet is built from its pages rather than from a template of its own; the parent
// is kept for a later Create without one.
CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, UINT startPage)
    : CDialog(0, parent), m_caption(caption), m_parentWindow(parent) {
  m_psh.nStartPage = startPage;
}

// If the string fails to load, the caption stays empty.
CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT startPage) : CPropertySheet(std::string(), parent, startPage) {
  LoadString(captionId, m_caption);
}

bool CPropertySheet::TranslateSheetKey(int qtKey, bool control, bool shift, bool alt) {
  return TranslateQtKey(qtKey, control, shift, alt);
}

bool CPropertySheet::DestroyWindow() {
  // The widget lives on until Qt deletes it: it no longer speaks for this window.
  if (auto* shown = dynamic_cast<SheetWidget*>(Widget())) shown->Forget();
  return CDialog::DestroyWindow();
}

CPropertySheet::~CPropertySheet() {
  // The window is destroyed first, then the tab control and buttons the sheet made; the pages
  // themselves are not deleted here.
  if (m_hWnd) DestroyWindow();
  for (CWnd* window : m_ownWindows) delete window;
}

const MessageMap* CPropertySheet::StaticMap() {
  // No entries of its own: the sheet's commands go through OnCommand.
  static const MessageMap map(CDialog::StaticMap(), {});
  return &map;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  m_pages.push_back(page);
  // Once the window exists, a page added later also gets a tab at the end; before that, BuildSheet
  // makes every tab.
  if (m_hWnd) CTabCtrl(GetTabControl()).InsertItem(GetPageCount() - 1, page->GetCaption());
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  // An index out of range, including an m_active of -1, gives null.
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto found = std::find(m_pages.begin(), m_pages.end(), page);
  return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

CWnd* CPropertySheet::GetTabControl() const { return GetDlgItem(IDC_SHEET_TABS); }

void CPropertySheet::SetTitle(const std::string& title) {
  m_caption = title;
  if (m_hWnd) SetWindowText(title);
}

QWidget* CPropertySheet::CreateWidget(QWidget* parentWidget) { return new SheetWidget(this, parentWidget); }

void CPropertySheet::EraseBackground() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  Surface().fill(QColor::fromRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
}

std::string CPropertySheet::AnswerKey() const { return "sheet:" + m_caption; }

// Looks first in the active page, then switches to the first page whose template declares the id
// (low 16 bits), which may create that page; a page that refuses is passed over, and the sheet's
// own controls come last.
CControl* CPropertySheet::AnswerControl(UINT id) {
  if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd())
    if (CControl* control = page->GetControl(id)) return control;
  auto module = AppResourceModule();
  for (int i = 0; module && i < GetPageCount(); ++i) {
    const DialogResource* dialog = module->FindDialog(m_pages[static_cast<size_t>(i)]->TemplateId());
    if (!dialog) continue;
    for (const DialogControlResource& item : dialog->controls)
      if (static_cast<UINT>(item.id & 0xFFFF) == id && SetActivePage(i)) return GetActivePage()->GetControl(id);
  }
  return GetControl(id);
}

// The tab control's rectangle in sheet client coordinates, with its top moved below the selected
// tab's row (tab 0 when none is selected) and inset 4 on the left and right, 2 at the top and 3 at
// the bottom.
CRect CPropertySheet::PageRect() const {
  CWnd* tabs = GetTabControl();
  if (!tabs) return CRect();
  CRect r;
  tabs->GetWindowRect(r);
  CPoint origin{r.left, r.top};
  ScreenToClient(origin);
  r = CRect{origin.x, origin.y, origin.x + r.Width(), origin.y + r.Height()};
  CRect tab;
  CTabCtrl strip(tabs);
  if (strip.GetItemRect(std::max(strip.GetCurSel(), 0), tab)) r.top += tab.bottom;
  return CRect{r.left + 4, r.top + 2, r.left + 4 + (r.Width() - 8), r.top + 2 + (r.Height() - 5)};
}

bool CPropertySheet::BuildWindow(CWnd* parent) { return BuildSheet(parent, kDefaultStyle, 0); }

bool CPropertySheet::Create(CWnd* parent, uint32_t style, uint32_t exStyle) {
  // Set before BuildSheet, which hides the buttons of a modeless sheet and leaves out their row.
  m_modeless = true;
  QPointer<QWidget> owner = DialogOwnerWidget(parent ? parent : m_parentWindow);
  if (!BuildSheet(parent ? parent : m_parentWindow, style ? style : kDefaultStyle, exStyle)) return false;
  InitDialogOverOwner(owner);
  // Widget() is a SheetWidget, since CreateWidget makes one.
  static_cast<SheetWidget*>(Widget())->ApplyMinimumSize();
  if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return true;
}

bool CPropertySheet::BuildSheet(CWnd* parent, uint32_t style, uint32_t exStyle) {
  auto module = AppResourceModule();
  // Needs at least one page and no window yet.
  if (!module || m_pages.empty() || m_hWnd) return false;
  RouteDialogKeys();
  for (CWnd* window : m_ownWindows) delete window;  // of an earlier window, destroyed with it
  m_ownWindows.clear();
  const DialogResource* first = module->FindDialog(m_pages.front()->TemplateId());
  if (!first) return false;
  // The dialog units come from the first page's template.
  ComputeBaseUnits(*first);
  CSize page;
  for (CPropertyPage* each : m_pages)
    if (const DialogResource* dialog = module->FindDialog(each->TemplateId())) {
      // Dialog units to pixels: a template 200 wide with a horizontal base unit of 6 gives 300;
      // the sheet takes the largest page each way.
      page.cx = std::max(page.cx, MulDiv(dialog->cx, BaseUnits().cx, 4));
      page.cy = std::max(page.cy, MulDiv(dialog->cy, BaseUnits().cy, 8));
    }
  auto dluX = [&](int units) { return MulDiv(units, BaseUnits().cx, 4); };
  auto dluY = [&](int units) { return MulDiv(units, BaseUnits().cy, 8); };

  // A first size only; the widget is resized once the tabs and buttons are placed.
  if (!CreateEx(exStyle, m_caption, style & ~(WS_VISIBLE | WS_CHILD), CRect{0, 0, page.cx + 40, page.cy + 80}, parent, 0)) return false;
  CFont font;
  // The point size is given in tenths: 8 points when the template names no size.
  font.CreatePointFont(first->fontSize ? first->fontSize * 10 : 80, first->fontFace.empty() ? DefaultFaceName() : first->fontFace);

  auto* tabs = new CControl("SysTabControl32");
  m_ownWindows.push_back(tabs);
  if (!tabs->Create("", WS_CHILD | WS_VISIBLE, CRect{0, 0, page.cx + 8, page.cy + 30}, this, IDC_SHEET_TABS)) return false;
  tabs->Widget()->setFont(font.QtControlFont());
  CTabCtrl strip(tabs);
  for (int i = 0; i < GetPageCount(); ++i) strip.InsertItem(i, m_pages[static_cast<size_t>(i)]->GetCaption());
  CRect item;
  // item.bottom is the height of the tab row, added to the page height to make the tab control.
  strip.GetItemRect(0, item);
  // Every tab in sight: the sheet grows to its row of tabs rather than hide pages behind scroll
  // arrows, as far as the screen allows.
  int stripWidth = page.cx + 8;
  CRect last;
  // E.g. page 300 wide: the strip is 308; a last tab ending at 420 widens it to 424, capped by the
  // screen.
  if (strip.GetItemRect(GetPageCount() - 1, last)) stripWidth = std::max(stripWidth, std::min(last.right + 4, MostStripWidth(dluX(kMarginX))));
  const CRect tabRect{dluX(kMarginX), dluY(kMarginY), dluX(kMarginX) + stripWidth, dluY(kMarginY) + item.bottom + page.cy + 5};
  tabs->MoveWindow(tabRect, false);

  struct ButtonPlan {
    UINT id;
    const char* text;
    bool exists;
  };
  const ButtonPlan plan[] = {{static_cast<UINT>(IDOK), "OK", true},
                             {static_cast<UINT>(IDCANCEL), "Cancel", true},
                             {ID_APPLY_NOW, "&Apply", !(m_psh.dwFlags & PSH_NOAPPLYNOW)},
                             {IDHELP, "Help", (m_psh.dwFlags & PSH_HASHELP) != 0}};
  const int buttonTop = tabRect.bottom + dluY(kButtonGap);
  // The buttons stand at the right, made left to right: Tab goes from the page to OK, Cancel, Apply.
  const auto buttons = static_cast<int>(std::count_if(std::begin(plan), std::end(plan), [](const ButtonPlan& p) { return p.exists; }));
  // The buttons end at the tab control's right edge: three buttons 75 wide with gaps of 6 start
  // 237 to its left.
  int left = tabRect.right - buttons * dluX(kButtonWidth) - std::max(buttons - 1, 0) * dluX(kButtonGap);
  for (const ButtonPlan& planned : plan) {
    if (!planned.exists) continue;
    auto* button = new CControl("BUTTON");
    m_ownWindows.push_back(button);
    // Apply starts disabled until a page reports a change; a modeless sheet's buttons are made
    // hidden and kept hidden.
    const uint32_t buttonStyle = WS_CHILD | (m_modeless ? 0 : WS_VISIBLE) | (planned.id == IDOK ? kDefPushButton : 0) |
                                 (planned.id == ID_APPLY_NOW ? WS_DISABLED : 0);
    const CRect rect{left, buttonTop, left + dluX(kButtonWidth), buttonTop + dluY(kButtonHeight)};
    if (!button->Create(planned.text, buttonStyle, rect, this, planned.id)) return false;
    button->Widget()->setFont(font.QtControlFont());
    if (m_modeless) button->ShowWindow(SW_HIDE);
    left = rect.right + dluX(kButtonGap);
  }
  // A modeless sheet's client area stops below the tab control, leaving out the button row.
  const int clientBottom = (m_modeless ? tabRect.bottom : buttonTop + dluY(kButtonHeight)) + dluY(kMarginY);
  Widget()->resize(tabRect.right + dluX(kMarginX), clientBottom);
  // A sheet without WS_THICKFRAME is fixed at this size.
  if (!(GetStyle() & WS_THICKFRAME)) Widget()->setFixedSize(Widget()->size());

  // With m_active at -1 there is no old page to ask, so the start page is created and shown.
  const int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, GetPageCount() - 1);
  m_active = -1;
  return SetActivePage(start);
}

bool CPropertySheet::SetActivePage(int index) {
  // Before the window exists this only records the page to start on.
  if (!m_hWnd) {
    if (index < 0 || index >= GetPageCount()) return false;
    m_psh.nStartPage = static_cast<UINT>(index);
    return true;
  }
  CPropertyPage* page = GetPage(index);
  if (!page) return false;
  CTabCtrl strip(GetTabControl());
  CPropertyPage* old = GetActivePage();
  // Choosing the page already shown changes nothing.
  if (old == page && page->GetSafeHwnd()) return true;
  // The old page refuses to be left: the tab strip goes back to it.
  if (old && old->GetSafeHwnd() && !old->OnKillActive()) {
    strip.SetCurSel(m_active);
    return false;
  }
  strip.SetCurSel(index);
  if (!page->GetSafeHwnd()) {
    if (!page->CreatePage(this, PageRect().TopLeft())) {
      strip.SetCurSel(m_active);
      return false;
    }
    // Tab goes from the tab strip into the page and from the page to the buttons.
    if (CWnd* tabs = GetTabControl()) PlaceInTabOrderAfter(tabs->Widget(), page->Widget());
  }
  // The new page refuses: the tab strip goes back and the old page stays active.
  if (!page->OnSetActive()) {
    strip.SetCurSel(m_active);
    return false;
  }
  // The old page is hidden only once the new one has agreed.
  if (old && old->GetSafeHwnd()) old->ShowWindow(SW_HIDE);
  m_active = index;
  // PageRect is measured again, now with the new tab selected.
  page->MoveWindow(PageRect(), false);
  page->ShowWindow(SW_SHOW);
  return true;
}

// Only pages whose windows exist are applied; the first to refuse is activated and the rest are
// not applied.
bool CPropertySheet::ApplyPages() {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[static_cast<size_t>(i)];
    if (!page->GetSafeHwnd()) continue;
    if (!page->OnApply()) {
      SetActivePage(i);
      return false;
    }
  }
  // OnApply clears the modified flags without telling the sheet, so Apply is re-evaluated here.
  UpdateApplyButton();
  return true;
}

void CPropertySheet::EndSheet(int result) {
  if (m_modeless) DestroyWindow();
  else EndDialog(result);
}

void CPropertySheet::OnOK() {
  CPropertyPage* active = GetActivePage();
  // The active page must first agree to be left, which reads its controls, before any page stores
  // its data.
  if (active && active->GetSafeHwnd() && !active->OnKillActive()) return;
  if (ApplyPages()) EndSheet(IDOK);
}

void CPropertySheet::OnCancel() {
  // Every created page must agree before any one of them is told to cancel.
  for (CPropertyPage* page : m_pages)
    if (page->GetSafeHwnd() && !page->OnQueryCancel()) return;
  for (CPropertyPage* page : m_pages)
    if (page->GetSafeHwnd()) page->OnCancel();
  EndSheet(IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
  CPropertyPage* active = GetActivePage();
  if (active && active->GetSafeHwnd() && !active->OnKillActive()) return;
  ApplyPages();
}

void CPropertySheet::UpdateApplyButton() {
  // Apply stays enabled while any page is modified.
  const bool modified = std::any_of(m_pages.begin(), m_pages.end(), [](const CPropertyPage* p) { return p->IsModified(); });
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(modified);
}

bool CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return true;
  const UINT id = LOWORD(wParam);
  // A tab change arriving as a notification; SetActivePage restores the selection if a page
  // refuses.
  if (id == IDC_SHEET_TABS && HIWORD(wParam) == TCN_SELCHANGE) {
    SetActivePage(CTabCtrl(GetTabControl()).GetCurSel());
    return true;
  }
  if (id == ID_APPLY_NOW) {
    OnApplyNow();
    return true;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto pageOf = [this](WPARAM handle) -> CPropertyPage* {
    for (CPropertyPage* page : m_pages)
      if (page->GetSafeHwnd() && reinterpret_cast<WPARAM>(page->GetSafeHwnd()) == handle) return page;
    return nullptr;
  };
  switch (message) {
    case PSM_SETCURSEL: {
      // A page handle in lParam wins over the index; an unknown handle gives index -1, and the
      // call returns 0.
      const int index = lParam ? GetPageIndex(pageOf(static_cast<WPARAM>(lParam))) : static_cast<int>(wParam);
      return SetActivePage(index) ? 1 : 0;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      // The handle comes from SetModified; an unknown handle still refreshes the Apply button.
      if (CPropertyPage* page = pageOf(wParam)) page->m_modified = message == PSM_CHANGED;
      UpdateApplyButton();
      return 0;
    case PSM_APPLY: OnApplyNow(); return 1;
    case PSM_GETCURRENTPAGEHWND: return GetActivePage() ? reinterpret_cast<LRESULT>(GetActivePage()->GetSafeHwnd()) : 0;
    case WM_FINDDLGITEM:
      // Dialog item lookups search the active page first, then the sheet's own controls.
      if (CPropertyPage* active = GetActivePage(); active && active->GetSafeHwnd())
        if (CWnd* item = active->GetDlgItem(static_cast<UINT>(wParam))) return reinterpret_cast<LRESULT>(item->GetSafeHwnd());
      return CDialog::DefWindowProc(message, wParam, lParam);
    default: return CDialog::DefWindowProc(message, wParam, lParam);
  }
}

}  // namespace framework
