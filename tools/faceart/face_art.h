#pragma once
// The pictures of the player's own face, drawn from rectangles, lines, arcs, gradients and
// text. Positions follow the face's geometry: a 317-pixel face of top image, branding strip,
// transport area and media panel, with the elements placed where the face builder puts them.
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace faceart {

struct FaceImage {
  uint32_t id = 0;
  std::string file;  // the BMP's name in the resource folder
  QImage picture;    // opaque RGB; for a mask black where the image shows, white elsewhere
  bool mask = false;
};

std::vector<FaceImage> DrawFace();

// The hand cursor (ARGB, 32 x 32) and its hot spot.
QImage DrawHandCursor(int& hotX, int& hotY);

}  // namespace faceart
