#pragma once
// The frame window: a top-level window with the menu bar and accelerators of its resource, a
// view filling its client area, command routing (active view and its document, the frame, the
// application), update-UI before a menu shows, size limits from WM_GETMINMAXINFO, maximise as
// the frame's own state (never the window manager's), and the title "App - Document".
#include <QMenuBar>
#include <QPointer>
#include <memory>
#include <vector>

#include "framework/menu.h"
#include "framework/wnd.h"

class QMenu;

namespace framework {

class CView;
class CDocument;

inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr uint32_t FWS_ADDTOTITLE = 0x8000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

class CFrameWnd : public CWnd {
 public:
  CFrameWnd();
  ~CFrameWnd() override;
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  // Creates the frame with the menu, accelerators and title (string resourceId when present)
  // of that resource id.
  virtual bool LoadFrame(UINT resourceId, uint32_t style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr);
  virtual bool PreCreateWindow(CREATESTRUCT& cs);

  CView* GetActiveView() const { return m_activeView; }
  // The frame hands the keyboard focus it is given to its active view, as Windows frames do: a
  // click on the menu bar or another part of the frame leaves the keys with the view.
  void SetActiveView(CView* view);
  CDocument* GetActiveDocument() const;
  // Places the view in the client area.
  virtual void RecalcLayout(bool notify = true);
  // The title before " - " and the document's title.
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetTitle() const { return m_strTitle; }
  virtual void OnUpdateFrameTitle(bool addToTitle);

  CMenu* GetMenu() { return m_menu.get(); }
  // Shows the menu model again after it changed outside a popup's opening.
  void DrawMenuBar();
  QMenuBar* MenuBarWidget() const { return m_menuBar; }
  // Asks the update-UI handlers about every item of menu and applies their answers to it.
  void UpdateMenuItems(CMenu* menu);

  bool ShowWindow(int command) override;
  bool IsZoomed() const override { return m_maximizedState; }

  bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateKey(UINT virtualKey, bool control, bool shift, bool alt) override;
  QWidget* CreateWidget(QWidget* parentWidget) override;
  CRect ClientAreaInWidget() const override;
  void PostNcDestroy() override;
  virtual void OnClose();
  // Opens every dropped file as a document.
  virtual void OnDropFiles(HDROP drop);
  // The size limits the frame answers to WM_GETMINMAXINFO, applied to its widget.
  MINMAXINFO QueryMinMaxInfo();
  void ApplySizeLimits();

  std::string m_strTitle;

 private:
  void BuildMenuBar();
  void FillQtMenu(QMenu* qtMenu, CMenu* menu);
  bool IsCommandEnabled(UINT id);

  std::unique_ptr<CMenu> m_menu;
  QPointer<QMenuBar> m_menuBar;
  std::vector<AcceleratorResource> m_accelerators;
  CView* m_activeView = nullptr;
};

}  // namespace framework
