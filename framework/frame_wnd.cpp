/*
 * Builds a top-level frame on Qt and routes its commands and keys. LoadFrame takes the title, menu
 * model, accelerators and icons of one resource id and creates the window hidden. CreateWidget
 * then puts a Qt menu bar over that menu model. Each popup is filled only when it opens:
 * WM_INITMENUPOPUP is sent first, then the update-UI handlers mark its items, then the Qt menu is
 * rebuilt from the model. Chosen items and matched accelerators come back as WM_COMMAND, and
 * OnCmdMsg passes commands to the active view, then the frame, then the application. Maximising is
 * kept in m_maximizedState with the normal rectangle saved, not left to the window manager.
 */
#include "framework/frame_wnd.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include "framework/cmd_ui.h"
#include "framework/doc_template.h"
#include "framework/icon.h"
#include "framework/document.h"
#include "framework/qt_menu.h"
#include "framework/qt_text.h"
#include "framework/resource/resource_module.h"
#include "framework/view.h"
#include "framework/win_app.h"

namespace framework {

namespace {

// The update-UI answers for one menu item, written into the menu model.
class MenuItemCmdUI : public CCmdUI {
 public:
  // Takes the command id from the item at position; m_pMenu and m_nIndex are the base fields the
  // overrides below use to find that item again.
  MenuItemCmdUI(CMenu* menu, int position) : CCmdUI(menu->GetMenuItemID(position)) {
    m_pMenu = menu;
    m_nIndex = position;
  }
  // The answer is kept in the base and also written into the menu model by position, so the Qt
  // menu filled afterwards shows the item greyed.
  void Enable(bool on) override {
    CCmdUI::Enable(on);
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  }
  // When no item is found at the position, only the base keeps the text.
  void SetText(const std::string& text) override {
    CCmdUI::SetText(text);
    if (CMenu::Item* item = m_pMenu->FindItem(m_nIndex, MF_BYPOSITION)) item->text = text;
  }
};

}  // namespace

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

const MessageMap* CFrameWnd::StaticMap() {
  static const MessageMap map(CWnd::StaticMap(), {});
  return &map;
}

bool CFrameWnd::PreCreateWindow(CREATESTRUCT&) { return true; }

// The window starts at 400 by 300 at the origin, and PreCreateWindow may change cs or refuse.
// Create uses m_strTitle, so a title set before LoadFrame is kept, and a name changed in cs by
// PreCreateWindow does not reach it. WS_VISIBLE is removed, so the frame appears only through
// ShowWindow.
bool CFrameWnd::LoadFrame(UINT resourceId, uint32_t style, CWnd* parent) {
  CREATESTRUCT cs;
  cs.style = style;
  cs.x = 0, cs.y = 0, cs.cx = 400, cs.cy = 300;
  std::string title;
  if (LoadString(resourceId, title)) {
    // The document string's first part is the frame's title.
    cs.name = title.substr(0, title.find('\n'));
  } else if (CWinApp* app = AfxGetApp()) {
    cs.name = app->m_pszAppName;
  }
  if (m_strTitle.empty()) m_strTitle = cs.name;
  if (!PreCreateWindow(cs)) return false;
  m_menu = std::make_unique<CMenu>();
  // Without a menu resource m_menu stays null, and CreateWidget then makes no menu bar.
  if (!m_menu->LoadMenu(resourceId)) m_menu.reset();
  if (auto module = AppResourceModule())
    if (const auto* table = module->FindAccelerators(resourceId)) m_accelerators = *table;
  if (!Create(m_strTitle, cs.style & ~WS_VISIBLE, CRect{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy}, parent, 0)) return false;
  // The frame's icon is the resource's own, in both sizes the window system shows.
  for (const bool big : {true, false})
    if (std::unique_ptr<CIcon> icon = LoadIconResource(resourceId, big ? kBigIconSide : kSmallIconSide, big ? kBigIconSide : kSmallIconSide))
      SetIcon(icon.get(), big);
  return true;
}

QWidget* CFrameWnd::CreateWidget(QWidget* parentWidget) {
  QWidget* widget = CWnd::CreateWidget(parentWidget);
  if (m_menu) {
    m_menuBar = new QMenuBar(widget);
    m_menuBar->setNativeMenuBar(false);
    BuildMenuBar();
  }
  return widget;
}

// Lays the menu bar across the top at its preferred height and starts the client area below it.
// Clamping to bottom keeps the area from inverting: with a 22-pixel menu bar in a 15-pixel widget,
// top and bottom are both 15, an empty area.
CRect CFrameWnd::ClientAreaInWidget() const {
  CRect area = CWnd::ClientAreaInWidget();
  if (m_menuBar && Widget()) {
    int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, Widget()->width(), menuHeight);
    area.top = std::min(menuHeight, area.bottom);
  }
  return area;
}

