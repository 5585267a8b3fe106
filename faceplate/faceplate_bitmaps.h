#pragma once
// What the drawing helpers ask of the faceplate manager: the selected faceplate's bitmap and
// resource for an id. The manager registers itself here when it is made; until then (and for
// programs without one) the helpers answer from the program's own resources.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/dc.h"
#include "framework/gdi_objects.h"

namespace app {

class FaceplateBitmaps {
 public:
  virtual ~FaceplateBitmaps() = default;
  // The faceplate's bitmap of that id as a device bitmap for dc, or null to fall back to the
  // program's bitmap; reports whether it has a transparent colour and which.
  virtual std::unique_ptr<framework::CBitmap> LoadFaceplateBitmap(framework::CDC* dc, uint32_t id, framework::CPalette* palette,
                                                                  bool* transparent, framework::COLORREF* transparentColor) = 0;
  // The packed DIB of bitmap resource id (the faceplate's first, else the program's); null when
  // neither has it.
  virtual const std::vector<uint8_t>* FindBitmapResource(uint32_t id) = 0;
};

// The program-wide faceplate manager as the helpers see it; null until one is made. Set and
// read on the user-interface thread.
FaceplateBitmaps* TheFaceplateBitmaps();
void SetFaceplateBitmaps(FaceplateBitmaps* bitmaps);

}  // namespace app
