#pragma once
// A property sheet the user can resize: its frame becomes sizable when it is created, it never
// gets smaller than it was after initialisation, its buttons follow the bottom-right corner,
// its tab control grows with it, and the active page is fitted into the tab control after
// every size change (and whenever WM_NSFLEX_REFITPAGE asks). Derived sheets veto OK and Apply
// through QueryApply.
#include <memory>

#include "framework/property_sheet.h"
#include "organizer/window/flex_layout.h"

inline constexpr framework::UINT WM_NSFLEX_REFITPAGE = 0x1400;

class CNSFlexPropertySheet : public framework::CPropertySheet {
 public:
  CNSFlexPropertySheet(const std::string& caption, framework::CWnd* parent = nullptr, framework::UINT startPage = 0,
                       void* applyContext = nullptr);
  ~CNSFlexPropertySheet() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // True lets OK and Apply go on; this class always agrees.
  virtual bool QueryApply(void* context);
  virtual void SetApplyContext(void* context) { m_applyContext = context; }

  bool OnInitDialog() override;
  framework::LRESULT OnRefitPage(framework::WPARAM = 0, framework::LPARAM = 0);

  CNSFlexLayout& Layout() { return *m_layout; }
  int MinimumWidth() const { return m_minimumWidth; }
  int MinimumHeight() const { return m_minimumHeight; }

 protected:
  framework::LRESULT OnCreate(framework::WPARAM, framework::LPARAM createStruct);
  framework::LRESULT OnSize(framework::WPARAM type, framework::LPARAM size);
  framework::LRESULT OnGetMinMaxInfo(framework::WPARAM, framework::LPARAM info);
  framework::LRESULT OnEraseBkgnd(framework::WPARAM dc, framework::LPARAM);
  void OnFlexOK();
  void OnFlexCancel();
  void OnFlexApplyNow();

 private:
  // The active page read its controls and QueryApply agreed.
  bool ActivePageAccepts();

  std::unique_ptr<CNSFlexLayout> m_layout;
  int m_minimumWidth = 0;
  int m_minimumHeight = 0;
  void* m_applyContext;
};
