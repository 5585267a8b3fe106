/*
 * Stores the one faceplate manager pointer in a file-local global, replaced by each
 * SetFaceplateBitmaps call.
 */
#include "faceplate/faceplate_bitmaps.h"

namespace app {

namespace {
FaceplateBitmaps* g_faceplateBitmaps = nullptr;
}  // namespace

FaceplateBitmaps* TheFaceplateBitmaps() { return g_faceplateBitmaps; }
void SetFaceplateBitmaps(FaceplateBitmaps* bitmaps) { g_faceplateBitmaps = bitmaps; }

}  // namespace app
