#pragma once
// Buttons that carry a text: the link buttons and "Make CD" (CFaceplateText) and the panel tabs,
// which also light up under the mouse (CFaceplateOverlayText).
#include <optional>
#include <string>

#include "faceplate/faceplate_element.h"

namespace framework {
class CFont;
}

namespace app {

// An offset of kCentred centres the text along that axis.
inline constexpr int kCentred = -1000;

class CFaceplateText : public CFaceplateButton {
 public:
  CFaceplateText(framework::CWnd* owner, int x, int y, int normalId, int pressedId, int disabledId, int highlightId,
                 CPalette* palette, int kind, int maskId, int pressedMaskId);

  void Draw(CDC* dc) override;
  // The text in the state's colour (the second colour while disabled), not clipped.
  virtual void DrawText(CDC* dc);
  // Replaces the text and how it is drawn; redraws once the element has been drawn. font may be
  // null (the context's own).
  virtual void SetText(const std::optional<std::string>& text, framework::CFont* font, COLORREF colour,
                       COLORREF secondColour, int xOffset, int yOffset);
  virtual const std::optional<std::string>& GetText() const { return m_text; }

 protected:
  framework::CFont* m_font = nullptr;
  COLORREF m_colour = 0;
  COLORREF m_secondColour = framework::RGB(64, 64, 64);
  int m_xOffset = kCentred;
  int m_yOffset = kCentred;
  std::optional<std::string> m_text;
  // The text's extent in its font, measured once per SetText.
  framework::CSize m_textSize;
  bool m_measured = false;
  bool m_drawn = false;
};

// A tab: a latch text button whose hover shows a highlight image through its own mask. What the
// highlight covers is saved first and put back when it goes.
class CFaceplateOverlayText : public CFaceplateText {
 public:
  CFaceplateOverlayText(framework::CWnd* owner, int x, int y, int normalId, int pressedId, int disabledId, int highlightId,
                        CPalette* palette, int kind, int maskId, int highlightMaskId);

  int OnMouseMove(CPoint point) override;
  void Draw(CDC* dc) override;

 private:
  std::unique_ptr<CBitmap> m_highlightMask;
  // The pixels under the highlight: from (x - 1, y - 1), one more than the mask each way.
  CBitmap m_saved;
  framework::CSize m_savedSize;
  bool m_shown = false;
};

}  // namespace app
