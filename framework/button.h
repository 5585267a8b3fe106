#pragma once
// Buttons that draw themselves (BS_OWNERDRAW): whenever the button must look different, its
// parent gets WM_DRAWITEM (wParam the id, lParam a DRAWITEMSTRUCT); a parent that does not
// take it (answers 0) leaves it to the button's own DrawItem. The context draws into the
// button's persistent image, so a focus rectangle drawn again (ODA_FOCUS) removes itself.
#include "framework/control.h"

namespace framework {

class CDC;

inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1;
inline constexpr UINT ODS_DISABLED = 0x4;
inline constexpr UINT ODS_FOCUS = 0x10;

struct DRAWITEMSTRUCT {
  UINT CtlType = ODT_BUTTON;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  HWND hwndItem = nullptr;
  CDC* hDC = nullptr;
  CRect rcItem;
  uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class CButton : public CControl {
 public:
  CButton() : CControl("BUTTON") {}
  // The owner-draw virtual: draws the button as the structure says.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
};

}  // namespace framework
