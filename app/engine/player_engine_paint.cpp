// The player engine's painting: the face's background parts, the transport with its buttons and
// sliders, the track information, the level meter and the status strip. Time, status and meter
// draw straight on the window outside painting and only where they changed.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "faceplate/gdi_helpers.h"
#include "app/engine/display_text.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "engine/file_source.h"
#include "engine/media_node.h"
#include "foundation/player_settings.h"
#include "framework/resource/resource_module.h"
#include "framework/sys_colors.h"
#include "framework/wnd.h"
#include "resources/resource.h"

namespace app {

namespace {

using framework::CRect;

// Left edges of the two meter bars, for levels[0] and levels[1]. Levels are clamped to
// 0..kFullLevel, and kFullLevel lights the whole bar.
constexpr int kMeterLeftX = 30, kMeterRightX = 39;
constexpr int kFullLevel = 32768;

// A horizontal or vertical line of one pixel, the end point left out.
void Line(framework::CDC* dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  // One pixel is added across the line. Example: Line(0, 5, 10, 5) fills {0, 5, 10, 6}, which is x
  // 0 to 9. Diagonal ends would fill their whole bounding box.
  const CRect rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + (x0 == x1 ? 1 : 0),
                   std::max(y0, y1) + (y0 == y1 ? 1 : 0)};
  dc->FillSolidRect(rect, colour);
}

// A sunken box whose edges are the rows and columns given (inclusive).
void SunkenBox(framework::CDC* dc, int left, int top, int right, int bottom) {
  const COLORREF shadow = framework::GetSysColor(framework::COLOR_BTNSHADOW);
  const COLORREF light = framework::GetSysColor(framework::COLOR_BTNHIGHLIGHT);
  // Each line gets right + 1 or bottom + 1 because Line leaves its end point out. The top and left
  // edges are shadow, the bottom and right light. The right edge starts at top + 1, so the
  // top-right pixel stays shadow.
  Line(dc, left, top, right + 1, top, shadow);
  Line(dc, left, top, left, bottom + 1, shadow);
  Line(dc, left, bottom, right + 1, bottom, light);
  Line(dc, right, top + 1, right, bottom + 1, light);
}

std::string FormatTime(int seconds) {
  char text[32];
  // Minutes have at least two digits and may have more: 65 s gives "01:05", and 6000 s gives
  // "100:00", which is wider than the field.
  std::snprintf(text, sizeof text, "%2.2d:%02d", seconds / 60, seconds % 60);
  return text;
}

// A time on the button face, clipped to its field: a time of 100 minutes or more is wider than the
// field, and what ran over would cover the next box and never be wiped.
void DrawTimeInField(framework::CDC* dc, framework::CFont* font, CRect field, int seconds) {
  const COLORREF buttonFace = framework::GetSysColor(framework::COLOR_BTNFACE);
  // The field is filled first and the text drawn opaque, so a shorter time fully covers a longer
  // one. Every DC setting is restored in reverse order afterwards.
  dc->FillSolidRect(field, buttonFace);
  framework::CFont* previousFont = dc->SelectObject(font);
  const COLORREF previousBk = dc->SetBkColor(buttonFace);
  const COLORREF previousText = dc->SetTextColor(framework::GetSysColor(framework::COLOR_BTNTEXT));
  const int previousMode = dc->SetBkMode(framework::OPAQUE);
  dc->DrawText(FormatTime(std::max(seconds, 0)), field, framework::DT_SINGLELINE | framework::DT_NOPREFIX);
  dc->SetBkMode(previousMode);
  dc->SetTextColor(previousText);
  dc->SetBkColor(previousBk);
  dc->SelectObject(previousFont);
}

// The media's file source, which knows the track's Sealtone marks; null for other sources.
engine::CFileSource* FileSourceOf(engine::CMediaNode* media) {
  // dynamic_cast yields null for any source that is not a file source, so the badge is drawn only
  // for file sources.
  return media ? dynamic_cast<engine::CFileSource*>(media->GetSource()) : nullptr;
}

}  // namespace

