#pragma once
// MediaBySerial: how a window finds a media object by the serial its owner gave it, so that one
// closed meanwhile is simply not found. The player listener is the real one.
//
// Threads: any; the owner's lookup guards itself.
#include <cstdint>

namespace engine {
class CMediaObject;
}

namespace app {

class MediaBySerial {
 public:
  virtual ~MediaBySerial() = default;
  // The media object that still carries serial, or null when it is gone.
  virtual engine::CMediaObject* FindBySerial(uintptr_t serial) = 0;
};

}  // namespace app
