#pragma once
// The ComboBoxEx ("ComboBoxEx32"): a combo box whose items carry an image of an image list
// besides their text and item data. Items are inserted at an index (CBEM_INSERTITEM, -1: at the
// end), read (CBEM_GETITEM), changed and deleted; the combo messages of a plain combo box (count,
// selection, texts, item data) work on it by number too. A selection the user makes is told to
// the parent as WM_COMMAND (id, CBN_SELCHANGE). Styles: CBS_DROPDOWN takes typing,
// CBS_DROPDOWNLIST does not; text typed over the selected item leaves no item selected.
//
// Every operation is a message to the control's handle; see common_ctrl.h for threads.
#include <string>

#include "framework/common_ctrl.h"

namespace framework {

class CImageList;

inline constexpr UINT CBEM_INSERTITEM = platform::WM_USER + 1;
inline constexpr UINT CBEM_SETIMAGELIST = platform::WM_USER + 2;
inline constexpr UINT CBEM_GETIMAGELIST = platform::WM_USER + 3;
inline constexpr UINT CBEM_GETITEM = platform::WM_USER + 4;
inline constexpr UINT CBEM_SETITEM = platform::WM_USER + 5;
inline constexpr UINT CBEM_DELETEITEM = 0x0144;  // the combo box's CB_DELETESTRING

inline constexpr UINT CBEIF_TEXT = 0x1;
inline constexpr UINT CBEIF_IMAGE = 0x2;
inline constexpr UINT CBEIF_SELECTEDIMAGE = 0x4;
inline constexpr UINT CBEIF_LPARAM = 0x20;

struct COMBOBOXEXITEM {
  UINT mask = 0;
  intptr_t iItem = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  LPARAM lParam = 0;
};

class CComboBoxEx : public CCommonCtrl {
 public:
  CComboBoxEx();
  ~CComboBoxEx() override;

  // The new item's index, or -1.
  int InsertItem(const COMBOBOXEXITEM& item);
  bool GetItem(COMBOBOXEXITEM& item) const;
  bool SetItem(const COMBOBOXEXITEM& item);
  // The number of items left, or -1 for an index outside the list.
  int DeleteItem(int index);
  void ResetContent();
  int GetCount() const;
  // -1 when no item is selected, or when the field shows typed text that is not the item's.
  int GetCurSel() const;
  // -1 clears the selection; -1 back for an index outside the list.
  int SetCurSel(int index);
  std::string GetItemText(int index) const;
  LPARAM GetItemData(int index) const;
  // Not owned. The previous one.
  CImageList* SetImageList(CImageList* list);
  // The text the combo shows (typed or chosen).
  std::string GetEditText() const;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int DoInsert(const COMBOBOXEXITEM& item);
  bool DoGet(COMBOBOXEXITEM& item) const;
  bool DoSet(const COMBOBOXEXITEM& item);
  void ApplyImage(int index, int image);

  CImageList* m_images = nullptr;
};

}  // namespace framework