// part picks the piece drawn, and kWhole draws them all. The badge, verified or unverified by
// GetSealtoneRecord, is drawn at (5, 3) only when the file source has Sealtone marks. Its rect is
// cleared whenever the top is drawn, for the hit test in OnLButtonDown.
void CPlayerEngine::DrawFaceBitmap(framework::CDC* dc, FacePart part) {
  if (!m_face || !dc) return;
  PlayerFace& face = *m_face;
  const FaceGeometry& g = face.geometry;
  CPalette* palette = face.palette.get();
  if (part == FacePart::kWhole || part == FacePart::kTop) {
    if (face.top) DrawBitmap(dc, face.top.get(), palette, 0, 0);
    face.badgeRect = CRect{};
    engine::CFileSource* source = FileSourceOf(m_media);
    if (source && source->HasSealtoneMarks()) {
      CBitmap* badge = source->GetSealtoneRecord() ? face.badgeVerified.get() : face.badgeUnverified.get();
      if (badge) {
        const framework::CSize size = DrawBitmap(dc, badge, palette, 5, 3);
        face.badgeRect = CRect{5, 3, 5 + size.cx, 3 + size.cy};
      }
    }
  }
  if ((part == FacePart::kWhole || part == FacePart::kStrip) && face.strip) DrawBitmap(dc, face.strip.get(), palette, 0, g.topHeight);
  if (part == FacePart::kWhole || part == FacePart::kTransport) {
    // A set colour (not -1) is used in preference to the bitmap; with neither, nothing is drawn
    // there.
    if (face.transportColour != -1)
      FillSolidRect(dc, CRect{0, g.transportTop, kColouredWidth, g.transportTop + 101}, static_cast<COLORREF>(face.transportColour));
    else if (face.transport)
      DrawBitmap(dc, face.transport.get(), palette, 0, g.transportTop);
  }
  // The panel background is drawn only while the face is expanded.
  if ((part == FacePart::kWhole || part == FacePart::kPanel) && IsExpanded()) {
    if (face.panelColour != -1)
      FillSolidRect(dc, CRect{0, g.panelTop, kColouredWidth, g.panelTop + 207}, static_cast<COLORREF>(face.panelColour));
    else if (face.panel)
      DrawBitmap(dc, face.panel.get(), palette, 0, g.panelTop);
  }
}

// Draws the status strip first, then the transport bevel, gap lines and buttons, then prepares the
// memory context, then the links, sliders, track information and level meter. The media panel
// comes last and only when expanded.
void CPlayerEngine::ComposeFace(framework::CDC* dc) {
  if (!m_face || !dc) return;
  PlayerFace& face = *m_face;
  const FaceGeometry& g = face.geometry;
  DrawStatusStrip(dc);

  // The transport's decoration and buttons.
  const framework::CSize next = face.next ? framework::CSize{face.next->GetRect().Width(), face.next->GetRect().Height()}
                                          : framework::CSize{};
  const int T = g.transportTop;
  // When only one bevel colour is set, it is used for both edges.
  if (face.transportBevel1 != -1 || face.transportBevel2 != -1) {
    const long first = face.transportBevel1 != -1 ? face.transportBevel1 : face.transportBevel2;
    const long second = face.transportBevel2 != -1 ? face.transportBevel2 : face.transportBevel1;
    Draw3DFrame(dc, CRect{62, T + 72, 185 + next.cx, T + 71 + next.cy}, static_cast<COLORREF>(first),
                static_cast<COLORREF>(second), 2);
  }
  if (face.gap != -1)
    for (int x : {92, 123, 154, 185}) Line(dc, x, T + 72, x, T + 72 + next.cy, static_cast<COLORREF>(face.gap));
  for (CFaceplateButton* button : {face.previous.get(), face.stop.get(), face.pause.get(), face.play.get(), face.next.get()})
    if (button) button->Draw(dc);

  // The memory context the panel is composed in, of the window's size; its pixels are all
  // replaced before use, so one of the same size serves again.
  if (const std::optional<framework::CSize> target = dc->TargetSize();
      target && (!face.memoryMade || face.memoryBitmap.GetSize() != *target)) {
    // The previous bitmap is selected back into the memory context before the kept bitmap is
    // deleted. If creation fails, memoryMade stays false and the next compose tries again.
    if (face.memoryMade) face.memory.SelectObject(face.memoryPrevious);
    face.memoryMade = false;
    face.memoryBitmap.DeleteObject();
    if (face.memory.CreateCompatibleDC(dc) && face.memoryBitmap.CreateCompatibleBitmap(dc, target->cx, target->cy)) {
      face.memoryPrevious = face.memory.SelectObject(&face.memoryBitmap);
      face.memoryMade = true;
    }
  }

  for (CFaceplateText* link : {face.buyDownload.get(), face.buyCd.get(), face.freeDownload.get()})
    if (link) link->Draw(dc);
  if (face.seek) face.seek->Draw(dc);
  if (face.volume) face.volume->Draw(dc);
  DrawTrackInfo(dc);
  DrawLevelMeter(dc);
  if (IsExpanded()) DrawMediaPanel(dc);
}

