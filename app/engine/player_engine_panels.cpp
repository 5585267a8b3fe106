// The player engine's media panel: its six pages (Art, Promo, Notes, Lyrics, Credits, Tracks),
// composed off screen and copied to the window in one blit, and the scroll state.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "faceplate/faceplate_manager.h"
#include "faceplate/gdi_helpers.h"
#include "framework/resource/resource_module.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "engine/media_node.h"
#include "foundation/file_or_url.h"
#include "foundation/player_settings.h"
#include "framework/frame_wnd.h"
#include "framework/wnd.h"
#include "media/song_list.h"
#include "organizer/track_state.h"
#include "resources/face_bitmap_ids.h"
#include "organizer/track_title.h"
#include "resources/player_face_ids.h"
#include "resources/resource.h"

namespace app {

namespace {

using framework::CRect;

constexpr int kArtPanel = 0, kPromoPanel = 1, kNotesPanel = 2, kLyricsPanel = 3;
// Items are cut to one less than this many characters before they are laid out, so a very long tag
// cannot make the wrap measurement unbounded.
constexpr size_t kItemBufferSize = 32768;
// Sentinel key that is never looked up as a text item; it only moves the next line down by half a
// text line.
constexpr int kHalfLine = -1;

// One line of a text panel: a text item with its label, or a half line.
struct PanelItem {
  // Either a text item key passed to TextItem or kHalfLine.
  int key;
  uint32_t label;  // 0: none
};

// Returns a static list that is built on first use and shared by every call; any panel other than
// Notes and Lyrics gets the credits list.
const std::vector<PanelItem>& PanelItems(int panel) {
  using namespace engine;
  static const std::vector<PanelItem> notes{{kItemComment, 0}};
  static const std::vector<PanelItem> lyrics{{kItemTitle, 0},  {kHalfLine, 0}, {kItemLyricist, IDS_LABEL_LYRICIST},
                                             {kHalfLine, 0},   {kItemLyrics, 0}, {kHalfLine, 0},
                                             {kItemPublisher, IDS_LABEL_PUBLISHER}};
  static const std::vector<PanelItem> credits{
      {kItemTitle, 0},
      {kItemPlayingTime, 0},
      {kHalfLine, 0},
      {kItemArtist, IDS_LABEL_ARTIST},
      {kItemComposer, IDS_LABEL_COMPOSER},
      {kItemArranger, IDS_LABEL_ARRANGER},
      {kHalfLine, 0},
      {kItemAlbum, IDS_LABEL_ALBUM},
      {kItemLabel, IDS_LABEL_LABEL},
      {kItemYear, IDS_LABEL_COPYRIGHT},
      {kItemPhonogram, IDS_LABEL_PHONOGRAM},
      {kHalfLine, 0},
      {kItemFeaturedArtist, IDS_LABEL_FEATURED},
      {kItemSessionArtist, IDS_LABEL_SESSION},
      {kItemProducer, IDS_LABEL_PRODUCER},
      {kItemEngineer, IDS_LABEL_ENGINEER},
      {kItemStudio, IDS_LABEL_STUDIO},
      {kItemMixdownStudio, IDS_LABEL_MIXDOWN},
      {kItemMasteringStudio, IDS_LABEL_MASTERING_STUDIO},
      {kItemRemixer, IDS_LABEL_REMIXER},
      {kItemMasteringEngineer, IDS_LABEL_MASTERING_ENGINEER},
      {kItemOrchestra, IDS_LABEL_ORCHESTRA},
      {kItemConductor, IDS_LABEL_CONDUCTOR},
      {kItemChorus, IDS_LABEL_CHORUS},
      {kItemChorusConductor, IDS_LABEL_CHORUS_CONDUCTOR}};
  return panel == kNotesPanel ? notes : panel == kLyricsPanel ? lyrics : credits;
}

// Flattens newlines, carriage returns and tabs to spaces so that single-line row drawing keeps one
// visual line per row.
std::string Blanked(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

// Measures with the given font and then reselects the DC's previous font, so callers keep their
// own font selection.
int TextHeight(framework::CDC* dc, framework::CFont* font, const std::string& text) {
  framework::CFont* previous = dc->SelectObject(font);
  const int height = dc->GetTextExtent(text).cy;
  dc->SelectObject(previous);
  return height;
}

// The track list's fixed layout for the panel screen.
struct TrackListLayout {
  // Height of one bold panel line, used for the heading, the column titles and the two totals
  // lines.
  int heading = 0;  // h
  CRect rows;
  // Starts at 1 so the division by it can never divide by zero.
  int rowHeight = 1;
  int visibleRows = 0;
};

// Works on a screen DC so it can be called outside painting, for example from UpdateScrollRange.
TrackListLayout LayOutTrackList(PlayerFace& face) {
  framework::CScreenDC screen;
  const CRect& S = face.geometry.screen;
  TrackListLayout layout;
  layout.heading = TextHeight(&screen, &face.fonts.panelBold, "Untitled");
  const int h = layout.heading;
  // Rows begin below two lines (playlist name and column titles), each h plus an h/8 gap; with h =
  // 16 that is S.top + 36.
  const int rowsTop = S.top + 2 * (h + h / 8);
  // The bottom 2 * h of the screen is kept for the totals lines drawn by DrawTrackList.
  layout.rows = CRect{S.left, rowsTop, S.right, S.bottom - 2 * h};
  framework::CBitmap icon;
  std::unique_ptr<CBitmap> mark = LoadElementBitmap(IDB_TRACK_ICON, face.palette.get());
  // A row is as tall as the larger of a text line and the track icon, so icons are never cut off.
  layout.rowHeight = std::max({TextHeight(&screen, &face.fonts.panelText, "My"), mark ? mark->GetSize().cy : 0, 1});
  // A negative rows height (screen too short) counts as zero visible rows.
  layout.visibleRows = std::max(layout.rows.Height(), 0) / layout.rowHeight;
  return layout;
}

}  // namespace

// Part 4 paints the panel area and any other value paints the transport area. A solid colour of -1
// means none is set, so the face bitmap is used instead.
void CPlayerEngine::FillFaceBackground(framework::CDC* dc, const CRect& rect, int part) {
  PlayerFace& face = *m_face;
  const bool panel = part == 4;
  const long colour = panel ? face.panelColour : face.transportColour;
  CBitmap* image = panel ? face.panel.get() : face.transport.get();
  const int originY = panel ? face.geometry.panelTop : face.geometry.transportTop;
  if (colour != -1) {
    dc->FillSolidRect(rect, static_cast<COLORREF>(colour));
  } else if (image) {
    // The rectangle is clipped to the bitmap's extent in window coordinates, and the source y is
    // shifted by originY because the bitmap's row 0 lies at that window row.
    const CRect inside{std::max(rect.left, 0), std::max(rect.top, originY), std::min(rect.right, image->GetSize().cx),
                       std::min(rect.bottom, originY + image->GetSize().cy)};
    if (inside.Width() > 0 && inside.Height() > 0)
      DrawBitmap(dc, image, face.palette.get(), inside.left, inside.top, inside.Width(), inside.Height(), inside.left,
                 inside.top - originY);
  }
}

// Draws the scroll bar, the tabs and the optional bevel straight to the window DC, then composes
// the screen content off screen when a memory DC exists.
void CPlayerEngine::DrawMediaPanel(framework::CDC* dc) {
  if (!m_face || !dc) return;
  PlayerFace& face = *m_face;
  if (face.scroll) face.scroll->Draw(dc);
  for (auto& tab : face.tabs)
    if (tab) tab->Draw(dc);
  if (face.mediaBevel1 != -1 || face.mediaBevel2 != -1) {
    // If only one bevel colour is set, it is used for both edges of the frame.
    const long first = face.mediaBevel1 != -1 ? face.mediaBevel1 : face.mediaBevel2;
    const long second = face.mediaBevel2 != -1 ? face.mediaBevel2 : face.mediaBevel1;
    // The frame sits 1 pixel outside S when GetFaceplateSize() returns 3 and 2 pixels outside it
    // otherwise.
    const int grow = GetFaceplateSize() == 3 ? 1 : 2;
    CRect around = face.geometry.screen;
    around = CRect{around.left - grow, around.top - grow, around.right + grow, around.bottom + grow};
    Draw3DFrame(dc, around, static_cast<COLORREF>(first), static_cast<COLORREF>(second), 2);
  }
  // The content is composed in the memory context and copied back in one blit.
  const CRect& S = face.geometry.screen;
  // Until RedrawMediaPanel has created the memory DC, the content is drawn directly to the window.
  if (!face.memoryMade) {
    DrawPanelContent(dc, false);
    return;
  }
  // The window's pixels are needed only where the panel's background leaves S uncovered.
  if (!PanelBackgroundCovers(S)) face.memory.BitBlt(S.left, S.top, S.Width(), S.Height(), dc, S.left, S.top, framework::SRCCOPY);
  FillFaceBackground(&face.memory, S, 4);
  DrawPanelContent(&face.memory, false);
  dc->BitBlt(S.left, S.top, S.Width(), S.Height(), &face.memory, S.left, S.top, framework::SRCCOPY);
}

// True only when the solid colour, or failing that the panel bitmap, spans all of rect. It is
// false when neither is available.
bool CPlayerEngine::PanelBackgroundCovers(const CRect& rect) const {
  const PlayerFace& face = *m_face;
  if (face.panelColour != -1) return rect.left >= 0 && rect.right <= 317 && rect.top >= face.geometry.panelTop &&
                                     rect.bottom <= face.geometry.panelTop + 207;
  return face.panel && rect.left >= 0 && rect.right <= face.panel->GetSize().cx && rect.top >= face.geometry.panelTop &&
         rect.bottom <= face.geometry.panelTop + face.panel->GetSize().cy;
}

// Creates the memory DC lazily, sized to the whole target rather than to S, so the same
// coordinates work in both contexts. The bitmap it replaces is kept in memoryPrevious.
void CPlayerEngine::RedrawMediaPanel() {
  if (!m_face || !m_window || !m_window->m_hWnd || !IsExpanded()) return;
  framework::CClientDC dc(m_window);
  if (!m_face->memoryMade) {
    m_face->memoryMade = m_face->memory.CreateCompatibleDC(&dc) &&
                         m_face->memoryBitmap.CreateCompatibleBitmap(&dc, dc.Target()->width(), dc.Target()->height());
    if (m_face->memoryMade) m_face->memoryPrevious = m_face->memory.SelectObject(&m_face->memoryBitmap);
  }
  DrawFaceBitmap(&dc, FacePart::kPanel);
  DrawMediaPanel(&dc);
}

// Unlike DrawMediaPanel, this always seeds the memory DC from the window before repainting, then
// copies all of S back in one blit to avoid flicker.
void CPlayerEngine::RedrawPanel(bool rowsOnly) {
  if (!m_face || !m_window || !m_window->m_hWnd || !IsExpanded()) return;
  PlayerFace& face = *m_face;
  if (!face.memoryMade) return RedrawMediaPanel();
  framework::CClientDC dc(m_window);
  const CRect& S = face.geometry.screen;
  // A rows-only repaint is honoured only on the Tracks panel; every other panel repaints all of S.
  rowsOnly = rowsOnly && m_panel == kTracksPanel;
  face.memory.BitBlt(S.left, S.top, S.Width(), S.Height(), &dc, S.left, S.top, framework::SRCCOPY);
  FillFaceBackground(&face.memory, rowsOnly ? face.geometry.rows : S, 4);
  DrawPanelContent(&face.memory, rowsOnly);
  dc.BitBlt(S.left, S.top, S.Width(), S.Height(), &face.memory, S.left, S.top, framework::SRCCOPY);
}

// Moves the current-track outline between m_previousIndex and m_currentIndex while touching only
// those two rows on screen.
void CPlayerEngine::RedrawStepRows() {
  if (!m_face || m_panel != kTracksPanel || !IsExpanded() || !m_window || !m_window->m_hWnd) return;
  PlayerFace& face = *m_face;
  UpdateScrollRange();
  // If UpdateScrollRange moved the first row since the last draw, every row shifts, so a full rows
  // repaint is needed instead.
  if (!face.memoryMade || face.shownFirstRow != m_firstVisibleRow) return RedrawPanel(true);
  // The rows are composed off screen as for a scroll; only the two rows go to the window.
  framework::CClientDC dc(m_window);
  const CRect& S = face.geometry.screen;
  face.memory.BitBlt(S.left, S.top, S.Width(), S.Height(), &dc, S.left, S.top, framework::SRCCOPY);
  FillFaceBackground(&face.memory, face.geometry.rows, 4);
  DrawPanelContent(&face.memory, true);
  for (int index : {m_previousIndex, m_currentIndex}) {
    // For example, with rows.top 40, rowHeight 12, m_firstVisibleRow 5 and index 7, the row starts
    // at 64.
    const int top = face.geometry.rows.top + (index - m_firstVisibleRow) * face.rowHeight;
    // Rows above the first visible row, or not wholly inside the rows area, are not copied.
    if (index < m_firstVisibleRow || top + face.rowHeight > face.geometry.rows.bottom) continue;
    // Starts at the same x as the outline drawn in DrawTrackList, leaving the icon column
    // untouched.
    const int left = S.left + 19;
    dc.BitBlt(left, top, S.right - left, face.rowHeight, &face.memory, left, top, framework::SRCCOPY);
  }
}

void CPlayerEngine::DrawPanelContent(framework::CDC* dc, bool rowsOnly) {
  const CRect& S = m_face->geometry.screen;
  CRect clip;
  const int clipped = dc->GetClipBox(&clip);
  // Drawing is limited to S, widened 2 pixels to the left; the clip region is removed again
  // afterwards.
  dc->IntersectClipRect(S.left - 2, S.top, S.right, S.bottom);
  switch (m_panel) {
    case kArtPanel:
    // Art maps to kind 1 and Promo to kind 2, the values DrawPicturePanel tests.
    case kPromoPanel: DrawPicturePanel(dc, m_panel + 1); break;
    case kTracksPanel: DrawTrackList(dc, rowsOnly); break;
    default: DrawTextPanel(dc, false); break;
  }
  (void)clipped;
  dc->SelectClipRgn(nullptr);
}

// Draws the media's picture centred on the screen, or the face's own placeholder when the media
// has none. For the promo kind it also records the visible picture area.
void CPlayerEngine::DrawPicturePanel(framework::CDC* dc, int kind) {
  PlayerFace& face = *m_face;
  PanelPicture& picture = kind == 1 ? face.art : face.promo;
  // The tried flag limits loading to one attempt per picture, so a failed load is not retried on
  // every paint.
  if (!picture.tried && m_media) LoadPanelPicture(kind);
  const CRect& S = face.geometry.screen;
  CBitmap* bitmap = picture.bitmap.get();
  bool transparent = picture.transparent;
  COLORREF key = picture.transparentColour;
  if (!bitmap) {
    // The face's own picture, loaded once per face.
    PanelPicture& fallback = kind == 1 ? face.noArt : face.noPromo;
    if (!fallback.tried) {
      fallback.tried = true;
      fallback.bitmap = LoadFaceplateBitmap(kind == 1 ? IDB_NO_ART : IDB_NO_PROMO, face.palette.get(), true, &fallback.transparent,
                                            &fallback.transparentColour);
      // A bitmap that loads but is empty counts as no bitmap.
      if (fallback.bitmap && fallback.bitmap->IsNull()) fallback.bitmap.reset();
    }
    bitmap = fallback.bitmap.get();
    transparent = fallback.transparent;
    key = fallback.transparentColour;
  }
  // Cleared before any early return so that no promo rectangle from an earlier picture survives.
  if (kind == 2) face.promoRect = CRect{};
  if (!bitmap) return;
  CRect at{0, 0, bitmap->GetSize().cx, bitmap->GetSize().cy};
  CenterRect(S, at);
  if (transparent) DrawTransparentBitmap(dc, bitmap, at.left, at.top, at.Width(), at.Height(), key, face.palette.get(), false);
  else DrawBitmap(dc, bitmap, face.palette.get(), at.left, at.top);
  if (kind == 2)
    face.promoRect = CRect{std::max(at.left, S.left), std::max(at.top, S.top), std::min(at.right, S.right),
                           std::min(at.bottom, S.bottom)};
}

// With measure true, nothing is drawn and no scroll offset is applied; the walk only advances y
// and returns the total content height, which UpdateScrollRange uses as contentHeight.
int CPlayerEngine::DrawTextPanel(framework::CDC* dc, bool measure) {
  PlayerFace& face = *m_face;
  const CRect& S = face.geometry.screen;
  const std::vector<PanelItem>& items = PanelItems(m_panel);
  const int halfLine = TextHeight(dc, &face.fonts.panelText, "By") / 2;
  int column = 0;
  // Labelled lines are indented past a column whose width is taken from one fixed label per panel.
  // Notes has no labels and needs no column.
  if (m_panel != kNotesPanel)
    column = [&] {
      framework::CFont* previous = dc->SelectObject(&face.fonts.label);
      const int width = dc->GetTextExtent(framework::LoadText(m_panel == kLyricsPanel ? IDS_LABEL_PUBLISHER : IDS_LABEL_CHORUS_CONDUCTOR)).cx;
      dc->SelectObject(previous);
      return width;
    }();
  int offset = 0;
  if (!measure && face.scrollRange > 0)
    offset = static_cast<int>(int64_t{face.contentHeight - S.Height()} * m_firstVisibleRow / face.scrollRange);
  int y = S.top - offset;
  const int previousMode = dc->SetBkMode(framework::TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(static_cast<COLORREF>(face.mediaText));
  framework::CFont* previousFont = dc->SelectObject(&face.fonts.panelText);
  for (const PanelItem& item : items) {
    if (item.key == kHalfLine) {
      y += halfLine;
      continue;
    }
    std::string text = TextItem(item.key);
    if (text.size() >= kItemBufferSize) text.resize(kItemBufferSize - 1);
    if (item.key == engine::kItemPlayingTime) {
      // A time of zero, a negative time or a non-numeric time (atoi returns 0) hides the line; 125
      // seconds is shown as "(2:05)".
      const int seconds = std::atoi(text.c_str());
      if (seconds <= 0) continue;
      char formatted[32];
      std::snprintf(formatted, sizeof formatted, "(%d:%02d)", seconds / 60, seconds % 60);
      text = formatted;
    }
    // Empty items take no space, and neither does their label.
    if (text.empty()) continue;
    const int left = item.label ? S.left + column + 2 : S.left;
    if (item.label && !measure) {
      dc->SelectObject(&face.fonts.label);
      // The label is drawn single-line in the column to the left of the value and does not affect
      // y.
      CRect labelRect{S.left, y, S.left + column, y + 100};
      dc->DrawText(framework::LoadText(item.label), labelRect, framework::DT_SINGLELINE | framework::DT_NOPREFIX);
    }
    dc->SelectObject(item.key == engine::kItemTitle ? &face.fonts.panelBold : &face.fonts.panelText);
    CRect box{left, y, S.right, y};
    const unsigned format = framework::DT_WORDBREAK | framework::DT_EDITCONTROL | framework::DT_NOPREFIX;
    // Measures the word-wrapped height of the text by growing a box with zero height at the
    // current width; nothing is drawn by this call.
    dc->DrawText(text, box, format | framework::DT_CALCRECT);
    const int height = box.Height();
    if (!measure) {
      CRect drawn{left, y, S.right, y + height};
      dc->DrawText(text, drawn, format);
    }
    y += height;
  }
  dc->SelectObject(previousFont);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
  // Adding back the offset makes the result the full content height, whatever the scroll position.
  return y + offset - S.top;
}

// Re-derives the layout on every draw and publishes it to the face, so RedrawStepRows and the
// scroll logic use the same row geometry.
void CPlayerEngine::DrawTrackList(framework::CDC* dc, bool rowsOnly) {
  PlayerFace& face = *m_face;
  const CRect& S = face.geometry.screen;
  const TrackListLayout layout = LayOutTrackList(face);
  face.geometry.rows = layout.rows;
  face.rowHeight = layout.rowHeight;
  if (layout.visibleRows != face.visibleRows) {
    face.visibleRows = layout.visibleRows;
    // A change in the number of rows that fit changes the scroll range, so it is recomputed before
    // the rows are drawn.
    UpdateScrollRange();
  }
  const int h = layout.heading;
  const int previousMode = dc->SetBkMode(framework::TRANSPARENT);
  const COLORREF text = static_cast<COLORREF>(face.mediaText);
  const COLORREF previousColour = dc->SetTextColor(text);
  framework::CFont* previousFont = dc->SelectObject(&face.fonts.panelBold);
  const unsigned line = framework::DT_SINGLELINE | framework::DT_NOPREFIX | framework::DT_END_ELLIPSIS;
  const int count = m_playList ? m_playList->GetCount() : 0;
  if (!rowsOnly) {
    std::string name = m_playList ? m_playList->GetName() : std::string();
    if (name.empty()) name = framework::LoadText(IDS_UNTITLED);
    CPlayerSettings* settings = Settings();
    if (settings && settings->GetShufflePlay()) name += " (shuffled)";
    CRect heading{S.left, S.top, S.right, S.top + h};
    dc->DrawText(name, heading, line | framework::DT_CENTER);
    const int titlesTop = S.top + h + h / 8;
    CRect title{S.left + 22, titlesTop, S.left + 124, titlesTop + h};
    dc->DrawText("Title", title, line);
    CRect artist{S.left + 130, titlesTop, S.right, titlesTop + h};
    dc->DrawText("Artist", artist, line);
  }
  dc->SelectObject(&face.fonts.panelText);
  const int textHeight = TextHeight(dc, &face.fonts.panelText, "My");
  // Clamping keeps the loop start valid if m_firstVisibleRow is stale or negative.
  int row = std::clamp(m_firstVisibleRow, 0, std::max(count, 0));
  face.shownFirstRow = m_firstVisibleRow;
  for (int top = layout.rows.top; row < count && top + layout.rowHeight <= layout.rows.bottom; ++row, top += layout.rowHeight) {
    media::songlist_entry entry{};
    // An entry that cannot be read leaves its row blank, but the row position still advances.
    if (!m_playList->GetEntry(row, entry)) continue;
    // The fixed-size fields are read with strnlen, so an unterminated field is still bounded.
    const std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
    int imageId = IDB_MISSING_TRACK, maskId = IDB_MISSING_TRACK_MASK;
    // The missing-track icons are kept unless the path exists as a file or URL.
    if (foundation::FileOrUrlExists(path)) organizer::GetTrackStateAndIcons(path, &imageId, &maskId);
    std::unique_ptr<CBitmap> icon = LoadElementBitmap(imageId, face.palette.get());
    std::unique_ptr<CBitmap> mask = LoadElementBitmap(maskId, face.palette.get());
    if (icon)
      DrawBitmap(dc, icon.get(), face.palette.get(), S.left, top, -1, -1, 0, 0,
                 mask && mask->GetSize() == icon->GetSize() ? mask.get() : nullptr);
    const std::string title = Blanked(organizer::MakeTrackTitle(path, std::string(entry.title, strnlen(entry.title, sizeof entry.title))));
    CRect titleRect{S.left + 22, top, S.left + 124, top + layout.rowHeight};
    dc->DrawText(title, titleRect, line);
    CRect artistRect{S.left + 130, top, S.right, top + layout.rowHeight};
    dc->DrawText(Blanked(std::string(entry.artist, strnlen(entry.artist, sizeof entry.artist))), artistRect, line);
    if (row == m_currentIndex) {
      framework::CBrush frame(text);
      // The outline is as tall as a text line, not a full row, and is built from four 1-pixel
      // fills.
      const CRect mark{S.left + 19, top, S.right, top + textHeight};
      dc->FillSolidRect(CRect{mark.left, mark.top, mark.right, mark.top + 1}, text);
      dc->FillSolidRect(CRect{mark.left, mark.bottom - 1, mark.right, mark.bottom}, text);
      dc->FillSolidRect(CRect{mark.left, mark.top, mark.left + 1, mark.bottom}, text);
      dc->FillSolidRect(CRect{mark.right - 1, mark.top, mark.right, mark.bottom}, text);
    }
  }
  if (!rowsOnly) {
    if (face.makeCd) face.makeCd->Draw(dc);
    dc->SelectObject(&face.fonts.panelBold);
    char totals[128];
    std::snprintf(totals, sizeof totals, "%s  %d", framework::LoadText(IDS_TOTAL_TRACKS).c_str(), count);
    CRect first{S.left, S.bottom - 2 * h, S.right, S.bottom - h};
    dc->DrawText(totals, first, framework::DT_SINGLELINE | framework::DT_NOPREFIX);
    const long long total = std::max<long long>(m_totalDuration, 0);
    // m_totalDuration is shown as minutes and seconds of milliseconds: 185000 gives "3:05", and a
    // negative total shows as "0:00".
    std::snprintf(totals, sizeof totals, "%s     %lld:%02lld", framework::LoadText(IDS_TOTAL_TIME).c_str(), total / 60000, total / 1000 % 60);
    CRect second{S.left, S.bottom - h, S.right, S.bottom};
    dc->DrawText(totals, second, framework::DT_SINGLELINE | framework::DT_NOPREFIX);
  }
  dc->SelectObject(previousFont);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
}

// Recomputes contentHeight, scrollRange and m_firstVisibleRow for the current panel, then pushes
// them to the scroll bar. Picture panels never scroll.
void CPlayerEngine::UpdateScrollRange() {
  if (!m_face) return;
  PlayerFace& face = *m_face;
  const CRect& S = face.geometry.screen;
  if (m_panel == kArtPanel || m_panel == kPromoPanel) {
    face.contentHeight = S.Height();
    face.scrollRange = 0;
    m_firstVisibleRow = 0;
  } else if (m_panel == kTracksPanel) {
    const TrackListLayout layout = LayOutTrackList(face);
    face.geometry.rows = layout.rows;
    face.rowHeight = layout.rowHeight;
    face.visibleRows = layout.visibleRows;
    // The copy kept on the engine is never below 1, even when no row fits.
    m_visibleRows = std::max(layout.visibleRows, 1);
    const int count = m_playList ? m_playList->GetCount() : 0;
    face.scrollRange = std::max(0, count - layout.visibleRows);
    m_firstVisibleRow = std::clamp(m_firstVisibleRow, 0, face.scrollRange);
    // Scrolls just far enough to keep the current track visible. With 10 visible rows, 30 tracks
    // (range 20), first row 0 and current track 15, the first row becomes 6.
    if (m_currentIndex >= m_firstVisibleRow + layout.visibleRows) m_firstVisibleRow = m_currentIndex - layout.visibleRows + 1;
    else if (m_currentIndex < m_firstVisibleRow) m_firstVisibleRow = m_currentIndex;
    m_firstVisibleRow = std::clamp(m_firstVisibleRow, 0, face.scrollRange);
  } else {
    framework::CScreenDC screen;
    // A text panel is measured once off screen, and its scroll position is reset to the top.
    face.contentHeight = DrawTextPanel(&screen, true);
    face.scrollRange = std::max(0, face.contentHeight - S.Height());
    m_firstVisibleRow = 0;
  }
  if (face.scroll) {
    face.scroll->SetRange(0, face.scrollRange);
    if (face.scrollRange > 0) face.scroll->Show();
    else face.scroll->Hide();
    // The bar's value runs opposite to the row index (value = range - first row, so 20 - 6 = 14);
    // ScrollTrackList applies the inverse.
    face.scroll->SetValue(face.scrollRange - m_firstVisibleRow, false);
  }
}

void CPlayerEngine::UpdatePanel() {
  UpdateScrollRange();
  RedrawMediaPanel();
}

// Indices outside 0 to 5 are ignored. A valid selection also clears m_panelRestoreDeadline and
// asks the parent frame to maximize.
void CPlayerEngine::SelectPanel(int panel) {
  if (panel < 0 || panel > 5) return;
  m_panel = panel;
  m_panelRestoreDeadline = 0;
  UpdatePanelButtons();
  UpdatePanel();
  if (m_window && m_window->m_hWnd)
    if (framework::CFrameWnd* frame = m_window->GetParentFrame())
      frame->PostMessage(platform::WM_SYSCOMMAND, platform::SC_MAXIMIZE, 0);
}

void CPlayerEngine::ScrollTrackList(int value) {
  if (!m_face) return;
  // Converts the bar value back to a first row; an unchanged position causes no repaint.
  const int position = m_face->scrollRange - value;
  if (position == m_firstVisibleRow) return;
  m_firstVisibleRow = position;
  RedrawPanel(true);
}

}  // namespace app
