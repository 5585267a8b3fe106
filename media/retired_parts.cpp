#include "media/retired_parts.h"

#include <algorithm>

namespace media {

void CRetiredParts::Retire(std::unique_ptr<engine::CRingBuffer> buffer) {
  FreeIdle();
  // A kept stage is still connected to the chain's buffers: they stay as long as it does.
  if (buffer && (buffer->IsDeliveringOnThisThread() || !m_stages.empty())) m_buffers.push_back(std::move(buffer));
}

void CRetiredParts::Retire(std::unique_ptr<engine::CDecoderStage> stage) {
  FreeIdle();
  if (stage && stage->OnDecodeThread()) m_stages.push_back(std::move(stage));
}

void CRetiredParts::FreeIdle() {
  // Stages first: a kept stage's thread may still be inside a kept buffer.
  std::erase_if(m_stages, [](const auto& stage) { return !stage->OnDecodeThread(); });
  if (!m_stages.empty()) return;
  std::erase_if(m_buffers, [](const auto& buffer) { return !buffer->IsDeliveringOnThisThread(); });
}

}  // namespace media
