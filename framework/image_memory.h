#pragma once
// Memory for the framework's off-screen images: windows' client images and bitmaps. A dialog
// makes and destroys its windows' images together, each the size of a window, so the memory an
// image leaves is kept for the next one instead of going back to the system: new memory has to
// be mapped in page by page on first touch, which cost more than all the drawing into it. What
// is kept is bounded; any thread may make or drop an image.
#include <QImage>

namespace framework {

// A width x height RGB32 image over kept memory when some is free, else new memory; its
// memory is kept again when the last copy of it goes. Its pixels are undefined. Null for a
// size that is not positive.
QImage MakeOffscreenImage(int width, int height);

}  // namespace framework
