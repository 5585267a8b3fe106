#include "cdrecord/writing_toc_dlg.h"

#include "app/faceplate/gdi_helpers.h"
#include "framework/dc.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_bitmap_ids.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

CWritingTocDlg::CWritingTocDlg(framework::CWnd* parent) : CDialog(IDD_CDR_WRITING_TOC, parent) {}

CWritingTocDlg::~CWritingTocDlg() {
  if (m_timerRunning && GetSafeHwnd()) KillTimer(kAnimationTimer);
  if (GetSafeHwnd()) DestroyWindow();
}

const framework::MessageMap* CWritingTocDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CWritingTocDlg>(platform::WM_TIMER, &CWritingTocDlg::OnTimer),
  });
  return &map;
}

bool CWritingTocDlg::CreateModeless() { return CreateFromTemplate(nullptr); }

void CWritingTocDlg::Show() {
  if (!GetSafeHwnd()) return;
  ShowWindow(framework::SW_SHOW);
  if (!m_frame1) m_frame1 = app::LoadFaceplateBitmap(IDB_WRITING_TOC_FRAME_1, nullptr);
  if (!m_frame2) m_frame2 = app::LoadFaceplateBitmap(IDB_WRITING_TOC_FRAME_2, nullptr);
  if (!m_mask) m_mask = app::LoadFaceplateBitmap(IDB_WRITING_TOC_MASK, nullptr);
  if (!m_timerRunning) m_timerRunning = SetTimer(kAnimationTimer, kAnimationMs) != 0;
}

void CWritingTocDlg::DrawNextFrame() {
  // The second frame first, then the two in turn.
  framework::CBitmap* frame = m_framesDrawn % 2 == 0 ? m_frame2.get() : m_frame1.get();
  ++m_framesDrawn;
  if (!frame) return;
  {
    framework::CClientDC dc(this);
    app::DrawBitmap(&dc, frame, nullptr, kFrameX, kFrameY, -1, -1, 0, 0, m_mask.get());
  }
  // The device library holds this thread while the table of contents is written and delivers
  // only its queue's messages: the frame is put on the screen now, not at the next paint.
  UpdateWindow();
}

platform::LRESULT CWritingTocDlg::OnTimer(platform::WPARAM wParam, platform::LPARAM) {
  if (wParam == kAnimationTimer && m_timerRunning) DrawNextFrame();
  return 0;
}

}  // namespace cdrecord
