#pragma once
// The element base of the decoder stage: a media element that is configured from a song file's
// codec configuration blob and media format and can say what it outputs. Every operation answers
// "not supported" (or does nothing) until a subclass implements it.
#include <cstdint>

#include "engine/engine_errors.h"
#include "engine/media_element.h"
#include "engine/media_format.h"

namespace engine {

class CTransformElement : public CMediaElement {
 public:
  explicit CTransformElement(CMediaObject* owner) : CMediaElement(owner) {}

  virtual int Configure(const uint8_t* /*blob*/, uint32_t /*blobLength*/, const CMediaFormat& /*format*/) {
    return kErrNotSupported;
  }
  virtual int Reserved(void* /*argument*/) { return kErrNotSupported; }
  virtual int GetOutputFormat(CMediaFormat* /*format*/) { return kErrNotSupported; }
  virtual void SetStartTime(uint32_t /*ms*/) {}
  virtual void SetEndTime(uint32_t /*ms*/) {}
  virtual int MsToBytes(uint32_t /*ms*/) { return kErrNotSupported; }
};

}  // namespace engine
