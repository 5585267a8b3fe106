#pragma once
// The light-weight elements the player window is drawn from: it has no child windows, so the
// engine draws each element on its window and hands it the mouse. An element knows its owner
// window, its rectangle and its bitmaps, draws itself on a device context and answers hit
// tests. All bitmaps come through LoadFaceplateBitmap, so a faceplate replaces them. Used on the
// user-interface thread only.
#include <cstdint>
#include <memory>

#include "framework/dc.h"
#include "framework/gdi_objects.h"

namespace framework {
class CWnd;
}

namespace app {

using framework::CBitmap;
using framework::CDC;
using framework::COLORREF;
using framework::CPalette;
using framework::CPoint;
using framework::CRect;

// Loads bitmap id through the faceplate (null for an id of 0 or less, or one neither has).
std::unique_ptr<CBitmap> LoadElementBitmap(int id, CPalette* palette);

class CFaceplateElement {
 public:
  // owner may be null (nothing is then drawn outside Draw); bitmapId 0 or less: none.
  CFaceplateElement(framework::CWnd* owner, const CRect& rect, int bitmapId, CPalette* palette);
  virtual ~CFaceplateElement();
  CFaceplateElement(const CFaceplateElement&) = delete;
  CFaceplateElement& operator=(const CFaceplateElement&) = delete;

  // Mouse operations take client coordinates and return non-zero when the element took them.
  virtual int OnLButtonDown(CPoint point);
  virtual int OnLButtonUp(CPoint point);
  virtual int OnMouseMove(CPoint point);
  virtual void Draw(CDC* dc);

  const CRect& GetRect() const { return m_rect; }
  framework::CWnd* GetOwner() const { return m_owner; }

 protected:
  framework::CWnd* m_owner;
  CRect m_rect;
  std::unique_ptr<CBitmap> m_bitmap;
  CPalette* m_palette;
};

// Button states and behaviours.
inline constexpr int kStateNormal = 0;
inline constexpr int kStatePressed = 1;
inline constexpr int kStateDisabled = 2;
inline constexpr int kStateHighlight = 3;
inline constexpr int kPushButton = 0;
inline constexpr int kToggleButton = 1;
inline constexpr int kLatchButton = 2;

// A button with up to four state images drawn through a mask. A push button pops up on release
// or when the mouse leaves it; a toggle flips on each press; a latch stays pressed until the
// program sets it; a disabled button takes no press.
class CFaceplateButton : public CFaceplateElement {
 public:
  CFaceplateButton(framework::CWnd* owner, int x, int y, int normalId, int pressedId, int disabledId, int highlightId,
                   CPalette* palette, int kind, int maskId, int pressedMaskId);

  int OnLButtonDown(CPoint point) override;
  int OnLButtonUp(CPoint point) override;
  int OnMouseMove(CPoint point) override;
  void Draw(CDC* dc) override;
  // Draws at once on the owner window.
  virtual void Redraw();
  virtual void SetState(int state);
  virtual int GetState() const { return m_state; }
  int GetKind() const { return m_kind; }

 protected:
  // The state's image (the normal one when the state has none) and its mask.
  CBitmap* ImageOfState(CBitmap** mask) const;

  std::unique_ptr<CBitmap> m_images[4];
  std::unique_ptr<CBitmap> m_mask;
  std::unique_ptr<CBitmap> m_pressedMask;
  int m_x, m_y;
  int m_state = kStateNormal;
  int m_kind;
};

}  // namespace app
