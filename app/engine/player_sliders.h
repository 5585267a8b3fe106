#pragma once
// The three sliders of the face that act on the player: track position (seek), volume, and the
// track list's scroll position.
#include "faceplate/faceplate_slider.h"

namespace app {

class CPlayerEngine;

// Values are tenths of a second of track position.
class CSeekSlider : public CFaceplateSlider {
 public:
  template <typename... Args>
  CSeekSlider(CPlayerEngine* engine, Args&&... args) : CFaceplateSlider(std::forward<Args>(args)...), m_engine(engine) {}
  // Holds position updates and stops a playing track while the thumb is dragged.
  int OnLButtonDown(CPoint point) override;
  // Seeks to the thumb and plays on; a drop at the right end only puts the thumb back.
  int OnLButtonUp(CPoint point) override;
  int OnMouseMove(CPoint point) override;

 private:
  CPlayerEngine* m_engine;
};

// Values 0 to 10000, both channels.
class CVolumeSlider : public CFaceplateSlider {
 public:
  template <typename... Args>
  CVolumeSlider(CPlayerEngine* engine, Args&&... args) : CFaceplateSlider(std::forward<Args>(args)...), m_engine(engine) {}
  int OnMouseMove(CPoint point) override;

 private:
  CPlayerEngine* m_engine;
};

// Values grow upwards: the scroll range less the first visible row.
class CTrackListScrollSlider : public CFaceplateSlider {
 public:
  template <typename... Args>
  CTrackListScrollSlider(CPlayerEngine* engine, Args&&... args)
      : CFaceplateSlider(std::forward<Args>(args)...), m_engine(engine) {}
  int OnMouseMove(CPoint point) override;

 private:
  CPlayerEngine* m_engine;
};

}  // namespace app
