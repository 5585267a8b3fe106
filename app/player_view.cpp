/*
 * Shows the player's face in a window and passes its input to the player engine, which does the
 * drawing and the playing. When none is linked, Create makes the engine and links it, and the
 * destructor deletes whatever engine is still linked. A clock timer ticks the engine and is
 * stopped while the engine says the clock can sleep; the engine wakes it again through the waker
 * that Create hands over and OnDestroy takes back. View commands pick a panel, switch between the
 * compact and expanded modes, or open the connection statistics window, which is kept until it is
 * closed.
 */
#include "app/player_view.h"

#include <cstdio>

#include "app/player_app.h"
#include "app/player_doc.h"
#include "app/engine/player_engine.h"
#include "app/test_trace.h"
#include "framework/dc.h"
#include "framework/cmd_ui.h"
#include "framework/frame_wnd.h"
#include "framework/resource/resource_module.h"
#include "framework/sys_colors.h"
#include "resources/network_dialog_ids.h"
#include "resources/resource.h"

namespace app {

CTavoroMusicPlayerView::~CTavoroMusicPlayerView() {
  // The statistics window goes first; the engine is unlinked before it is deleted, so nothing
  // reaches the freed engine through PlayerEngine().
  CloseStatistics();
  if (CPlayerEngine* engine = PlayerEngine()) {
    SetPlayerEngine(nullptr);
    delete engine;
  }
}

const framework::MessageMap* CTavoroMusicPlayerView::GetMessageMap() const {
  // Built once and chained to the base view's map, so messages not listed here go to CView. The
  // notes-to-credits range also takes the IDs between those two; OnSelectPanel maps each one it
  // knows to a panel.
  static const framework::MessageMap map(framework::CView::StaticMap(), {
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_KEYDOWN, &CTavoroMusicPlayerView::OnKeyDown),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_ERASEBKGND, &CTavoroMusicPlayerView::OnEraseBackground),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_LBUTTONDOWN, &CTavoroMusicPlayerView::OnLButtonDown),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_LBUTTONUP, &CTavoroMusicPlayerView::OnLButtonUp),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_MOUSEMOVE, &CTavoroMusicPlayerView::OnMouseMove),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_TIMER, &CTavoroMusicPlayerView::OnTimer),
      framework::MapMessage<CTavoroMusicPlayerView>(platform::WM_DESTROY, &CTavoroMusicPlayerView::OnDestroy),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_ART, ID_VIEW_ART, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_PROMO, ID_VIEW_PROMO, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_NOTES, ID_VIEW_CREDITS, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommandRange<CTavoroMusicPlayerView>(ID_VIEW_TRACKS, ID_VIEW_TRACKS, &CTavoroMusicPlayerView::OnSelectPanel),
      framework::MapCommand<CTavoroMusicPlayerView>(ID_VIEW_MEDIA, &CTavoroMusicPlayerView::OnToggleMode),
      framework::MapUpdateCommandUI<CTavoroMusicPlayerView>(ID_VIEW_MEDIA, &CTavoroMusicPlayerView::OnUpdateToggleMode),
      framework::MapCommand<CTavoroMusicPlayerView>(ID_VIEW_STATISTICS, &CTavoroMusicPlayerView::OnViewStatistics),
  });
  return &map;
}

bool CTavoroMusicPlayerView::Create(const std::string& title, uint32_t style, const framework::CRect& rect,
                                    framework::CWnd* parent, platform::UINT id) {
  if (!framework::CView::Create(title, style, rect, parent, id)) return false;
  CPlayerEngine* engine = PlayerEngine();
  if (!engine) {
    // The document makes the engine; one made here serves the document the view shows.
    engine = new CPlayerEngine(dynamic_cast<CTavoroMusicPlayerDoc*>(GetDocument()));
    SetPlayerEngine(engine);
  }
  engine->Attach(this);
  CTavoroMusicPlayerApp* app = PlayerApp();
  // Without an application object the face starts compact.
  engine->SetMode(app && app->GetSettings()->GetViewMode() == kViewModeExpanded ? ViewMode::kExpanded : ViewMode::kCompact);
  // m_timerSet records whether the clock could be started at all; when it could not, the clock is
  // never put to sleep or woken.
  m_timerSet = SetTimer(kClockTimer, CPlayerEngine::kClockMs) != 0;
  // The waker holds this view, so OnDestroy takes it back before the window is gone.
  engine->SetClockWaker([this] { WakeClock(); });
  return true;
}

