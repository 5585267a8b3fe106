#pragma once
// The view: the child window that fills the frame's client area and draws its document. A view
// paints by OnDraw on the paint device context; commands reach it before its document.
#include "framework/wnd.h"

namespace framework {

class CDC;
class CDocument;

class CView : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();

  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate() { Invalidate(); }
  bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

 protected:
  friend class CDocument;
  friend class CDocTemplate;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  CDocument* m_pDocument = nullptr;
};

}  // namespace framework
