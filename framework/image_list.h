#pragma once
// Image lists: equal-sized images side by side in one colour bitmap, each with its mask (black
// where the image is drawn, white where the target shows through) when made with ILC_MASK. List
// views, tree views and ComboBoxEx controls draw their items' icons from one; one image of a list
// can also follow the mouse as the drag image of a drag, over any window.
//
// User-interface thread only, like the windows that draw them.
#include <memory>

#include "framework/gdi_objects.h"
#include "framework/list_tree_messages.h"

namespace framework {

class CDC;
class CWnd;

class CImageList {
 public:
  CImageList() = default;
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Images of cx x cy pixels; flags: ILC_MASK for masks, the colour depth is always 24 bits.
  // initial and grow size the storage only: the list grows as images are added.
  bool Create(int cx, int cy, UINT flags, int initial, int grow);
  bool DeleteImageList();
  bool IsCreated() const { return m_cx > 0; }

  // Adds the images of a bitmap (as many as its width holds, at least one), with the mask
  // bitmap's pixels as their masks (white or light: transparent). The index of the first one
  // added, or -1.
  int Add(const CBitmap* image, const CBitmap* mask);
  // The same, the mask made of the pixels that have maskColor.
  int Add(const CBitmap* image, COLORREF maskColor);
  bool Remove(int index);
  int GetImageCount() const { return m_count; }
  CSize GetIconSize() const { return {m_cx, m_cy}; }
  bool HasMasks() const { return m_masked; }
  // The colour behind masked pixels for ILD_NORMAL; CLR_NONE (the default) leaves the target.
  COLORREF SetBkColor(COLORREF color);

  // Draws image index at point: ILD_TRANSPARENT (and ILD_NORMAL without a background colour)
  // through the mask, ILD_MASK the mask itself, ILD_BLEND25/ILD_BLEND50 mixed with the
  // highlight colour. False for an index outside the list.
  bool Draw(CDC* dc, int index, CPoint point, UINT style) const;

  // The pixels of one image and its mask (black and white), for drag images and tests.
  QImage ImagePixels(int index) const;
  QImage MaskPixels(int index) const;

  // ---- The drag image: one at a time, shown over every window -------------------------------
  // Takes image index of this list as the drag image; hotSpot is the point of the image that
  // follows the mouse. Ends an earlier drag.
  bool BeginDrag(int index, CPoint hotSpot);
  // Shows the image at point of lock's window rectangle (its top-left corner is 0,0).
  static bool DragEnter(CWnd* lock, CPoint point);
  // Moves it to point of the lock window's rectangle.
  static bool DragMove(CPoint point);
  static bool DragLeave(CWnd* lock);
  static bool DragShowNolock(bool show);
  static void EndDrag();

  // Where the drag image is, for tests and the window code.
  struct DragState {
    bool dragging = false;  // between BeginDrag and EndDrag
    bool shown = false;
    CPoint screenTopLeft;   // the image's top-left corner on the screen
    CSize size;
  };
  static DragState GetDragState();

 private:
  int AddImages(const QImage& colour, const QImage& mask);

  int m_cx = 0, m_cy = 0;
  bool m_masked = false;
  int m_count = 0;
  COLORREF m_background = CLR_NONE;
  CBitmap m_images;  // m_cx * capacity wide
  CBitmap m_masks;
};

using HIMAGELIST = CImageList*;

// The drag calls by their handle-style names.
bool ImageList_BeginDrag(HIMAGELIST list, int index, int hotSpotX, int hotSpotY);
bool ImageList_DragEnter(HWND lock, int x, int y);
bool ImageList_DragMove(int x, int y);
bool ImageList_DragLeave(HWND lock);
bool ImageList_DragShowNolock(bool show);
void ImageList_EndDrag();

}  // namespace framework