void CTavoroMusicPlayerView::OnDraw(framework::CDC* dc) {
  CPlayerEngine* engine = PlayerEngine();
  if (!engine) return;
  // The whole face is composed, background first, when the engine asks for it or the window's
  // image changed size; other paints show what the parts drawn outside painting left there.
  framework::CRect client;
  GetClientRect(client);
  const framework::CSize size{client.Width(), client.Height()};
  // Drawing the whole face bitmap before ComposeFace is the "background first" order.
  if (engine->TakeComposeNeeded() || size != m_composedSize) {
    m_composedSize = size;
    engine->DrawFaceBitmap(dc, FacePart::kWhole);
    engine->ComposeFace(dc);
  }
  // Tests take their screenshot once the face is on the screen: the client area's place and size.
  framework::CPoint origin{0, 0};
  ClientToScreen(origin);
  TraceForTests("painted " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " + std::to_string(client.Width()) +
                " " + std::to_string(client.Height()));
}

// Nonzero tells the system the background is handled, so no erase runs before the paint.
platform::LRESULT CTavoroMusicPlayerView::OnEraseBackground(platform::WPARAM, platform::LPARAM) { return 1; }

platform::LRESULT CTavoroMusicPlayerView::OnLButtonDown(platform::WPARAM, platform::LPARAM point) {
  // lParam carries the client coordinates of the point, split by GET_X_LPARAM and GET_Y_LPARAM.
  if (CPlayerEngine* engine = PlayerEngine()) engine->OnLButtonDown(framework::GET_X_LPARAM(point), framework::GET_Y_LPARAM(point));
  return 0;
}

platform::LRESULT CTavoroMusicPlayerView::OnLButtonUp(platform::WPARAM, platform::LPARAM point) {
  if (CPlayerEngine* engine = PlayerEngine()) engine->OnLButtonUp(framework::GET_X_LPARAM(point), framework::GET_Y_LPARAM(point));
  return 0;
}

platform::LRESULT CTavoroMusicPlayerView::OnMouseMove(platform::WPARAM, platform::LPARAM point) {
  if (CPlayerEngine* engine = PlayerEngine()) engine->OnMouseMove(framework::GET_X_LPARAM(point), framework::GET_Y_LPARAM(point));
  return 0;
}

platform::LRESULT CTavoroMusicPlayerView::OnKeyDown(platform::WPARAM key, platform::LPARAM lParam) {
  // Every key code is handed to the engine; default processing still follows.
  if (CPlayerEngine* engine = PlayerEngine()) engine->OnSpaceKey(static_cast<unsigned>(key));
  return DefWindowProc(platform::WM_KEYDOWN, key, lParam);
}

platform::LRESULT CTavoroMusicPlayerView::OnTimer(platform::WPARAM id, platform::LPARAM lParam) {
  // Only the clock timer ticks the engine; other timer IDs go straight to default processing.
  if (id == kClockTimer)
    if (CPlayerEngine* engine = PlayerEngine()) {
      engine->OnTimer();
      // Asleep until something starts: a stopped or paused player wakes nobody.
      if (m_timerSet && !m_clockAsleep && engine->ClockCanSleep()) m_clockAsleep = KillTimer(kClockTimer);
    }
  return DefWindowProc(platform::WM_TIMER, id, lParam);
}

