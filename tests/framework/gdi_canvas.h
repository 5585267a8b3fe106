#pragma once
// A memory context over a bitmap of its own, for the drawing tests.
#include "framework/dc.h"

namespace frameworktest {

struct Canvas {
  Canvas(int width, int height, bool monochrome = false) {
    dc.CreateCompatibleDC(nullptr);
    if (monochrome) bitmap.CreateBitmap(width, height, 1, 1, nullptr);
    else bitmap.CreateBitmap(width, height);
    previous = dc.SelectObject(&bitmap);
  }
  ~Canvas() { dc.SelectObject(previous); }
  void Fill(framework::COLORREF color) {
    framework::CSize size = bitmap.GetSize();
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) dc.SetPixel(x, y, color);
  }
  framework::CDC dc;
  framework::CBitmap bitmap;
  framework::CBitmap* previous = nullptr;
};

}  // namespace frameworktest