// Only popup items of the top-level menu become Qt menus; plain commands on the bar are skipped.
// The captured i becomes the low word of WM_INITMENUPOPUP's lParam.
void CFrameWnd::BuildMenuBar() {
  if (!m_menuBar || !m_menu) return;
  ClearQtMenuBar(m_menuBar);
  for (int i = 0; i < m_menu->GetMenuItemCount(); ++i) {
    CMenu* popup = m_menu->GetSubMenu(i);
    const CMenu::Item& item = m_menu->Items()[i];
    if (!popup) continue;
    QMenu* qtMenu = m_menuBar->addMenu(ToQString(item.text));
    QObject::connect(qtMenu, &QMenu::aboutToShow, qtMenu, [this, qtMenu, popup, i] {
      SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(i, 0));
      FillQtMenu(qtMenu, popup);
    });
  }
}

void CFrameWnd::DrawMenuBar() { BuildMenuBar(); }

// Separators and popups are skipped, because they are not commands.
void CFrameWnd::UpdateMenuItems(CMenu* menu) {
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    const CMenu::Item& item = menu->Items()[i];
    if (item.popup || item.separator) continue;
    MenuItemCmdUI ui(menu, i);
    // A command no handler answers for is disabled, as nothing would run it.
    if (!ui.DoUpdate(this)) menu->EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
    // A handler may move m_nIndex forward; the loop then resumes after that position and never
    // goes back.
    i = std::max(i, ui.m_nIndex);
  }
}

// Update-UI runs before the Qt menu is filled, so it shows the handlers' answers. Submenus are
// prepared the same way, recursively, when they open.
void CFrameWnd::FillQtMenu(QMenu* qtMenu, CMenu* menu) {
  UpdateMenuItems(menu);
  QtMenuHooks hooks;
  hooks.openSubmenu = [this](QMenu* sub, CMenu* popup, int position) {
    SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    FillQtMenu(sub, popup);
  };
  hooks.addedCommand = [this](QAction* action, UINT id) {
    QObject::connect(action, &QAction::triggered, action, [this, id] { SendMessage(platform::WM_COMMAND, id, 0); });
  };
  framework::FillQtMenu(qtMenu, *menu, hooks);
}

void CFrameWnd::SetActiveView(CView* view) {
  m_activeView = view;
  if (Widget()) Widget()->setFocusProxy(view ? view->Widget() : nullptr);
}

CDocument* CFrameWnd::GetActiveDocument() const { return m_activeView ? m_activeView->GetDocument() : nullptr; }

bool CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
  if (m_activeView && m_activeView->OnCmdMsg(id, code, ui)) return true;
  if (CWnd::OnCmdMsg(id, code, ui)) return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, ui);
}

// Returns false when no handler answers for the command. A handler that answers without calling
// Enable leaves the command enabled.
bool CFrameWnd::IsCommandEnabled(UINT id) {
  CCmdUI ui(id);
  if (!ui.DoUpdate(this)) return false;
  return ui.m_enabled.value_or(true);
}

// A virtual-key entry needs its exact Ctrl, Shift and Alt state. Entries 1 to 26 are control
// letters: key 3 is 'A'+2, which is Ctrl+C. Other characters match only without Ctrl or Alt,
// whatever Shift is. The first matching entry consumes the key even when its command is disabled.
bool CFrameWnd::PreTranslateKey(UINT virtualKey, bool control, bool shift, bool alt) {
  for (const AcceleratorResource& accel : m_accelerators) {
    bool matches;
    if (accel.flags & kAccelVirtKey) {
      matches = accel.key == virtualKey && control == ((accel.flags & kAccelControl) != 0) &&
                shift == ((accel.flags & kAccelShift) != 0) && alt == ((accel.flags & kAccelAlt) != 0);
    } else if (accel.key >= 1 && accel.key <= 26) {
      matches = control && !alt && virtualKey == static_cast<UINT>('A' + accel.key - 1);  // "^X"
    } else {
      matches = !control && !alt && virtualKey == accel.key;
    }
    if (!matches) continue;
    // A disabled command is not run, as its menu item could not be chosen either.
    if (IsCommandEnabled(accel.command)) SendMessage(platform::WM_COMMAND, accel.command | (1u << 16), 0);
    return true;
  }
  return false;
}