void CPlayerEngine::DrawTrackInfo(framework::CDC* dc) {
  PlayerFace& face = *m_face;
  const int T = face.geometry.transportTop;
  // Three 13-pixel lines: title, artist, then the sign with the year. The year starts at x 64 to
  // leave room for the sign drawn at 54. Each line is cut with an ellipsis.
  const std::string title = CleanDisplayText(TrackTitle());
  const int previousMode = dc->SetBkMode(framework::TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(static_cast<COLORREF>(face.transportText));
  framework::CFont* previousFont = dc->SelectObject(&face.fonts.infoTitle);
  const unsigned format = framework::DT_SINGLELINE | framework::DT_NOPREFIX | framework::DT_END_ELLIPSIS;
  CRect line{54, T + 6, 206, T + 19};
  dc->DrawText(title, line, format);
  dc->SelectObject(&face.fonts.info);
  line = CRect{54, T + 19, 206, T + 32};
  dc->DrawText(CleanDisplayText(TextItem(engine::kItemArtist)), line, format);
  dc->SelectObject(&face.fonts.symbol);
  line = CRect{54, T + 32, 206, T + 45};
  dc->DrawText("\xA9 ", line, format);  // the copyright sign in the code page
  dc->SelectObject(&face.fonts.info);
  line = CRect{64, T + 32, 206, T + 45};
  dc->DrawText(CleanDisplayText(TextItem(engine::kItemYear)), line, format);
  dc->SelectObject(previousFont);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
}

// The unlit bar is drawn whole, then the bottom lit rows over it. Example: height 40 and level
// 16384 give 20 lit rows, drawn at T + 30 from source row 20. The heights are kept for
// UpdateLevelMeter, and stay 0 without a lit bitmap.
void CPlayerEngine::DrawLevelMeter(framework::CDC* dc) {
  PlayerFace& face = *m_face;
  int32_t levels[2] = {0, 0};
  if (m_media) m_media->GetLevels(levels, 2);
  const int T = face.geometry.transportTop;
  for (int bar = 0; bar < 2; ++bar) {
    const int x = bar == 0 ? kMeterLeftX : kMeterRightX;
    if (face.meterUnlit) DrawBitmap(dc, face.meterUnlit.get(), face.palette.get(), x, T + 10);
    int lit = 0;
    if (face.meterLit) {
      const int height = face.meterLit->GetSize().cy;
      // The product is taken in 64 bits before dividing by kFullLevel.
      lit = static_cast<int>(int64_t{height} * std::clamp(levels[bar], 0, kFullLevel) / kFullLevel);
      if (lit > 0)
        DrawBitmap(dc, face.meterLit.get(), face.palette.get(), x, T + 10 + height - lit, -1, lit, 0, height - lit);
    }
    face.meterHeights[bar] = lit;
  }
}

// Only the rows that changed are redrawn, and a client DC is made only when some bar changed.
// Example with height 40: going from 10 to 25 lit draws lit source rows 15 to 29; going back draws
// those 15 rows from the unlit bitmap.
void CPlayerEngine::UpdateLevelMeter() {
  if (!m_face || !m_window || !m_window->m_hWnd || !m_face->meterLit) return;
  PlayerFace& face = *m_face;
  int32_t levels[2] = {0, 0};
  if (m_media) m_media->GetLevels(levels, 2);
  const int T = face.geometry.transportTop;
  const int height = face.meterLit->GetSize().cy;
  std::unique_ptr<framework::CClientDC> dc;
  for (int bar = 0; bar < 2; ++bar) {
    const int lit = static_cast<int>(int64_t{height} * std::clamp(levels[bar], 0, kFullLevel) / kFullLevel);
    const int was = face.meterHeights[bar];
    if (lit == was) continue;
    if (!dc) dc = std::make_unique<framework::CClientDC>(m_window);
    const int x = bar == 0 ? kMeterLeftX : kMeterRightX;
    if (lit > was) {
      DrawBitmap(dc.get(), face.meterLit.get(), face.palette.get(), x, T + 10 + height - lit, -1, lit - was, 0, height - lit);
    } else if (face.meterUnlit) {
      DrawBitmap(dc.get(), face.meterUnlit.get(), face.palette.get(), x, T + 10 + height - was, -1, was - lit, 0, height - was);
    }
    face.meterHeights[bar] = lit;
  }
}

// The background is filled to the client's bottom edge, which may differ from the face size, and a
// black line is drawn above the strip. Three sunken boxes hold status, elapsed time and duration.
// Position and duration come in milliseconds and are shown in seconds.
void CPlayerEngine::DrawStatusStrip(framework::CDC* dc) {
  PlayerFace& face = *m_face;
  const FaceGeometry& g = face.geometry;
  int width = 0, H = 0;
  GetFaceSize(&width, &H);
  const int s = g.stripHeight, top = H - s;
  const COLORREF buttonFace = framework::GetSysColor(framework::COLOR_BTNFACE);
  CRect client{0, 0, width, H};
  if (m_window && m_window->m_hWnd) m_window->GetClientRect(client);
  dc->FillSolidRect(CRect{0, client.bottom - s, client.right, client.bottom}, buttonFace);
  Line(dc, 0, top - 1, width, top - 1, framework::RGB(0, 0, 0));
  // Only icons 0 and 1 exist, so any other index is clamped. A mask whose size differs from its
  // icon's is not used.
  const int icon = std::clamp(face.statusIcon, 0, 1);
  if (face.statusIcons[icon]) {
    CBitmap* mask = face.statusMasks[icon].get();
    if (mask && mask->GetSize() != face.statusIcons[icon]->GetSize()) mask = nullptr;
    DrawBitmap(dc, face.statusIcons[icon].get(), face.palette.get(), 1, top + 2, -1, -1, 0, 0, mask);
  }
  SunkenBox(dc, 22, top + 2, g.elapsedX - 7, H - 2);
  SunkenBox(dc, g.elapsedX - 2, top + 2, g.durationX - 7, H - 2);
  SunkenBox(dc, g.durationX - 2, top + 2, width - 3, H - 2);
  DrawTime(dc, m_media ? static_cast<int>(m_media->GetPosition() / 1000) : 0);
  DrawStatusText(dc);
  // A negative duration is shown as 0.
  const int duration = m_media ? std::max(m_media->GetDuration(), 0) / 1000 : 0;
  DrawTimeInField(dc, &face.fonts.status, CRect{g.durationX, top + 3, width - 3, H - 2}, duration);
}

void CPlayerEngine::DrawStatusText(framework::CDC* dc) {
  if (!m_face || !dc) return;
  PlayerFace& face = *m_face;
  int width = 0, H = 0;
  GetFaceSize(&width, &H);
  const int top = H - face.geometry.stripHeight;
  // The text field sits inside the first sunken box, clear of its edges, and is wiped before the
  // text is drawn.
  CRect field{24, top + 3, face.geometry.elapsedX - 8, H - 3};
  dc->FillSolidRect(field, framework::GetSysColor(framework::COLOR_BTNFACE));
  framework::CFont* previousFont = dc->SelectObject(&face.fonts.status);
  const int previousMode = dc->SetBkMode(framework::TRANSPARENT);
  const COLORREF previousText = dc->SetTextColor(framework::GetSysColor(framework::COLOR_BTNTEXT));
  dc->DrawText(m_statusText, field, framework::DT_SINGLELINE | framework::DT_NOPREFIX | framework::DT_END_ELLIPSIS);
  dc->SetTextColor(previousText);
  dc->SetBkMode(previousMode);
  dc->SelectObject(previousFont);
}

void CPlayerEngine::DrawTime(framework::CDC* dc, int seconds) {
  if (!m_face || !dc) return;
  PlayerFace& face = *m_face;
  int width = 0, H = 0;
  GetFaceSize(&width, &H);
  const int top = H - face.geometry.stripHeight;
  DrawTimeInField(dc, &face.fonts.status, CRect{face.geometry.elapsedX, top + 3, face.geometry.durationX - 7, H - 2}, seconds);
}

// Draws straight on the window outside painting, so the time can change without a full repaint.
void CPlayerEngine::DrawTimeNow(int seconds) {
  if (!m_face || !m_window || !m_window->m_hWnd) return;
  framework::CClientDC dc(m_window);
  DrawTime(&dc, seconds);
}

void CPlayerEngine::RedrawFacePart(FacePart part) {
  if (!m_face || !m_window || !m_window->m_hWnd) return;
  framework::CClientDC dc(m_window);
  DrawFaceBitmap(&dc, part);
}

void CPlayerEngine::RedrawStatusStrip() {
  if (!m_face || !m_window || !m_window->m_hWnd) return;
  framework::CClientDC dc(m_window);
  DrawStatusStrip(&dc);
}

void CPlayerEngine::UpdateTransportButtons() {
  if (!m_face || !m_face->stop) return;
  PlayerFace& face = *m_face;
  const bool playing = m_media && m_media->IsPlaying();
  const bool paused = m_media && m_media->IsPaused();
  // Stop shows pressed with no media or when neither playing nor paused; play shows pressed only
  // when playing unpaused; pause shows pressed when paused.
  face.stop->SetState(!m_media || (!playing && !paused) ? kStatePressed : kStateNormal);
  face.play->SetState(playing && !paused ? kStatePressed : kStateNormal);
  face.pause->SetState(paused ? kStatePressed : kStateNormal);
}

void CPlayerEngine::UpdatePanelButtons() {
  if (!m_face || !m_face->tabs[0]) return;
  // The current panel's tab shows pressed; without media, tabs 2 to 5 are disabled. A state is set
  // only when it differs from the current one.
  for (int i = 0; i < 6; ++i) {
    int state = i == m_panel ? kStatePressed : kStateNormal;
    if (!m_media && i > 1) state = kStateDisabled;
    if (m_face->tabs[i]->GetState() != state) m_face->tabs[i]->SetState(state);
  }
  UpdateLinkButtons();
}

void CPlayerEngine::UpdateLinkButtons() {
  if (!m_face || !m_face->buyCd) return;
  PlayerFace& face = *m_face;
  CPlayerSettings* settings = Settings();
  const bool demo = settings && settings->GetDemoMode();
  auto set = [](CFaceplateText* button, bool enabled) {
    const int state = enabled ? kStateNormal : kStateDisabled;
    if (button->GetState() != state) button->SetState(state);
  };
  set(face.freeDownload.get(), HasFreeDownload() || demo);
  set(face.buyDownload.get(), HasBuyDownloadLink());
  set(face.buyCd.get(), HasBuyLink());
}

}  // namespace app