void CTavoroMusicPlayerView::WakeClock() {
  if (!m_timerSet || !m_clockAsleep || !m_hWnd) return;
  // A failed SetTimer keeps the clock marked asleep, so the next wake tries again.
  m_clockAsleep = SetTimer(kClockTimer, CPlayerEngine::kClockMs) == 0;
}

platform::LRESULT CTavoroMusicPlayerView::OnDestroy(platform::WPARAM wParam, platform::LPARAM lParam) {
  const platform::LRESULT result = DefWindowProc(platform::WM_DESTROY, wParam, lParam);
  // The waker is dropped after default destruction, so the engine can no longer restart a timer on
  // this window.
  if (CPlayerEngine* engine = PlayerEngine()) engine->SetClockWaker(nullptr);
  // A sleeping clock has no timer left to kill.
  if (m_timerSet && !m_clockAsleep) KillTimer(kClockTimer);
  // Clearing m_timerSet stops WakeClock and OnTimer from touching the timer after this.
  m_timerSet = false;
  return result;
}

void CTavoroMusicPlayerView::OnSelectPanel(platform::UINT id) {
  CPlayerEngine* engine = PlayerEngine();
  if (!engine) return;
  // Panels are numbered 0 to 5 in the order art, promo, notes, lyrics, credits, tracks; any other
  // ID is ignored.
  switch (id) {
    case ID_VIEW_ART: engine->SelectPanel(0); break;
    case ID_VIEW_PROMO: engine->SelectPanel(1); break;
    case ID_VIEW_NOTES: engine->SelectPanel(2); break;
    case ID_VIEW_LYRICS: engine->SelectPanel(3); break;
    case ID_VIEW_CREDITS: engine->SelectPanel(4); break;
    case ID_VIEW_TRACKS: engine->SelectPanel(5); break;
    default: break;
  }
}

void CTavoroMusicPlayerView::OnToggleMode() {
  CPlayerEngine* engine = PlayerEngine();
  framework::CFrameWnd* frame = GetParentFrame();
  // Without both an engine and a frame, the mode stays as it is.
  if (!engine || !frame) return;
  if (engine->GetMode() == ViewMode::kExpanded) {
    engine->SetMode(ViewMode::kCompact);
    frame->ShowWindow(framework::SW_SHOWNORMAL);
  } else {
    engine->SetMode(ViewMode::kExpanded);
    frame->ShowWindow(framework::SW_SHOWMAXIMIZED);
  }
  // Stores the mode now in effect, so the same mode can be used next time.
  KeepChosenViewMode(engine->GetMode() == ViewMode::kExpanded);
}

void CTavoroMusicPlayerView::OnUpdateToggleMode(framework::CCmdUI* ui) {
  CPlayerEngine* engine = PlayerEngine();
  std::string text;
  // With no engine, the command offers to show the media.
  framework::LoadString(engine && engine->GetMode() == ViewMode::kExpanded ? IDS_HIDE_MEDIA : IDS_SHOW_MEDIA, text);
  ui->SetText(text);
}

void CTavoroMusicPlayerView::OnViewStatistics() {
  // One statistics window at a time: a second command only shows it again and brings it to the
  // top.
  if (!m_statistics) {
    auto window = std::make_unique<CConnectionStatsDlg>([this] { CloseStatistics(); }, PlayerEngine());
    // When creation fails, the new window is dropped and m_statistics stays null, so the next
    // command tries again.
    if (!window->Create(IDD_CONNECTION_STATS)) return;
    m_statistics = std::move(window);
  }
  m_statistics->ShowWindow(framework::SW_SHOW);
  m_statistics->BringWindowToTop();
}

// The dialog calls this through the callback it was given, so it may be the caller; the window is
// handed to m_closedStatistics instead of being destroyed here.
void CTavoroMusicPlayerView::CloseStatistics() { m_closedStatistics.Close(std::move(m_statistics)); }

}  // namespace app
