#pragma once
// A transport double whose drives answer each command as the fuzz input says: per command one
// selector byte (bits 0 and 1: 1 = CHECK CONDITION with three sense bytes following, 2 = no
// device, else good status), then a big-endian 16-bit length and that many data bytes. When
// the input runs out, every position is empty.
#include <algorithm>
#include <cstring>

#include "platform/aspi/aspi_backend.h"
#include "platform/aspi/request_tracker.h"

namespace dravfuzz {

class FuzzBus : public aspi::Backend {
 public:
  FuzzBus(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  uint32_t SupportInfo() override { return aspi::MakeSupportInfo(aspi::kCompleted, 7); }
  uint8_t DeviceType(int, int, uint8_t* type) override {
    *type = 5;
    return aspi::kCompleted;
  }
  uint8_t Execute(aspi::ExecuteRequest& request) override {
    if (m_at >= m_size || (m_data[m_at] & 3) == 2) {
      ++m_at;
      aspi::StoreStatus(request.header, aspi::kNoDevice);
      return aspi::kNoDevice;
    }
    const uint8_t selector = m_data[m_at++];
    aspi::Outcome outcome;
    if ((selector & 3) == 1) outcome = aspi::CheckCondition(Byte(), Byte(), Byte());
    auto command = m_tracker.Accept(request);
    const size_t length = (size_t{Byte()} << 8) | Byte();
    const size_t carried = std::min({length, m_size - m_at, command->data.size()});
    if (command->dataIn && carried) std::memcpy(command->data.data(), m_data + m_at, carried);
    m_at += std::min(length, m_size - m_at);
    outcome.bytesMoved = static_cast<uint32_t>(carried);
    m_tracker.Finish(command, outcome);
    return aspi::kPending;
  }
  uint8_t Abort(aspi::ExecuteRequest& request) override { return m_tracker.Abort(request); }

 private:
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  aspi::RequestTracker m_tracker;
};

}  // namespace dravfuzz
