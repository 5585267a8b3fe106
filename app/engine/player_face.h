#pragma once
// The display state of the player engine: the face built from the selected faceplate (bitmaps,
// colours, fonts, geometry, elements) and the media panel's state. The engine owns one and
// rebuilds it after every faceplate change; user-interface thread only.
#include <array>
#include <memory>
#include <string>

#include "faceplate/faceplate_slider.h"
#include "faceplate/faceplate_text.h"
#include "faceplate/gif_image.h"
#include "framework/dc.h"
#include "framework/gdi_objects.h"

namespace app {

class CSeekSlider;
class CVolumeSlider;
class CTrackListScrollSlider;

// The width of the face's coloured transport and panel areas.
inline constexpr int kColouredWidth = 317;

// Where the parts of the face lie, in client coordinates.
struct FaceGeometry {
  int topHeight = 0;        // T1: the top image
  int transportTop = 0;     // T: below the top image and the branding strip
  int transportHeight = 101;
  int panelTop = 0;         // P
  int panelHeight = 207;
  int width = 0;            // W
  int panelImageWidth = 0;  // Wp: what the screen rectangle is measured from
  framework::CRect screen;  // S: where the panel pages draw
  framework::CRect rows;    // the track list's rows
  int stripHeight = 20;
  int elapsedX = 0, durationX = 0;
};

// The nine fonts of the face.
struct FaceFonts {
  framework::CFont symbol, panelText, panelBold, label, info, infoTitle, status, button, tab;
};

// The Art and Promo pictures: the encoded data and the image prepared over it.
struct PanelPicture {
  std::vector<uint8_t> data;
  std::unique_ptr<CGifImage> image;
  std::unique_ptr<CBitmap> bitmap;
  bool transparent = false;
  COLORREF transparentColour = 0;
  bool tried = false;
};

struct PlayerFace {
  PlayerFace();
  ~PlayerFace();

  FaceFonts fonts;
  std::unique_ptr<CPalette> palette;
  // The four face bitmaps; transport and panel may instead be a colour (-1: none).
  std::unique_ptr<CBitmap> top, strip, transport, panel;
  long transportColour = -1, panelColour = -1;
  std::unique_ptr<CBitmap> badgeVerified, badgeUnverified, meterUnlit, meterLit;
  std::unique_ptr<CBitmap> statusIcons[2], statusMasks[2];
  // Colours read once per face (-1: not set).
  long transportBevel1 = -1, transportBevel2 = -1, gap = -1, mediaBevel1 = -1, mediaBevel2 = -1;
  long transportText = 0, mediaText = 0;
  FaceGeometry geometry;

  // Elements.
  std::unique_ptr<CSeekSlider> seek;
  std::unique_ptr<CVolumeSlider> volume;
  std::unique_ptr<CTrackListScrollSlider> scroll;
  std::unique_ptr<CFaceplateButton> previous, stop, pause, play, next;
  std::unique_ptr<CFaceplateText> buyDownload, buyCd, freeDownload, makeCd;
  std::array<std::unique_ptr<CFaceplateOverlayText>, 6> tabs;
  CFaceplateElement* capture = nullptr;

  // Panel state.
  // The first row the track list was last drawn from.
  int shownFirstRow = -1;
  int scrollPosition = 0, scrollRange = 0, contentHeight = 0, visibleRows = 0, rowHeight = 1;
  framework::CRect badgeRect, promoRect;
  PanelPicture art, promo;
  // The face's pictures for a track without its own.
  PanelPicture noArt, noPromo;
  // The memory context the panel is composed in, remade at every full paint.
  framework::CDC memory;
  framework::CBitmap memoryBitmap;
  framework::CBitmap* memoryPrevious = nullptr;
  bool memoryMade = false;
  int meterHeights[2] = {0, 0};
  int statusIcon = 0;
};

}  // namespace app
