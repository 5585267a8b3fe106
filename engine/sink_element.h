#pragma once
// The element at the end of a chain: it consumes its input buffer and offers the output-side
// operations that a media node forwards (volume, levels, pausing the output, fade times). Every
// operation has a default; the wave renderer and the file sinks implement what they have.
#include <cstdint>
#include <string>

#include "engine/fade_times.h"
#include "engine/media_element.h"

namespace engine {

class CSinkElement : public CMediaElement {
 public:
  explicit CSinkElement(CMediaObject* owner) : CMediaElement(owner) {}

  // levels: count values of 0 to 10000, -1 keeps that channel.
  virtual int SetVolume(const int32_t* levels, int count);
  virtual int GetVolume(int32_t* levels, int count);
  virtual int GetLevels(int32_t* levels, int count);
  virtual int PauseOutput();
  virtual void SetFadeTimes(const CFadeTimes& fades);
  // What the output's device said when it last failed (after a kWaveDeviceCallFailed report);
  // empty when it said nothing or the sink has no device.
  virtual std::string GetDeviceFailure() const { return {}; }

  // Set by the owning media node before it starts the output, all in ms.
  void SetStartTime(uint32_t ms) { m_startTime = ms; }
  uint32_t GetStartTime() const { return m_startTime; }
  void SetSkipTime(uint32_t ms) { m_skipTime = ms; }
  uint32_t GetSkipTime() const { return m_skipTime; }
  // Time from the start time to the end of the track; 0 when there is none.
  void SetPlayLength(uint32_t ms) { m_playLength = ms; }
  uint32_t GetPlayLength() const { return m_playLength; }

 protected:
  uint32_t m_startTime = 0;
  uint32_t m_skipTime = 0;
  uint32_t m_playLength = 0;
};

}  // namespace engine
