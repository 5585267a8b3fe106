#pragma once
// CImageButton: the owner-drawn push button of the organizer pages, a small icon and the
// button's text side by side on a push-button face, with pressed, disabled and focus looks.
// The layout is automatic (icon 4 pixels from the left edge, the text in the room right of it
// 8 pixels on) until a fixed position is set for the icon or the text; -1 centres on that axis.
#include <memory>

#include "framework/button.h"
#include "framework/icon.h"

namespace organizer {

class CImageButton : public framework::CButton {
 public:
  CImageButton();
  ~CImageButton() override;

  // Loads the icon resource at that size; 0 when it cannot be loaded (the former icon stays).
  int SetIcon(framework::UINT resourceId, int width, int height);
  // Fixed positions; each turns the automatic layout off. The former position.
  framework::CPoint SetImagePos(int x, int y);
  framework::CPoint SetTextPos(int x, int y);
  void DrawItem(framework::LPDRAWITEMSTRUCT drawItem) override;

 private:
  int m_bAutoLayout = 1;
  framework::CPoint m_imagePos{-1, -1};
  framework::CPoint m_textPos{-1, -1};
  int m_nImageMargin = 4;
  int m_nTextGap = 8;
  std::unique_ptr<framework::CIcon> m_icon;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  framework::UINT m_nLastAction = 0;
  framework::UINT m_nLastState = 0;
};

}  // namespace organizer
