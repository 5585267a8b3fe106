#pragma once
// Decoder stages and ring buffers that a chain closed from inside one of its own reports cannot
// free yet: the reporting thread is still inside them (a ring delivering the notification that
// led to the report, the decoder stage whose thread it is). They are kept here and freed by the
// next Retire or FreeIdle on a thread that is no longer inside them, or with this object. A
// kept stage keeps every buffer retired with it, since it is still connected to them.
//
// Threads: the chain's calls, on whichever thread runs its Close.
#include <memory>
#include <vector>

#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"

namespace media {

class CRetiredParts {
 public:
  // Frees the part at once unless the calling thread is inside it.
  void Retire(std::unique_ptr<engine::CRingBuffer> buffer);
  void Retire(std::unique_ptr<engine::CDecoderStage> stage);
  // Frees every kept part the calling thread is not inside.
  void FreeIdle();

 private:
  // Declared first, freed last: the stages' elements detach from the buffers as they go.
  std::vector<std::unique_ptr<engine::CRingBuffer>> m_buffers;
  std::vector<std::unique_ptr<engine::CDecoderStage>> m_stages;
};

}  // namespace media
