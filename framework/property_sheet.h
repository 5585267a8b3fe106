#pragma once
// A property sheet: pages behind the tabs of tab control 12320, with OK, Cancel, Apply (12321)
// and Help below, modal (DoModal) or modeless (Create). A page's window is made when its tab
// is first shown. OK lets each made page store its data (OnApply) and ends the sheet; Cancel
// ends it; Apply stores the pages' data and keeps the sheet open, and is enabled only while a
// page says it is modified. A modeless sheet shows none of the four buttons (they exist, hidden)
// and ends by destroying its window.
#include <atomic>
#include <string>
#include <vector>

#include "framework/dialog.h"

namespace framework {

class CPropertyPage;

inline constexpr UINT ID_APPLY_NOW = 12321;
inline constexpr UINT IDC_SHEET_TABS = 12320;
inline constexpr UINT IDHELP = 9;

// Sheet header flags.
inline constexpr uint32_t PSH_NOAPPLYNOW = 0x80;
inline constexpr uint32_t PSH_HASHELP = 0x200;

struct PROPSHEETHEADER {
  uint32_t dwFlags = 0;
  UINT nStartPage = 0;
};

class CPropertySheet : public CDialog {
 public:
  CPropertySheet(const std::string& caption, CWnd* parent = nullptr, UINT startPage = 0);
  CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
  ~CPropertySheet() override;
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  // Pages are owned by the caller; add them before the window is made.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  // Any thread may ask: a worker's report names the page active when it was made.
  int GetActiveIndex() const { return m_active.load(); }
  int GetPageIndex(const CPropertyPage* page) const;
  // Shows the page (made now if it was never shown) after the active one let go; false when
  // the active page refused or the index is outside the pages. Before the window exists it
  // chooses the start page.
  bool SetActivePage(int index);
  bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  CWnd* GetTabControl() const;
  void SetTitle(const std::string& title);

  using CDialog::Create;
  // Makes the sheet modeless; style WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME by
  // default, shown when it has WS_VISIBLE.
  bool Create(CWnd* parent = nullptr, uint32_t style = 0, uint32_t exStyle = 0);
  bool IsModeless() const { return m_modeless; }
  bool DestroyWindow() override;
  // A key (Qt's code) that reached the sheet's own window: true when PreTranslateKey took it.
  bool TranslateSheetKey(int qtKey, bool control, bool shift, bool alt);

  // Each made page stores its data; false (and that page shown) when one refuses.
  bool ApplyPages();
  // Ends the sheet: a modal one returns result from DoModal, a modeless one is destroyed.
  void EndSheet(int result);

  PROPSHEETHEADER m_psh;

 protected:
  bool BuildWindow(CWnd* parent) override;
  std::string AnswerKey() const override;
  // The active page's control of that id, else the first page whose template holds it (shown
  // now), else the sheet's own.
  CControl* AnswerControl(UINT id) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  QWidget* CreateWidget(QWidget* parentWidget) override;
  void EraseBackground() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void OnApplyNow();
  // The rectangle a page takes inside the tab control, in the sheet's client coordinates.
  CRect PageRect() const;

 private:
  bool BuildSheet(CWnd* parent, uint32_t style, uint32_t exStyle);
  void UpdateApplyButton();

  std::string m_caption;
  CWnd* m_parentWindow;
  std::vector<CPropertyPage*> m_pages;
  std::vector<CWnd*> m_ownWindows;  // tab control and buttons, deleted with the sheet
  // Changed on the window's thread only; read by any (GetActiveIndex).
  std::atomic<int> m_active{-1};
  bool m_modeless = false;
};

}  // namespace framework
