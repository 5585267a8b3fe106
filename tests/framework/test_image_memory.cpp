// Off-screen image memory: an image made after another was dropped uses the memory it left
// (the smallest kept block that holds it), an image still shared keeps its memory, and images
// made, written and dropped on several threads at once keep their own pixels.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/image_memory.h"

namespace {

using framework::MakeOffscreenImage;

TEST(OffscreenImageMemory, ADroppedImagesMemoryServesTheNextImageThatFits) {
  const uchar* large = nullptr;
  const uchar* small = nullptr;
  {
    // Sizes no window of the other tests has, so that no block of theirs fits better.
    QImage a = MakeOffscreenImage(1237, 1013), b = MakeOffscreenImage(997, 1009);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.format(), QImage::Format_RGB32);
    EXPECT_EQ(a.bytesPerLine(), 1237 * 4);
    large = a.constBits(), small = b.constBits();
  }
  // The smallest kept block that holds the image, whichever was dropped last.
  QImage fits = MakeOffscreenImage(900, 1000);
  EXPECT_EQ(fits.constBits(), small);
  QImage next = MakeOffscreenImage(1200, 1000);
  EXPECT_EQ(next.constBits(), large);
  QImage none = MakeOffscreenImage(1300, 1100);
  EXPECT_NE(none.constBits(), large);
  EXPECT_TRUE(MakeOffscreenImage(0, 10).isNull());
  EXPECT_TRUE(MakeOffscreenImage(10, -1).isNull());
}

TEST(OffscreenImageMemory, AnImageStillSharedKeepsItsMemory) {
  QImage copy;
  const uchar* used = nullptr;
  {
    QImage original = MakeOffscreenImage(64, 64);
    original.fill(Qt::red);
    copy = original;
    used = copy.constBits();
  }
  QImage other = MakeOffscreenImage(64, 64);
  EXPECT_NE(other.constBits(), used);
  other.fill(Qt::blue);
  EXPECT_EQ(copy.pixel(10, 10), QColor(Qt::red).rgb());
}

TEST(OffscreenImageMemory, ImagesOfManyThreadsKeepTheirOwnPixels) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int round = 0; round < 200; ++round) {
        const int side = 8 + (round * 7 + t * 13) % 64;
        QImage image = MakeOffscreenImage(side, side);
        const QRgb mark = qRgb(t * 50, round % 256, side);
        image.fill(mark);
        std::this_thread::yield();
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x) wrong[static_cast<size_t>(t)] += image.pixel(x, y) != mark;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
