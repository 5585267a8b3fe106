/*
 * Paints through OnDraw when WM_PAINT reaches default handling, offers commands to its own map
 * before its document's, and on final destruction leaves its document and its frame's active view
 * before deleting itself.
 */
#include "framework/view.h"

#include "framework/dc.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"

namespace framework {

const MessageMap* CView::StaticMap() {
  static const MessageMap map(CWnd::StaticMap(), {});
  return &map;
}

bool CView::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
  if (CWnd::OnCmdMsg(id, code, ui)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui);
}

LRESULT CView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == platform::WM_PAINT) {
    CPaintDC dc(this);
    OnDraw(&dc);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

void CView::PostNcDestroy() {
  if (m_pDocument) m_pDocument->RemoveView(this);
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr);
  // The view ends with its window, so it must have been made with new and must not be used once
  // DestroyWindow returns.
  delete this;
}

}  // namespace framework
