// The player engine's mouse handling: a press is tried against the face's elements and regions
// in a fixed order and turned into engine actions; moves drive drags, the hand cursor and the
// tabs' hover; the release ends a drag.
#include <cstring>

#include "faceplate/faceplate_manager.h"
#include "faceplate/link_hand_cursor.h"
#include "app/desktop_open.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/player_messages.h"
#include "app/program_web_address.h"
#include "app/engine/player_sliders.h"
#include "framework/cursor.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
#include "resources/face_string_ids.h"
#include "resources/resource.h"

namespace app {

namespace {

// The branding address is read into a buffer of this many bytes, and strnlen below stops at its
// end, so an address that fills the buffer with no terminator still yields a bounded string.
constexpr size_t kBrandingLinkSize = 64;

}  // namespace

bool IsWebAddress(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

// A press is tried in a fixed order: sliders, next and previous, play, pause and stop, the top
// band, the branding band, the three links, then (only when expanded) the tracks panel, the promo
// area and the tabs. The first hit acts and returns 1; a press that hits nothing returns 0.
int CPlayerEngine::OnLButtonDown(int x, int y) {
  if (!m_face) return 0;
  PlayerFace& face = *m_face;
  const FaceGeometry& g = face.geometry;
  const framework::CPoint point{x, y};
  // Capture is taken before any test, even for a press that hits nothing, so the release always
  // reaches OnLButtonUp, which releases it.
  if (m_window && m_window->m_hWnd) m_window->SetCapture();
  // The scroll slider is tried only when the panel is expanded. A slider that takes the press
  // becomes face.capture, so the following moves and the release go to it.
  for (CFaceplateSlider* slider : {static_cast<CFaceplateSlider*>(face.seek.get()), static_cast<CFaceplateSlider*>(face.volume.get()),
                                   static_cast<CFaceplateSlider*>(face.scroll.get())})
    if (slider && (slider != face.scroll.get() || IsExpanded()) && slider->OnLButtonDown(point)) {
      face.capture = slider;
      return 1;
    }
  // Next and previous act on the press itself; the capture only lets them follow the mouse until
  // the release.
  if (face.next && face.next->OnLButtonDown(point)) {
    face.capture = face.next.get();
    NextTrack();
    return 1;
  }
  if (face.previous && face.previous->OnLButtonDown(point)) {
    face.capture = face.previous.get();
    PreviousTrack();
    return 1;
  }
  // Play, pause and stop act at once and keep no capture.
  if (face.play && face.play->OnLButtonDown(point)) return Play(), 1;
  if (face.pause && face.pause->OnLButtonDown(point)) return Pause(), 1;
  if (face.stop && face.stop->OnLButtonDown(point)) return Stop(), 1;
  if (y < g.topHeight) {
    // badgeRect is emptied and reset by DrawFaceBitmap, so the badge answers only while it is
    // drawn. Anywhere else in the top band opens the home page.
    if (face.badgeRect.PtInRect(point)) {
      framework::CWnd* target = m_window->GetParent() ? m_window->GetParent() : m_window;
      target->SendMessage(WM_SHOW_SONG_PROPERTIES, 1, 0);
    } else {
      OpenHomePage();
    }
    return 1;
  }
  // The band between the top and the transport opens the branding address only when it is a web
  // address. Otherwise the press is still taken and does nothing.
  if (y < g.transportTop) {
    char link[kBrandingLinkSize] = {};
    if (CFaceplateManager* manager = TheFaceplateManager()) manager->LoadString(IDS_FACE_BRANDING_ADDRESS, link, sizeof link, true);
    const std::string address(link, strnlen(link, sizeof link));
    if (IsWebAddress(address)) OpenWithDesktop(address);
    return 1;
  }
  struct Link {
    CFaceplateText* button;
    void (CPlayerEngine::*action)();
  };
  for (const Link& link : {Link{face.buyCd.get(), &CPlayerEngine::OpenBuyLink}, Link{face.freeDownload.get(), &CPlayerEngine::OnFreeDownload},
                           Link{face.buyDownload.get(), &CPlayerEngine::OpenBuyDownloadLink}})
    if (link.button && link.button->OnLButtonDown(point)) {
      (this->*link.action)();
      // These links keep no capture, so they are set back to normal right after their action.
      link.button->SetState(kStateNormal);
      return 1;
    }
  if (!IsExpanded()) return 0;
  if (m_panel == kTracksPanel) {
    if (face.makeCd && face.makeCd->OnLButtonDown(point)) {
      face.capture = face.makeCd.get();
      // The main window owns the organizer: its Record Tracks command creates the window when
      // needed and shows it on that page.
      if (framework::CWnd* main = framework::AfxGetMainWnd()) main->SendMessage(platform::WM_COMMAND, ID_RECORD_TRACKS);
      return 1;
    }
    // The strip under the last whole row shows no entry: a press there plays none.
    const int row = face.rowHeight > 0 ? (y - g.rows.top) / face.rowHeight : 0;
    if (g.rows.PtInRect(point) && face.rowHeight > 0 && row < face.visibleRows) {
      PlayEntry(row + m_firstVisibleRow);
      return 1;
    }
  }
  if (m_panel == 1 && face.promoRect.PtInRect(point)) {
    OpenPromo();
    return 1;
  }
  for (int i = 0; i < 6; ++i)
    if (face.tabs[i] && face.tabs[i]->GetState() != kStateDisabled && face.tabs[i]->OnLButtonDown(point)) {
      SelectPanel(i);
      return 1;
    }
  return 0;
}

// A move goes to the captured element, which is dropped as soon as it returns 0. Without a
// capture, the bands above the transport and the promo area of panel 1 show the hand. The tabs get
// every move while expanded, for their hover state.
int CPlayerEngine::OnMouseMove(int x, int y) {
  if (!m_face) return 0;
  PlayerFace& face = *m_face;
  const framework::CPoint point{x, y};
  int taken = 0;
  bool hand = false;
  if (face.capture) {
    taken = face.capture->OnMouseMove(point);
    if (!taken) face.capture = nullptr;
  } else if (y < face.geometry.transportTop || (IsExpanded() && m_panel == 1 && face.promoRect.PtInRect(point))) {
    framework::SetCursor(LinkHandCursor());
    hand = true;
    taken = 1;
  }
  if (IsExpanded())
    for (auto& tab : face.tabs)
      if (tab && tab->GetState() != kStateDisabled) tab->OnMouseMove(point);
  // The arrow is set again on every move that shows no hand, so the hand never outlives the
  // region.
  if (!hand) framework::SetCursor(framework::LoadStandardCursor(framework::IDC_ARROW));
  return taken;
}

// Capture is released first, even when no face is loaded, to match the SetCapture of every press.
// m_seeking and the capture are cleared on every release.
int CPlayerEngine::OnLButtonUp(int x, int y) {
  framework::ReleaseCapture();
  if (!m_face) return 0;
  PlayerFace& face = *m_face;
  int taken = 0;
  if (face.capture) taken = face.capture->OnLButtonUp(framework::CPoint{x, y});
  m_seeking = false;
  face.capture = nullptr;
  return taken;
}

// Marks the face for composing and invalidates the transport band, then either the list rows or
// the whole screen, then the status strip.
void CPlayerEngine::Invalidate(bool list, bool allRows) {
  if (!m_face || !m_window || !m_window->m_hWnd) return;
  m_composeNeeded = true;
  const FaceGeometry& g = m_face->geometry;
  const framework::CRect transport{0, g.transportTop, g.width, g.panelTop};
  m_window->InvalidateRect(&transport, false);
  if (list && m_panel == kTracksPanel) {
    if (allRows) {
      m_window->InvalidateRect(&g.rows, false);
    } else {
      for (int index : {m_previousIndex, m_currentIndex}) {
        // Example: index 7, first visible row 5 and rowHeight 12 give top = rows.top + 24.
        const int top = g.rows.top + (index - m_firstVisibleRow) * m_face->rowHeight;
        const framework::CRect row{g.screen.left + 19, top, g.screen.right, top + m_face->rowHeight};
        m_window->InvalidateRect(&row, false);
      }
    }
  } else {
    m_window->InvalidateRect(&g.screen, false);
  }
  int width = 0, height = 0;
  GetFaceSize(&width, &height);
  // One pixel above the strip is included so that the black line DrawStatusStrip draws at top - 1
  // is repainted too.
  const framework::CRect strip{0, height - g.stripHeight - 1, width, height};
  m_window->InvalidateRect(&strip, false);
}

}  // namespace app
