#include "cdrecord/writing_toc_dlg.h"

#include "faceplate/gdi_helpers.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_bitmap_ids.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

// The window at the frame's place: it paints the frame it was last given through the mask, on
// the dialog's button face, whenever it is painted.
class CWritingTocDlg::CFrameSite final : public framework::CWnd {
 public:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(framework::CWnd::StaticMap(), {
        framework::MapMessage<CFrameSite>(platform::WM_PAINT, &CFrameSite::OnPaint),
    });
    return &map;
  }
  void SetFrame(framework::CBitmap* frame, framework::CBitmap* mask) {
    m_frame = frame;
    m_mask = mask;
    Invalidate(false);
    // Put on the screen at the tick: the device library, holding the dialog's thread while the
    // table of contents is written, lets the window system paint only at its own turns.
    UpdateWindow();
  }

 private:
  platform::LRESULT OnPaint(platform::WPARAM, platform::LPARAM) {
    framework::CPaintDC dc(this);
    framework::CRect client;
    GetClientRect(client);
    // Around the disc the dialog's own face shows, as through the mask.
    framework::CWnd* dialog = GetParent();
    app::FillSolidRect(&dc, client, dialog ? dialog->FaceColor() : framework::GetSysColor(framework::COLOR_BTNFACE));
    if (m_frame) app::DrawBitmap(&dc, m_frame, nullptr, 0, 0, -1, -1, 0, 0, m_mask);
    return 0;
  }

  framework::CBitmap* m_frame = nullptr;
  framework::CBitmap* m_mask = nullptr;
};

CWritingTocDlg::CWritingTocDlg(framework::CWnd* parent) : CDialog(IDD_CDR_WRITING_TOC, parent) {}

CWritingTocDlg::~CWritingTocDlg() {
  if (m_timerRunning && GetSafeHwnd()) KillTimer(kAnimationTimer);
  if (m_site && m_site->GetSafeHwnd()) m_site->DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

const framework::MessageMap* CWritingTocDlg::GetMessageMap() const {
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<CWritingTocDlg>(platform::WM_TIMER, &CWritingTocDlg::OnTimer),
  });
  return &map;
}

bool CWritingTocDlg::CreateModeless() { return CreateFromTemplate(nullptr); }

framework::CWnd* CWritingTocDlg::AnimationWindow() const { return m_site.get(); }

void CWritingTocDlg::Show() {
  if (!GetSafeHwnd()) return;
  if (!m_frame1) m_frame1 = app::LoadFaceplateBitmap(IDB_WRITING_TOC_FRAME_1, nullptr);
  if (!m_frame2) m_frame2 = app::LoadFaceplateBitmap(IDB_WRITING_TOC_FRAME_2, nullptr);
  if (!m_mask) m_mask = app::LoadFaceplateBitmap(IDB_WRITING_TOC_MASK, nullptr);
  if (!m_site && m_frame1) {
    const framework::CSize size = m_frame1->GetSize();
    auto site = std::make_unique<CFrameSite>();
    if (site->Create("", framework::WS_CHILD | framework::WS_VISIBLE,
                     framework::CRect{kFrameX, kFrameY, kFrameX + size.cx, kFrameY + size.cy}, this, 0))
      m_site = std::move(site);
  }
  ShowWindow(framework::SW_SHOW);
  if (!m_timerRunning) m_timerRunning = SetTimer(kAnimationTimer, kAnimationMs) != 0;
}

void CWritingTocDlg::DrawNextFrame() {
  // The second frame first, then the two in turn.
  framework::CBitmap* frame = m_framesDrawn % 2 == 0 ? m_frame2.get() : m_frame1.get();
  ++m_framesDrawn;
  if (m_site) m_site->SetFrame(frame, m_mask.get());
}

platform::LRESULT CWritingTocDlg::OnTimer(platform::WPARAM wParam, platform::LPARAM) {
  if (wParam == kAnimationTimer && m_timerRunning) DrawNextFrame();
  return 0;
}

}  // namespace cdrecord