// Only the child with id AFX_IDW_PANE_FIRST is resized, to the whole client area; other children
// stay where they are.
void CFrameWnd::RecalcLayout(bool) {
  CRect client;
  GetClientRect(client);
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) pane->MoveWindow(client, true);
}

void CFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
  CDocument* document = GetActiveDocument();
  if (addToTitle && document && (m_style & FWS_ADDTOTITLE))
    SetWindowText(m_strTitle + " - " + document->GetTitle());
  else
    SetWindowText(m_strTitle);
}

MINMAXINFO CFrameWnd::QueryMinMaxInfo() {
  MINMAXINFO info;
  // These defaults go out with WM_GETMINMAXINFO, and handlers may change them. Without a primary
  // screen they are 1024 by 768.
  QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
  info.ptMaxSize = {screen.width(), screen.height()};
  info.ptMaxPosition = {0, 0};
  info.ptMinTrackSize = {1, 1};
  info.ptMaxTrackSize = {screen.width(), screen.height()};
  SendMessage(platform::WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

void CFrameWnd::ApplySizeLimits() {
  if (!Widget()) return;
  MINMAXINFO info = QueryMinMaxInfo();
  // Clamped to at least 1, because Qt takes no zero or negative size limits.
  Widget()->setMinimumSize(std::max(info.ptMinTrackSize.x, 1), std::max(info.ptMinTrackSize.y, 1));
  Widget()->setMaximumSize(std::max(info.ptMaxTrackSize.x, 1), std::max(info.ptMaxTrackSize.y, 1));
}

// Returns whether the frame was visible before the call.
bool CFrameWnd::ShowWindow(int command) {
  if (!Widget()) return false;
  bool wasVisible = Widget()->isVisible();
  ApplySizeLimits();
  if (command == SW_SHOWMAXIMIZED) {
    // The frame's own maximised state: the size and place WM_GETMINMAXINFO gives.
    MINMAXINFO info = QueryMinMaxInfo();
    // Saved only on the first maximise, so maximising again keeps the rectangle from before the
    // first one.
    if (!m_maximizedState) GetWindowRect(m_normalRect);
    m_maximizedState = true;
    int width = std::min(info.ptMaxSize.x, info.ptMaxTrackSize.x), height = std::min(info.ptMaxSize.y, info.ptMaxTrackSize.y);
    Widget()->setGeometry(info.ptMaxPosition.x, info.ptMaxPosition.y, width, height);
    if (Widget()->isMinimized()) Widget()->showNormal();
    Widget()->show();
    RecalcLayout();
    return wasVisible;
  }
  // A frame that is minimised while maximised stays maximised on restore.
  if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && m_maximizedState && !Widget()->isMinimized()) {
    m_maximizedState = false;
    Widget()->setGeometry(m_normalRect.left, m_normalRect.top, m_normalRect.Width(), m_normalRect.Height());
  }
  CWnd::ShowWindow(command);
  RecalcLayout();
  return wasVisible;
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnDropFiles(HDROP drop) {
  CWinApp* app = AfxGetApp();
  // A count of 0xFFFFFFFF asks DragQueryFile for the number of dropped files. DragFinish runs even
  // when there is no application.
  UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && app; ++i) app->OpenDocumentFile(drop->files[i]);
  DragFinish(drop);
}

LRESULT CFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case platform::WM_CLOSE: OnClose(); return 0;
    case platform::WM_SIZE: RecalcLayout(); return 0;
    case platform::WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case platform::WM_SYSCOMMAND:
      // The low four bits of a system command are masked off, and commands not listed here are
      // swallowed.
      switch (wParam & 0xFFF0) {
        case platform::SC_MAXIMIZE: ShowWindow(SW_SHOWMAXIMIZED); return 0;
        case platform::SC_RESTORE: ShowWindow(SW_RESTORE); return 0;
        case platform::SC_MINIMIZE: ShowWindow(SW_MINIMIZE); return 0;
        case platform::SC_CLOSE: SendMessage(platform::WM_CLOSE); return 0;
        default: return 0;
      }
    case platform::WM_DESTROY:
      // Only the main window's destruction clears m_pMainWnd and ends the message loop.
      if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        platform::PostQuitMessage(0);
      }
      return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

// The template drops its pointer to this frame before the frame deletes itself, so frames must be
// allocated with new and not used after this call.
void CFrameWnd::PostNcDestroy() {
  if (CWinApp* app = AfxGetApp())
    if (CDocTemplate* docTemplate = app->GetDocTemplate(); docTemplate && docTemplate->GetFrame() == this) docTemplate->ForgetFrame();
  delete this;
}

}  // namespace framework
