#include "app/player_view.h"

#include <cstdio>

#include "app/player_app.h"
#include "app/player_engine.h"
#include "framework/dc.h"
#include "framework/frame_wnd.h"
#include "framework/sys_colors.h"
#include "resources/network_dialog_ids.h"
#include "resources/resource.h"

namespace app {

namespace {


}  // namespace

CTavoroMusicPlayerView::~CTavoroMusicPlayerView() {
  CloseStatistics();
  if (CPlayerEngine* engine = PlayerEngine()) {
    SetPlayerEngine(nullptr);
    delete engine;
  }
}

const framework::MessageMap* CTavoroMusicPlayerView::GetMessageMap() const {
  static const framework::MessageMap map(framework::CView::StaticMap(), {
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_KEYDOWN, &CTavoroMusicPlayerView::OnKeyDown),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_TIMER, &CTavoroMusicPlayerView::OnTimer),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_DESTROY, &CTavoroMusicPlayerView::OnDestroy),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_ART, ID_VIEW_ART, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_PROMO, ID_VIEW_PROMO, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_NOTES, ID_VIEW_CREDITS, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_TRACKS, ID_VIEW_TRACKS, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommand<CTavoroMusicPlayerView>(ID_VIEW_MEDIA, &CTavoroMusicPlayerView::OnToggleMode),
      framework::MapCommand<CTavoroMusicPlayerView>(ID_VIEW_STATISTICS, &CTavoroMusicPlayerView::OnViewStatistics),
  });
  return &map;
}

bool CTavoroMusicPlayerView::Create(const std::string& title, uint32_t style, const framework::CRect& rect,
                                    framework::CWnd* parent, platform::UINT id) {
  if (!framework::CView::Create(title, style, rect, parent, id)) return false;
  CPlayerEngine* engine = PlayerEngine();
  if (!engine) {
    engine = new CPlayerEngine();
    SetPlayerEngine(engine);
  }
  engine->Attach(this);
  CTavoroMusicPlayerApp* app = PlayerApp();
  engine->SetMode(app && app->GetSettings()->GetViewMode() == 2 ? 1 : 0);
  m_timerSet = SetTimer(kClockTimer, CPlayerEngine::kClockMs) != 0;
  return true;
}

void CTavoroMusicPlayerView::OnDraw(framework::CDC* dc) {
  framework::CRect client;
  GetClientRect(client);
  dc->FillSolidRect(client, framework::GetSysColor(framework::COLOR_BTNFACE));
  CPlayerEngine* engine = PlayerEngine();
  if (!engine) return;
  dc->SetBkColor(framework::GetSysColor(framework::COLOR_BTNFACE));
  dc->SetTextColor(framework::GetSysColor(framework::COLOR_BTNTEXT));
  const int second = engine->GetShownSecond() < 0 ? 0 : engine->GetShownSecond();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", second / 60 % 100, second % 60);
  dc->TextOut(12, 12, engine->GetTitle());
  dc->TextOut(12, 36, engine->GetStatusText());
  dc->TextOut(12, 60, time);
}

platform::LRESULT CTavoroMusicPlayerView::OnKeyDown(platform::WPARAM key, platform::LPARAM lParam) {
  if (CPlayerEngine* engine = PlayerEngine()) engine->OnSpaceKey(static_cast<unsigned>(key));
  return DefWindowProc(platform::WM_KEYDOWN, key, lParam);
}

platform::LRESULT CTavoroMusicPlayerView::OnTimer(platform::WPARAM id, platform::LPARAM lParam) {
  if (id == kClockTimer)
    if (CPlayerEngine* engine = PlayerEngine()) engine->OnTimer();
  return DefWindowProc(platform::WM_TIMER, id, lParam);
}

platform::LRESULT CTavoroMusicPlayerView::OnDestroy(platform::WPARAM wParam, platform::LPARAM lParam) {
  const platform::LRESULT result = DefWindowProc(platform::WM_DESTROY, wParam, lParam);
  if (m_timerSet) KillTimer(kClockTimer);
  m_timerSet = false;
  return result;
}

void CTavoroMusicPlayerView::OnSelectPanel(platform::UINT) {
  // Panels are pages of the face, drawn once faceplates are.
  Invalidate(false);
}

void CTavoroMusicPlayerView::OnToggleMode() {
  CPlayerEngine* engine = PlayerEngine();
  framework::CFrameWnd* frame = GetParentFrame();
  if (!engine || !frame) return;
  if (engine->GetMode() == 1) {
    engine->SetMode(0);
    frame->ShowWindow(framework::SW_SHOWNORMAL);
  } else {
    engine->SetMode(1);
    frame->ShowWindow(framework::SW_SHOWMAXIMIZED);
  }
}

void CTavoroMusicPlayerView::OnViewStatistics() {
  if (!m_statistics) {
    auto window = std::make_unique<CConnectionStatsDlg>(this, PlayerEngine());
    if (!window->Create(IDD_CONNECTION_STATS)) return;
    m_statistics = std::move(window);
  }
  m_statistics->ShowWindow(framework::SW_SHOW);
  m_statistics->BringWindowToTop();
}

void CTavoroMusicPlayerView::CloseStatistics() { m_closedStatistics.Close(std::move(m_statistics)); }

}  // namespace app
