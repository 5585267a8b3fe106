// The player engine's face: fonts, the faceplate's bitmaps and colours, the geometry derived from
// them, the elements, and the Art and Promo pictures.
#include <algorithm>

#include "app/faceplate/faceplate_manager.h"
#include "app/faceplate/gdi_helpers.h"
#include "app/player_engine.h"
#include "app/player_face.h"
#include "app/player_sliders.h"
#include "engine/media_node.h"
#include "engine/wave_out_device.h"
#include "foundation/locale_info.h"
#include "framework/frame_wnd.h"
#include "framework/resource/resource_module.h"
#include "framework/wnd.h"
#include "platform/wave_out.h"
#include "resources/player_face_ids.h"

namespace app {

namespace {

using framework::CRect;
using framework::CSize;

// These sizes stand in for an area that has no bitmap. 317 by 101 is also what GetFaceSize reports
// before any resources are loaded.
constexpr int kColouredTransportHeight = 101;
constexpr int kColouredPanelHeight = 207;
constexpr int kColouredWidth = 317;
// These are compared with GetFaceplateSize(). Any other value gets the middle screen geometry.
constexpr int kFaceSizeSmall = 1;
constexpr int kFaceSizeLarge = 3;
constexpr int kFullVolume = 10000;

// The size of the program's own bitmap id (the face measures tabs and "Make CD" by it).
CSize ProgramBitmapSize(uint32_t id) {
  // A bitmap that fails to load measures 0 by 0, so the positions derived from it collapse toward
  // the origin rather than failing.
  framework::CBitmap bitmap;
  return bitmap.LoadBitmap(id) ? bitmap.GetSize() : CSize{};
}

CSize FaceBitmapSize(int id, CPalette* palette) {
  // The element is loaded only to be measured and is released on return.
  std::unique_ptr<CBitmap> bitmap = LoadElementBitmap(id, palette);
  return bitmap ? bitmap->GetSize() : CSize{};
}

std::string FaceText(uint32_t id) {
  std::string text;
  framework::LoadString(id, text);
  return text;
}

// A text colour of the faceplate (fallback allowed); black when it names none.
COLORREF TextColour(uint32_t id, COLORREF fallback = 0) {
  // A negative result means the faceplate names no colour for the id, so the fallback is used. For
  // example, TextColour(4143, RGB(153,153,102)) gives that olive tone when the faceplate is
  // silent.
  const long colour = GetFaceplateColour(id, true);
  return colour < 0 ? fallback : static_cast<COLORREF>(colour);
}

}  // namespace

PlayerFace::PlayerFace() = default;
PlayerFace::~PlayerFace() {
  // The memory context gets back the bitmap it held before, but only if it was set up, so a face
  // never drawn leaves it alone.
  if (memoryMade) memory.SelectObject(memoryPrevious);
}

void CPlayerEngine::CreateFonts() {
  FaceFonts& fonts = m_face->fonts;
  // This runs once, when the face is first created; later faceplate changes keep these fonts. The
  // symbol font is always Arial, whatever the code page.
  const bool singleByte = foundation::CFontLocaleInfo().IsSingleByteCodePage();
  // On a multi-byte code page the face name is left to the system and the info fonts are smaller.
  const std::string face = singleByte ? "Arial" : "";
  const int infoHeight = singleByte ? 14 : 12;
  auto make = [&](framework::CFont& font, int height, int weight, const std::string& name) {
    font.CreateFont(height, 0, 0, 0, weight, false, false, false, 0, 0, 0, 0, 0, name);
  };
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
  // The face object and its fonts are made only on the first call. Every call after that rereads
  // the colours, bitmaps and geometry, which is how ResetFace picks up a newly selected faceplate.
  if (!m_face) {
    m_face = std::make_unique<PlayerFace>();
    CreateFonts();
  }
  PlayerFace& face = *m_face;
  FaceGeometry& g = face.geometry;
  // Every context draws in 24-bit colour, so the face needs no palette of its own.
  face.palette.reset();
  CPalette* palette = nullptr;
  face.transportBevel1 = GetFaceplateColour(4146, true);
  face.transportBevel2 = GetFaceplateColour(4147, true);
  face.gap = GetFaceplateColour(4149, true);
  face.mediaBevel1 = GetFaceplateColour(4134, true);
  face.mediaBevel2 = GetFaceplateColour(4135, true);
  face.transportText = TextColour(4139);
  face.mediaText = TextColour(4141);

  face.top = LoadElementBitmap(477, palette);
  face.strip = LoadElementBitmap(476, palette);
  // A missing top or strip bitmap counts as zero size.
  const CSize top = face.top ? face.top->GetSize() : CSize{};
  const CSize strip = face.strip ? face.strip->GetSize() : CSize{};
  g.topHeight = top.cy;
  g.transportTop = top.cy + strip.cy;
  g.width = std::max(top.cx, strip.cx);

  // Transport and panel: the faceplate's bitmap, else its colour, else the program's bitmap,
  // else the program's colour.
  auto area = [&](uint32_t bitmapId, uint32_t colourId, std::unique_ptr<CBitmap>& bitmap, long& colour) {
    bitmap = LoadFaceplateBitmap(bitmapId, palette, false);
    colour = -1;
    if (bitmap && !bitmap->IsNull()) return;
    colour = GetFaceplateColour(colourId, false);
    if (colour != -1) return bitmap.reset();
    bitmap = LoadFaceplateBitmap(bitmapId, palette, true);
    if (bitmap && !bitmap->IsNull()) return;
    bitmap.reset();
    colour = GetFaceplateColour(colourId, true);
  };
  area(380, 4137, face.transport, face.transportColour);
  area(381, 4138, face.panel, face.panelColour);
  // A coloured area is 317 pixels wide: the face is at least that wide.
  if (face.transport) {
    g.transportHeight = face.transport->GetSize().cy;
    g.width = std::max(g.width, face.transport->GetSize().cx);
  } else {
    g.transportHeight = kColouredTransportHeight;
    g.width = std::max(g.width, kColouredWidth);
  }
  g.panelTop = g.transportTop + g.transportHeight;
  if (face.panel) {
    g.panelHeight = face.panel->GetSize().cy;
  } else {
    g.panelHeight = kColouredPanelHeight;
    g.width = std::max(g.width, kColouredWidth);
  }
  // The panel's own width is preferred, then the transport's, then the strip's. A result of zero
  // or less falls back to 317.
  g.panelImageWidth = face.panel ? face.panel->GetSize().cx : face.transport ? face.transport->GetSize().cx : strip.cx;
  if (g.panelImageWidth <= 0) g.panelImageWidth = kColouredWidth;

  const int P = g.panelTop, height = g.panelHeight, wp = g.panelImageWidth;
  // The insets depend on the faceplate size. Example, middle size with P=150, a height of 207 and
  // wp=317: the screen is {16, 166, 225, 341}.
  switch (GetFaceplateSize()) {
    case kFaceSizeSmall: g.screen = CRect{24, P + 24, wp - 100, P + height - 24}; break;
    case kFaceSizeLarge: g.screen = CRect{4, P + 4, wp - 80, P + height - 6}; break;
    default: g.screen = CRect{16, P + 16, wp - 92, P + height - 16}; break;
  }
  g.rows = g.screen;

  // The widest time text in the status font sizes the strip and places the two time fields.
  // Example: width 317 and time.cx 30 give durationX 283 and elapsedX 245.
  framework::CScreenDC screen;
  framework::CFont* previous = screen.SelectObject(&face.fonts.status);
  const CSize time = screen.GetTextExtent("99:59");
  screen.SelectObject(previous);
  g.stripHeight = time.cy + 5;
  g.durationX = g.width - time.cx - 4;
  g.elapsedX = g.durationX - time.cx - 8;

  // The no-picture placeholders are cleared, so nothing from the previous faceplate survives a
  // reload.
  face.noArt = PanelPicture{}, face.noPromo = PanelPicture{};
  face.badgeVerified = LoadElementBitmap(648, palette);
  face.badgeUnverified = LoadElementBitmap(647, palette);
  face.meterUnlit = LoadElementBitmap(372, palette);
  face.meterLit = LoadElementBitmap(371, palette);
  face.statusIcons[0] = LoadElementBitmap(614, palette);
  face.statusMasks[0] = LoadElementBitmap(616, palette);
  face.statusIcons[1] = LoadElementBitmap(615, palette);
  face.statusMasks[1] = LoadElementBitmap(646, palette);
}

void CPlayerEngine::GetFaceSize(int* width, int* height) const {
  // Before LoadFaceResources has run, the coloured defaults are reported.
  if (!m_face) {
    *width = 317, *height = 101;
    return;
  }
  const FaceGeometry& g = m_face->geometry;
  *width = g.width;
  *height = g.panelTop + (IsExpanded() ? g.panelHeight : 0) + g.stripHeight - 1;
}

void CPlayerEngine::FitWindowToFace() {
  // Only a window that has been created has a frame to lay out again.
  framework::CFrameWnd* frame = m_window && m_window->m_hWnd ? m_window->GetParentFrame() : nullptr;
  if (frame) frame->RecalcLayout();
}

void CPlayerEngine::DeleteElements() {
  // This needs m_face to exist. The capture pointer is cleared first, so it never refers to an
  // element being destroyed.
  PlayerFace& face = *m_face;
  face.capture = nullptr;
  face.seek.reset(), face.volume.reset(), face.scroll.reset();
  face.previous.reset(), face.stop.reset(), face.pause.reset(), face.play.reset(), face.next.reset();
  face.buyDownload.reset(), face.buyCd.reset(), face.freeDownload.reset(), face.makeCd.reset();
  for (auto& tab : face.tabs) tab.reset();
}

// The piece of the transport (or panel) area under rect, as the face shows it there.
static std::unique_ptr<CBitmap> CutFacePiece(const PlayerFace& face, const CRect& rect, bool panel) {
  // An empty rectangle, or a bitmap that cannot be created, gives no piece.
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
  if (colour != -1) memory.FillSolidRect(CRect{0, 0, rect.Width(), rect.Height()}, static_cast<COLORREF>(colour));
  else if (image) DrawBitmap(&memory, image, face.palette.get(), -rect.left, originY - rect.top);
  memory.SelectObject(previous);
  return piece;
}

void CPlayerEngine::BuildFace() {
  // Each call destroys and recreates every element, so it can be repeated after a faceplate
  // change. It ends by bringing the buttons up to date.
  if (!m_face) LoadFaceResources();
  DeleteElements();
  PlayerFace& face = *m_face;
  const FaceGeometry& g = face.geometry;
  CPalette* palette = face.palette.get();
  framework::CWnd* owner = m_window;
  const int T = g.transportTop, P = g.panelTop;

  // Sliders, over the piece of the face under them.
  {
    const CSize track = FaceBitmapSize(157, palette), thumb = FaceBitmapSize(384, palette);
    // d centres the thumb on the track. A track 20 high with a thumb 12 high gives d = 4. The cut
    // piece covers the thumb's whole travel and is one pixel taller than the thumb.
    const int d = (track.cy - thumb.cy) / 2;
    const CRect piece{64, T + 48 + d, 64 + track.cx, T + 48 + d + thumb.cy + 1};
    face.seek = std::make_unique<CSeekSlider>(this, owner, 64, T + 48, CutFacePiece(face, piece, false), 157, 545, 384, 390,
                                              palette, true, 0, d);
    // Example: a duration of 18000 gives a range of 0 to 180. Anything under 100, or no media at
    // all, gives 0 to 300.
    face.seek->SetRange(0, m_media && m_media->GetDuration() >= 100 ? m_media->GetDuration() / 100 : 300);
  }
  {
    const CSize track = FaceBitmapSize(158, palette), thumb = FaceBitmapSize(385, palette);
    // The volume slider travels vertically, so the thumb is centred across the track's width
    // instead.
    const int d = (track.cx - thumb.cx) / 2;
    const CRect piece{3 + d, T + 2, 3 + d + thumb.cx + 1, T + 2 + track.cy};
    face.volume = std::make_unique<CVolumeSlider>(this, owner, 3, T + 2, CutFacePiece(face, piece, false), 158, 546, 385, 388,
                                                  palette, true, d, 0);
    face.volume->SetRange(0, kFullVolume);
    // The slider starts at the device's current level, not at full volume.
    face.volume->SetValue(DeviceVolumeLevel(), false);
  }
  {
    const CSize track = FaceBitmapSize(374, palette), thumb = FaceBitmapSize(375, palette);
    const int d = (track.cx - thumb.cx) / 2;
    const CRect piece{242 + d, P + 12, 242 + d + thumb.cx + 1, P + 12 + track.cy};
    face.scroll = std::make_unique<CTrackListScrollSlider>(this, owner, 242, P + 12, CutFacePiece(face, piece, true), 374, 547,
                                                           375, 549, palette, true, d, 0);
    // The track-list scroller starts with an empty range and hidden, until something else sets its
    // range.
    face.scroll->SetRange(0, 0);
    face.scroll->SetValue(0, false);
    face.scroll->Hide();
  }

  // The transport buttons share one row at T+72 and sit 31 pixels apart.
  auto button = [&](int x, int normal, int pressed, int kind) {
    return std::make_unique<CFaceplateButton>(owner, x, T + 72, normal, pressed, 0, 0, palette, kind, 0, 0);
  };
  face.previous = button(62, 412, 411, kPushButton);
  face.stop = button(93, 136, 137, kLatchButton);
  face.pause = button(124, 386, 387, kToggleButton);
  face.play = button(155, 134, 135, kLatchButton);
  face.next = button(186, 414, 413, kPushButton);

  // The second colour falls back to RGB(153,153,102) when the faceplate names none.
  const COLORREF buttonText = TextColour(4142), buttonSecond = TextColour(4143, framework::RGB(153, 153, 102));
  auto link = [&](int y, uint32_t textId) {
    auto element = std::make_unique<CFaceplateText>(owner, 259, T + y, 468, 467, 469, 0, palette, kPushButton, 0, 0);
    element->SetText(FaceText(textId), &face.fonts.button, buttonText, buttonSecond, kCentred, kCentred);
    return element;
  };
  face.buyDownload = link(3, IDS_BUY_DOWNLOAD_BUTTON);
  face.buyCd = link(35, IDS_BUY_CD_BUTTON);
  face.freeDownload = link(67, IDS_FREE_DOWNLOAD_BUTTON);

  const COLORREF mediaButtonText = TextColour(4144), mediaButtonSecond = TextColour(4145, framework::RGB(153, 153, 102));
  {
    const CSize size = ProgramBitmapSize(437);
    // The button sits in the screen's bottom-right corner, 2 pixels in from its right edge.
    face.makeCd = std::make_unique<CFaceplateText>(owner, g.screen.right - size.cx - 2, g.screen.bottom - size.cy, 437, 436, 0,
                                                   0, palette, kPushButton, 0, 0);
    const std::string text = FaceText(IDS_MAKE_CD);
    framework::CScreenDC screen;
    framework::CFont* previous = screen.SelectObject(&face.fonts.button);
    const int width = screen.GetTextExtent(text).cx;
    screen.SelectObject(previous);
    // The text is centred in the space to the right of a 15-pixel margin. Example: a 100-wide
    // bitmap and 40-wide text give x = 45/2 + 15 = 37.
    face.makeCd->SetText(text, &face.fonts.button, mediaButtonText, mediaButtonText, (size.cx - width - 15) / 2 + 15, kCentred);
  }

  // The six tabs share the panel height, with gap pixels between them. Example: panelHeight 207
  // and h 28 give free 35, gap 4 and used 188. The first tab is at P+9 and each next one 32 lower,
  // so the last ends at P+197.
  const int h = ProgramBitmapSize(539).cy;
  const int free = g.panelHeight - 6 * h - 4;
  const int gap = free / 7 - 1;
  const int used = (free / 7) * 5 + 6 * h - 5;
  int y = P + std::max(0, (g.panelHeight - used) / 2);
  for (int i = 0; i < 6; ++i, y += gap + h) {
    face.tabs[i] = std::make_unique<CFaceplateOverlayText>(owner, 258, y, 539, 540, 542, 541, palette, kLatchButton, 400, 439);
    // The six tab labels are consecutive string ids, starting at IDS_TAB_ART.
    face.tabs[i]->SetText(FaceText(IDS_TAB_ART + i), &face.fonts.tab, mediaButtonText, mediaButtonSecond, kCentred, kCentred);
  }
  UpdateTransportButtons();
  UpdatePanelButtons();
}

void CPlayerEngine::LoadPanelPicture(int kind) {
  // Kind 1 is the art picture; any other kind is the promo picture. The picture is emptied and
  // marked tried before any early return, so a failed load also counts as tried.
  PanelPicture& picture = kind == 1 ? m_face->art : m_face->promo;
  picture = PanelPicture{};
  picture.tried = true;
  if (!m_media) return;
  // A null buffer asks only for the size; zero or less means there is no picture.
  const int size = m_media->GetBlob(kind, nullptr, 0);
  if (size <= 0) return;
  picture.data.resize(static_cast<size_t>(size));
  // A failing second read leaves no data and no bitmap.
  if (m_media->GetBlob(kind, picture.data.data(), picture.data.size()) != 0) return picture.data.clear();
  CGifImage image(picture.data.data(), picture.data.size());
  framework::CScreenDC screen;
  // Invalid data leaves the bitmap empty.
  if (image.IsValid())
    picture.bitmap = image.CreateBitmap(&screen, 2, m_face->palette.get(), &picture.transparent, &picture.transparentColour);
  // The prepared bitmap is what is drawn; the encoded data goes.
  picture.data = std::vector<uint8_t>();
}

void CPlayerEngine::LoadArtImage() {
  // Without a face, nothing is loaded and tried stays as it was.
  if (m_face) LoadPanelPicture(1);
}

void CPlayerEngine::LoadPromoImage() {
  if (m_face) LoadPanelPicture(2);
}

void CPlayerEngine::ResetFace() {
  LoadFaceResources();
  BuildFace();
  UpdatePanel();
  FitWindowToFace();
  Invalidate();
}

void CPlayerEngine::SetVolumeLevel(int level) {
  // Both channels get the same level, on the 0 to 10000 scale the volume slider uses. A result of
  // 0 from the media object means it took the level.
  const int32_t levels[2] = {level, level};
  if (m_media && m_media->SetVolume(levels, 2) == 0) return;
  // No output yet: the level goes to the device, where the next track's output opens at it.
  engine::CWaveOutDevice device;
  device.SetVolume(levels, 2);
}

int CPlayerEngine::DeviceVolumeLevel() {
  // A plain device reads the level a new output would play at.
  engine::CWaveOutDevice device;
  // One value is read. If the device writes nothing, the level stays 0.
  int level = 0;
  device.GetVolume(&level, 1);
  return level;
}

}  // namespace app
