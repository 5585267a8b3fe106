// The player engine's face: fonts, the faceplate's bitmaps and colours, the geometry derived from
// them, the elements, and the Art and Promo pictures.
#include <algorithm>

#include "faceplate/faceplate_manager.h"
#include "faceplate/gdi_helpers.h"
#include "app/engine/player_engine.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "engine/media_node.h"
#include "engine/wave_out_device.h"
#include "foundation/locale_info.h"
#include "framework/frame_wnd.h"
#include "framework/resource/resource_module.h"
#include "framework/wnd.h"
#include "platform/wave_out.h"
#include "resources/face_bitmap_ids.h"
#include "resources/face_string_ids.h"
#include "resources/player_face_ids.h"

namespace app {

namespace {

using framework::CRect;
using framework::CSize;

// Heights the geometry takes for the transport and the panel when the faceplate gives them only a
// colour and no bitmap.
constexpr int kColouredTransportHeight = 101;
constexpr int kColouredPanelHeight = 207;
// Values of GetFaceplateSize that choose the small and large screen insets in LoadFaceResources;
// any other value takes the middle inset.
constexpr int kFaceSizeSmall = 1;
constexpr int kFaceSizeLarge = 3;
// Top of the volume slider's range, the same 0 to 10000 scale that SetVolumeLevel and
// DeviceVolumeLevel use.
constexpr int kFullVolume = 10000;

// The size of the program's own bitmap id (the face measures tabs and "Make CD" by it).
CSize ProgramBitmapSize(uint32_t id) {
  // A bitmap that fails to load gives an empty size, so positions that callers derive from it fall
  // back to plain offsets.
  framework::CBitmap bitmap;
  return bitmap.LoadBitmap(id) ? bitmap.GetSize() : CSize{};
}

// Measures the element bitmaps under the current faceplate; BuildFace uses the sizes only to
// centre a slider thumb on its track.
CSize FaceBitmapSize(int id, CPalette* palette) {
  std::unique_ptr<CBitmap> bitmap = LoadElementBitmap(id, palette);
  return bitmap ? bitmap->GetSize() : CSize{};
}

// A text colour of the faceplate (fallback allowed); black when it names none.
COLORREF TextColour(uint32_t id, COLORREF fallback = 0) {
  // GetFaceplateColour answers a negative value when it finds no colour, even with the program's
  // fallback allowed; only then is the caller's fallback used.
  const long colour = GetFaceplateColour(id, true);
  return colour < 0 ? fallback : static_cast<COLORREF>(colour);
}

}  // namespace

PlayerFace::PlayerFace() = default;
PlayerFace::~PlayerFace() {
  // Selects back what the memory context held before, and only once the face's image was made, so
  // that image is no longer selected when the members are destroyed.
  if (memoryMade) memory.SelectObject(memoryPrevious);
}

void CPlayerEngine::CreateFonts() {
  FaceFonts& fonts = m_face->fonts;
  // Called once, when the face is first made; the fonts then stay through every later faceplate
  // change.
  const bool singleByte = foundation::CFontLocaleInfo().IsSingleByteCodePage();
  // On a multi-byte code page the face name is left to the system and the info fonts are smaller.
  const std::string face = singleByte ? "Arial" : "";
  const int infoHeight = singleByte ? 14 : 12;
  // Only height, weight and face name vary; width 0 leaves the width to the font mapper.
  auto make = [&](framework::CFont& font, int height, int weight, const std::string& name) {
    font.CreateFont(height, 0, 0, 0, weight, false, false, false, 0, 0, 0, 0, 0, name);
  };
  // The symbol font asks for Arial even on a multi-byte code page.
  make(fonts.symbol, 14, 400, "Arial");
  make(fonts.panelText, 14, 400, face);
  make(fonts.panelBold, 14, 700, face);
  make(fonts.label, 13, 400, face);
  make(fonts.info, infoHeight, 400, face);
  make(fonts.infoTitle, infoHeight, 700, face);
  make(fonts.status, 15, 400, face);
  make(fonts.button, 11, 800, face);
  make(fonts.tab, 14, 400, face);
}

void CPlayerEngine::LoadFaceResources() {
  // The face and its fonts are made on the first call; every call reloads colours, bitmaps and
  // geometry from the current faceplate, which is why ResetFace calls it after a change.
  if (!m_face) {
    m_face = std::make_unique<PlayerFace>();
    CreateFonts();
  }
  PlayerFace& face = *m_face;
  FaceGeometry& g = face.geometry;
  // Every context draws in 24-bit colour, so the face needs no palette of its own.
  face.palette.reset();
  CPalette* palette = nullptr;
  face.transportBevel1 = GetFaceplateColour(IDS_FACE_TRANSPORT_BEVEL_1, true);
  face.transportBevel2 = GetFaceplateColour(IDS_FACE_TRANSPORT_BEVEL_2, true);
  face.gap = GetFaceplateColour(IDS_FACE_GAP, true);
  face.mediaBevel1 = GetFaceplateColour(IDS_FACE_MEDIA_BEVEL_1, true);
  face.mediaBevel2 = GetFaceplateColour(IDS_FACE_MEDIA_BEVEL_2, true);
  face.transportText = TextColour(IDS_FACE_TRANSPORT_TEXT);
  face.mediaText = TextColour(IDS_FACE_MEDIA_TEXT);

  face.top = LoadElementBitmap(IDB_FACE_TOP, palette);
  face.strip = LoadElementBitmap(IDB_FACE_STRIP, palette);
  // An absent top or strip bitmap counts as zero size, so that band takes no height.
  const CSize top = face.top ? face.top->GetSize() : CSize{};
  const CSize strip = face.strip ? face.strip->GetSize() : CSize{};
  g.topHeight = top.cy;
  // The transport sits under the top and the strip: a top 30 high and a strip 20 high put it at
  // 50.
  g.transportTop = top.cy + strip.cy;
  g.width = std::max(top.cx, strip.cx);

  // Transport and panel: the faceplate's bitmap, else its colour, else the program's bitmap,
  // else the program's colour.
  auto area = [&](uint32_t bitmapId, uint32_t colourId, std::unique_ptr<CBitmap>& bitmap, long& colour) {
    // The first load looks only at the faceplate; the later one with true may fall back to the
    // program's bitmap. A colour of -1 means the bitmap is drawn.
    bitmap = LoadFaceplateBitmap(bitmapId, palette, false);
    colour = -1;
    if (bitmap && !bitmap->IsNull()) return;
    colour = GetFaceplateColour(colourId, false);
    // A found colour drops the bitmap, so the area is filled with the colour; CutFacePiece also
    // tests the colour first.
    if (colour != -1) return bitmap.reset();
    bitmap = LoadFaceplateBitmap(bitmapId, palette, true);
    if (bitmap && !bitmap->IsNull()) return;
    bitmap.reset();
    colour = GetFaceplateColour(colourId, true);
  };
  area(IDB_FACE_TRANSPORT, IDS_FACE_TRANSPORT_BACKGROUND, face.transport, face.transportColour);
  area(IDB_FACE_PANEL, IDS_FACE_MEDIA_BACKGROUND, face.panel, face.panelColour);
  // A coloured area is 317 pixels wide: the face is at least that wide.
  if (face.transport) {
    g.transportHeight = face.transport->GetSize().cy;
    g.width = std::max(g.width, face.transport->GetSize().cx);
  } else {
    g.transportHeight = kColouredTransportHeight;
    g.width = std::max(g.width, kColouredWidth);
  }
  // The panel starts directly under the transport, whatever decided the transport's height.
  g.panelTop = g.transportTop + g.transportHeight;
  if (face.panel) {
    g.panelHeight = face.panel->GetSize().cy;
  } else {
    g.panelHeight = kColouredPanelHeight;
    g.width = std::max(g.width, kColouredWidth);
  }
  // The width the screen rectangle is measured from: the panel's bitmap, else the transport's,
  // else the strip's, else the coloured width when none is positive.
  g.panelImageWidth = face.panel ? face.panel->GetSize().cx : face.transport ? face.transport->GetSize().cx : strip.cx;
  if (g.panelImageWidth <= 0) g.panelImageWidth = kColouredWidth;

  const int P = g.panelTop, height = g.panelHeight, wp = g.panelImageWidth;
  // Default case, with P 150, height 207 and wp 317: the screen is {16, 166, 225, 341}.
  switch (GetFaceplateSize()) {
    case kFaceSizeSmall: g.screen = CRect{24, P + 24, wp - 100, P + height - 24}; break;
    case kFaceSizeLarge: g.screen = CRect{4, P + 4, wp - 80, P + height - 6}; break;
    default: g.screen = CRect{16, P + 16, wp - 92, P + height - 16}; break;
  }
  // The track list's rows start as the whole screen.
  g.rows = g.screen;

  framework::CScreenDC screen;
  framework::CFont* previous = screen.SelectObject(&face.fonts.status);
  // The widest time shown is measured in the status font. With a face 317 wide and text 30 wide,
  // the duration goes at 283 and the elapsed time at 245.
  const CSize time = screen.GetTextExtent("99:59");
  screen.SelectObject(previous);
  g.stripHeight = time.cy + 5;
  g.durationX = g.width - time.cx - 4;
  g.elapsedX = g.durationX - time.cx - 8;

  // Both placeholder pictures are emptied, so nothing prepared under the previous faceplate
  // remains.
  face.noArt = PanelPicture{}, face.noPromo = PanelPicture{};
  face.badgeVerified = LoadElementBitmap(IDB_BADGE_VERIFIED, palette);
  face.badgeUnverified = LoadElementBitmap(IDB_BADGE_UNVERIFIED, palette);
  face.meterUnlit = LoadElementBitmap(IDB_METER, palette);
  face.meterLit = LoadElementBitmap(IDB_METER_LIT, palette);
  // Two icon and mask pairs, index 0 and 1, which SetStatusIcon switches between.
  face.statusIcons[0] = LoadElementBitmap(IDB_STATUS_IDLE, palette);
  face.statusMasks[0] = LoadElementBitmap(IDB_STATUS_IDLE_MASK, palette);
  face.statusIcons[1] = LoadElementBitmap(IDB_STATUS_BLINK, palette);
  face.statusMasks[1] = LoadElementBitmap(IDB_STATUS_BLINK_MASK, palette);
}

void CPlayerEngine::GetFaceSize(int* width, int* height) const {
  // Before the face exists, the size of a coloured face in compact form.
  if (!m_face) {
    *width = 317, *height = 101;
    return;
  }
  // With panelTop 150, panelHeight 207 and stripHeight 19, the height is 375 expanded and 168
  // compact.
  const FaceGeometry& g = m_face->geometry;
  *width = g.width;
  *height = g.panelTop + (IsExpanded() ? g.panelHeight : 0) + g.stripHeight - 1;
}

void CPlayerEngine::FitWindowToFace() {
  // Before the window has a handle nothing is laid out; the parent frame recalculates its layout.
  framework::CFrameWnd* frame = m_window && m_window->m_hWnd ? m_window->GetParentFrame() : nullptr;
  if (frame) frame->RecalcLayout();
}

void CPlayerEngine::DeleteElements() {
  // Needs m_face; the captured element is forgotten first, so no pointer to a released element is
  // left.
  PlayerFace& face = *m_face;
  face.capture = nullptr;
  face.seek.reset(), face.volume.reset(), face.scroll.reset();
  face.previous.reset(), face.stop.reset(), face.pause.reset(), face.play.reset(), face.next.reset();
  face.buyDownload.reset(), face.buyCd.reset(), face.freeDownload.reset(), face.makeCd.reset();
  for (auto& tab : face.tabs) tab.reset();
}

// The piece of the transport (or panel) area under rect, as the face shows it there.
static std::unique_ptr<CBitmap> CutFacePiece(const PlayerFace& face, const CRect& rect, bool panel) {
  // An empty rectangle gives null.
  if (rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
  framework::CScreenDC screen;
  auto piece = std::make_unique<CBitmap>();
  if (!piece->CreateCompatibleBitmap(&screen, rect.Width(), rect.Height())) return nullptr;
  framework::CDC memory;
  memory.CreateCompatibleDC(&screen);
  CBitmap* previous = memory.SelectObject(piece.get());
  const long colour = panel ? face.panelColour : face.transportColour;
  CBitmap* image = panel ? face.panel.get() : face.transport.get();
  const int originY = panel ? face.geometry.panelTop : face.geometry.transportTop;
  // The area's bitmap has its origin at (0, originY) on the face, so drawing it at (-rect.left,
  // originY - rect.top) puts the face pixel at rect's corner at (0, 0). With transportTop 50 and
  // rect.top 100 it is drawn at y -50.
  if (colour != -1) memory.FillSolidRect(CRect{0, 0, rect.Width(), rect.Height()}, static_cast<COLORREF>(colour));
  else if (image) DrawBitmap(&memory, image, face.palette.get(), -rect.left, originY - rect.top);
  // The piece is deselected before the memory context goes out of scope.
  memory.SelectObject(previous);
  return piece;
}

void CPlayerEngine::BuildFace() {
  // Geometry and colours must be loaded before any element is placed; old elements are released
  // first.
  if (!m_face) LoadFaceResources();
  DeleteElements();
  PlayerFace& face = *m_face;
  const FaceGeometry& g = face.geometry;
  CPalette* palette = face.palette.get();
  framework::CWnd* owner = m_window;
  const int T = g.transportTop, P = g.panelTop;

  // Sliders, over the piece of the face under them.
  {
    const CSize track = FaceBitmapSize(IDB_SEEK_TRACK, palette), thumb = FaceBitmapSize(IDB_SEEK_THUMB, palette);
    // Centres the thumb on the track: a track 14 high and a thumb 10 high give 2.
    const int d = (track.cy - thumb.cy) / 2;
    // The piece covers the thumb's whole path along the track, one pixel taller than the thumb.
    const CRect piece{64, T + 48 + d, 64 + track.cx, T + 48 + d + thumb.cy + 1};
    face.seek = std::make_unique<CSeekSlider>(this, owner, 64, T + 48, CutFacePiece(face, piece, false), IDB_SEEK_TRACK, IDB_SEEK_TRACK_MASK, IDB_SEEK_THUMB, IDB_SEEK_THUMB_MASK,
                                              palette, true, 0, d);
    // The range is the duration divided by 100, the same scale as the 300 used when no media is
    // open or its duration is under 100.
    face.seek->SetRange(0, m_media && m_media->GetDuration() >= 100 ? m_media->GetDuration() / 100 : 300);
  }
  {
    const CSize track = FaceBitmapSize(IDB_VOLUME_TRACK, palette), thumb = FaceBitmapSize(IDB_VOLUME_THUMB, palette);
    const int d = (track.cx - thumb.cx) / 2;
    const CRect piece{3 + d, T + 2, 3 + d + thumb.cx + 1, T + 2 + track.cy};
    face.volume = std::make_unique<CVolumeSlider>(this, owner, 3, T + 2, CutFacePiece(face, piece, false), IDB_VOLUME_TRACK, IDB_VOLUME_TRACK_MASK, IDB_VOLUME_THUMB, IDB_VOLUME_THUMB_MASK,
                                                  palette, true, d, 0);
    face.volume->SetRange(0, kFullVolume);
    // The slider starts at the device's current level.
    face.volume->SetValue(DeviceVolumeLevel(), false);
  }
  {
    const CSize track = FaceBitmapSize(IDB_SCROLL_TRACK, palette), thumb = FaceBitmapSize(IDB_SCROLL_THUMB, palette);
    const int d = (track.cx - thumb.cx) / 2;
    const CRect piece{242 + d, P + 12, 242 + d + thumb.cx + 1, P + 12 + track.cy};
    face.scroll = std::make_unique<CTrackListScrollSlider>(this, owner, 242, P + 12, CutFacePiece(face, piece, true), IDB_SCROLL_TRACK, IDB_SCROLL_TRACK_MASK,
                                                           IDB_SCROLL_THUMB, IDB_SCROLL_THUMB_MASK, palette, true, d, 0);
    // The list's scroll slider starts hidden with an empty range.
    face.scroll->SetRange(0, 0);
    face.scroll->SetValue(0, false);
    face.scroll->Hide();
  }

  // The five transport buttons share one row at T + 72, 31 pixels apart from x 62 to 186.
  auto button = [&](int x, int normal, int pressed, int kind) {
    return std::make_unique<CFaceplateButton>(owner, x, T + 72, normal, pressed, 0, 0, palette, kind, 0, 0);
  };
  face.previous = button(62, IDB_PREVIOUS, IDB_PREVIOUS_PRESSED, kPushButton);
  // Stop and play latch, pause toggles, previous and next only push.
  face.stop = button(93, IDB_STOP, IDB_STOP_PRESSED, kLatchButton);
  face.pause = button(124, IDB_PAUSE, IDB_PAUSE_PRESSED, kToggleButton);
  face.play = button(155, IDB_PLAY, IDB_PLAY_PRESSED, kLatchButton);
  face.next = button(186, IDB_NEXT, IDB_NEXT_PRESSED, kPushButton);

  // The second text colour defaults to RGB(153, 153, 102) when the faceplate names none; the first
  // defaults to black.
  const COLORREF buttonText = TextColour(IDS_FACE_TRANSPORT_BUTTON_TEXT), buttonSecond = TextColour(IDS_FACE_TRANSPORT_BUTTON_TEXT_2, framework::RGB(153, 153, 102));
  // The three link buttons stand at x 259, 32 pixels apart from 3 below the transport's top.
  auto link = [&](int y, uint32_t textId) {
    auto element = std::make_unique<CFaceplateText>(owner, 259, T + y, IDB_LINK, IDB_LINK_PRESSED, IDB_LINK_DISABLED, 0, palette, kPushButton, 0, 0);
    element->SetText(framework::LoadText(textId), &face.fonts.button, buttonText, buttonSecond, kCentred, kCentred);
    return element;
  };
  face.buyDownload = link(3, IDS_BUY_DOWNLOAD_BUTTON);
  face.buyCd = link(35, IDS_BUY_CD_BUTTON);
  face.freeDownload = link(67, IDS_FREE_DOWNLOAD_BUTTON);

  const COLORREF mediaButtonText = TextColour(IDS_FACE_MEDIA_BUTTON_TEXT), mediaButtonSecond = TextColour(IDS_FACE_MEDIA_BUTTON_TEXT_2, framework::RGB(153, 153, 102));
  {
    const CSize size = ProgramBitmapSize(IDB_MAKE_CD);
    // Placed in the screen's bottom-right corner, 2 pixels in from its right edge.
    face.makeCd = std::make_unique<CFaceplateText>(owner, g.screen.right - size.cx - 2, g.screen.bottom - size.cy, IDB_MAKE_CD, IDB_MAKE_CD_PRESSED, 0,
                                                   0, palette, kPushButton, 0, 0);
    const std::string text = framework::LoadText(IDS_MAKE_CD);
    framework::CScreenDC screen;
    framework::CFont* previous = screen.SelectObject(&face.fonts.button);
    const int width = screen.GetTextExtent(text).cx;
    screen.SelectObject(previous);
    // The text is centred in the part right of the first 15 pixels: a button 100 wide with text 40
    // wide puts it at 37.
    face.makeCd->SetText(text, &face.fonts.button, mediaButtonText, mediaButtonText, (size.cx - width - 15) / 2 + 15, kCentred);
  }

  const int h = ProgramBitmapSize(IDB_TAB).cy;
  // Six tabs of height h are spread over the panel: with panelHeight 207 and h 25, free is 53, the
  // gap 6, the block 180 high, and the first tab at P + 13, each next 31 lower.
  const int free = g.panelHeight - 6 * h - 4;
  const int gap = free / 7 - 1;
  const int used = (free / 7) * 5 + 6 * h - 5;
  int y = P + std::max(0, (g.panelHeight - used) / 2);
  for (int i = 0; i < 6; ++i, y += gap + h) {
    face.tabs[i] = std::make_unique<CFaceplateOverlayText>(owner, 258, y, IDB_TAB, IDB_TAB_PRESSED, IDB_TAB_DISABLED, IDB_TAB_HIGHLIGHT, palette, kLatchButton, IDB_TAB_MASK, IDB_TAB_HIGHLIGHT_MASK);
    // The tab texts are six consecutive string ids from IDS_TAB_ART.
    face.tabs[i]->SetText(framework::LoadText(IDS_TAB_ART + i), &face.fonts.tab, mediaButtonText, mediaButtonSecond, kCentred, kCentred);
  }
  // The new buttons take the lit and disabled states that fit the media now.
  UpdateTransportButtons();
  UpdatePanelButtons();
}

void CPlayerEngine::LoadPanelPicture(int kind) {
  // Kind 1 fills the Art picture, anything else the Promo picture; it is reset and marked tried
  // even when nothing can be loaded.
  PanelPicture& picture = kind == 1 ? m_face->art : m_face->promo;
  picture = PanelPicture{};
  picture.tried = true;
  if (!m_media) return;
  // The first call with no buffer gives the size; the second fills the buffer, and a non-zero
  // answer drops the data with no bitmap.
  const int size = m_media->GetBlob(kind, nullptr, 0);
  if (size <= 0) return;
  picture.data.resize(static_cast<size_t>(size));
  if (m_media->GetBlob(kind, picture.data.data(), picture.data.size()) != 0) return picture.data.clear();
  CGifImage image(picture.data.data(), picture.data.size());
  framework::CScreenDC screen;
  // Data that does not read as a valid GIF leaves the picture without a bitmap.
  if (image.IsValid())
    picture.bitmap = image.CreateBitmap(&screen, 2, m_face->palette.get(), &picture.transparent, &picture.transparentColour);
  // The prepared bitmap is what is drawn; the encoded data goes.
  picture.data = std::vector<uint8_t>();
}

void CPlayerEngine::LoadArtImage() {
  // Does nothing before the face exists.
  if (m_face) LoadPanelPicture(1);
}

void CPlayerEngine::LoadPromoImage() {
  if (m_face) LoadPanelPicture(2);
}

void CPlayerEngine::ResetFace() {
  // Resources first, since building reads their geometry; the window is refitted to the new size
  // before everything is redrawn.
  LoadFaceResources();
  BuildFace();
  UpdatePanel();
  FitWindowToFace();
  Invalidate();
}

void CPlayerEngine::SetVolumeLevel(int level) {
  const int32_t levels[2] = {level, level};
  // A level the output plays at already is left alone: the device's volume is finer than the
  // slider's levels, and setting it again from its own level would lose its low bits, a little
  // more in every session.
  int32_t playing[2] = {-1, -1};
  // Only when the media reads its level; a SetVolume that fails falls through to the device.
  if (m_media && m_media->GetVolume(playing, 2) == 0) {
    if (playing[0] == level && playing[1] == level) return;
    if (m_media->SetVolume(levels, 2) == 0) return;
  }
  // No output yet: the level goes to the device, where the next track's output opens at it.
  engine::CWaveOutDevice device;
  int kept[2] = {-1, -1};
  // The same rule as for the output: a device already at this level on both channels is not set
  // again.
  if (device.GetVolume(kept, 2) == 0 && kept[0] == level && kept[1] == level) return;
  device.SetVolume(levels, 2);
}

int CPlayerEngine::DeviceVolumeLevel() {
  // A plain device reads the level a new output would play at.
  engine::CWaveOutDevice device;
  int level = 0;
  // Reads one channel only; the volume slider starts from this level.
  device.GetVolume(&level, 1);
  return level;
}

}  // namespace app
