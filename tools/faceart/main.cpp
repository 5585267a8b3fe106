// faceart BITMAP-DIR GIF-DIR
// Draws the player's own face: every face bitmap as a BMP file (8-bit art sharing one palette,
// 1-bit masks), the CD recording dialogs' pictures (a palette of their own), the hand cursor and
// the program's icon into BITMAP-DIR, and, for each bitmap a faceplate can replace, the same
// picture as "IMAGE-ID.gif" into GIF-DIR, from which fptpack makes the default faceplate. The
// same fonts give the same bytes at every run.
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "faceplate/faceplate_file.h"
#include "resources/face_bitmap_ids.h"
#include "tools/faceart/art_files.h"
#include "tools/faceart/face_art.h"
#include "tools/faceart/face_drawing.h"
#include "tools/faceart/face_palette.h"
#include "tools/faceart/recording_art.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "faceart: %s\n", message.c_str());
  return 1;
}

// Writes a group of pictures that share one palette: each as a BMP file (8-bit art, 1-bit
// masks), and as a GIF for each bitmap a faceplate can replace. The palette's colour count, or
// -1 after a failure (reported).
int WriteImages(const std::vector<faceart::FaceImage>& images, const std::string& bitmapDir, const std::string& gifDir) {
  std::vector<const QImage*> art;
  for (const faceart::FaceImage& image : images)
    if (!image.mask) art.push_back(&image.picture);
  const faceart::Palette palette = faceart::BuildPalette(art);
  for (const faceart::FaceImage& image : images) {
    std::vector<uint8_t> bmp, gif;
    if (image.mask) {
      bmp = faceart::MaskBmp(image.picture);
      gif = faceart::MaskGif(image.picture);
    } else {
      std::vector<uint8_t> indices = faceart::MapToPalette(image.picture, palette);
      bmp = faceart::IndexedBmp(image.picture.width(), image.picture.height(), indices, palette);
      gif = faceart::IndexedGif(image.picture.width(), image.picture.height(), indices, palette);
    }
    if (!faceart::WriteFileBytes(bitmapDir + "/" + image.file, bmp)) return -Fail("cannot write " + image.file);
    int imageId = app::FaceplateImageIdForBitmap(image.id);
    if (imageId > 0 && !faceart::WriteFileBytes(gifDir + "/" + std::to_string(imageId) + ".gif", gif))
      return -Fail("cannot write the GIF of bitmap " + std::to_string(image.id));
  }
  return palette.Count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: faceart BITMAP-DIR GIF-DIR");
  const std::string bitmapDir = argv[1], gifDir = argv[2];
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (!faceart::LoadFonts()) return Fail("cannot load Liberation Sans");

  std::vector<faceart::FaceImage> face = faceart::DrawFace();
  const int faceColours = WriteImages(face, bitmapDir, gifDir);
  if (faceColours < 0) return 1;
  if (WriteImages(faceart::DrawRecordingArt(), bitmapDir, gifDir) < 0) return 1;
  int hotX = 0, hotY = 0;
  QImage hand = faceart::DrawHandCursor(hotX, hotY);
  if (!faceart::WriteFileBytes(bitmapDir + "/hand.cur", faceart::MonochromeCursor(hand, hotX, hotY)))
    return Fail("cannot write hand.cur");
  if (!faceart::WriteFileBytes(bitmapDir + "/tavoro_player.ico", faceart::IconFile({faceart::DrawIcon(32), faceart::DrawIcon(16)})))
    return Fail("cannot write tavoro_player.ico");
  std::printf("faceart: %zu face images, %d colours\n", face.size(), faceColours);
  return 0;
}
