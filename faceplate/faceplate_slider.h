#pragma once
// A slider of the face: a track image with a thumb drawn through masks over a piece of the face
// it sits on. Dragging and SetValue move the thumb through an off-screen copy of the slider's
// area, which is then copied to the window in one blit. Values are 32-bit; positions along the
// track are mapped to values (and back) with 64-bit products.
#include "faceplate/faceplate_element.h"

namespace app {

class CFaceplateSlider : public CFaceplateElement {
 public:
  // background: the piece of the face under the slider (may be null), drawn at
  // (x + backgroundX, y + backgroundY). With inset the thumb stays inside the track.
  CFaceplateSlider(framework::CWnd* owner, int x, int y, std::unique_ptr<CBitmap> background, int trackId, int trackMaskId,
                   int thumbId, int thumbMaskId, CPalette* palette, bool inset, int backgroundX, int backgroundY);
  ~CFaceplateSlider() override;

  // A hidden slider takes no press.
  int OnLButtonDown(CPoint point) override;
  int OnLButtonUp(CPoint point) override;
  // Drags the thumb to the point's coordinate along the track.
  int OnMouseMove(CPoint point) override;
  void Draw(CDC* dc) override;
  virtual void DrawThumb(CDC* dc);
  // Erases the thumb: the background and the track under it.
  virtual void DrawTrack(CDC* dc);
  virtual void SetRange(int minimum, int maximum);
  // Clamps the value and moves the thumb; with redraw the window shows it at once.
  virtual void SetValue(int value, bool redraw);
  virtual int GetValue() const { return m_value; }
  void Show() { m_visible = true; }
  void Hide() { m_visible = false; }
  bool IsVisible() const { return m_visible; }

  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  bool IsVertical() const { return m_vertical; }
  // The thumb's rectangle, and the track's start, end and length along it.
  CRect GetThumbRect() const;
  int GetTrackStart() const { return m_trackStart; }
  int GetTrackEnd() const { return m_trackEnd; }
  int GetTrackLength() const { return m_trackLength; }

 protected:
  // The value for a coordinate along the track (clamped to it).
  int ValueAt(int coordinate) const;
  // The thumb position (left or top) that shows value.
  int ThumbPositionOf(int value) const;
  // Keeps the thumb's leading edge at position, through the off-screen copy when there is one.
  void MoveThumb(int position, bool redraw);
  bool MakeOffscreen(CDC* model);
  void CopyFromWindow();
  void CopyToWindow();

  std::unique_ptr<CBitmap> m_background;
  CPoint m_backgroundAt;
  std::unique_ptr<CBitmap> m_track, m_trackMask, m_thumb, m_thumbMask;
  CRect m_trackRect;
  bool m_vertical = true;
  framework::CSize m_thumbSize;
  CPoint m_thumbAt;
  int m_trackStart = 0, m_trackEnd = 0, m_trackLength = 0;
  int m_minimum = 0, m_maximum = 2, m_range = 2, m_value = 0;
  CDC m_offscreen;
  CBitmap m_offscreenBitmap;
  CBitmap* m_previousBitmap = nullptr;
  bool m_offscreenMade = false;
  bool m_visible = true;
};

}  // namespace app
