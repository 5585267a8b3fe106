#include "engine/decoder_chain_filter.h"

#include <new>

#include "engine/decoder_output_adapter.h"
#include "engine/packet_scheduler.h"

namespace engine {

QVfiltErr CDecoderChainFilter::Build(uint8_t passThrough, CDecoderFilter* decoder,
                                     const std::function<QVfiltErr()>& configure) {
  QVfiltErr error = CheckInner();
  if (error != QVFILT_OK) {
    delete decoder;
    return error;
  }
  DeleteInner();
  if (decoder == nullptr) return QVFILT_NO_MEMORY;
  SetInner(1, decoder);

  auto* scheduler = new (std::nothrow) CPacketScheduler();
  if (scheduler == nullptr) return QVFILT_NO_MEMORY;
  SetInner(0, scheduler);
  CSchedulerParams schedulerParams;
  schedulerParams.m_passThrough = passThrough;
  if ((error = scheduler->SetParams(schedulerParams)) != QVFILT_OK) return error;

  if ((error = configure()) != QVFILT_OK) return error;
  scheduler->SetDecoder(decoder);

  auto* adapter = new (std::nothrow) CDecoderOutputAdapter();
  if (adapter == nullptr) return QVFILT_NO_MEMORY;
  SetInner(2, adapter);
  if ((error = adapter->Start()) != QVFILT_OK) return error;
  adapter->SetDecoder(decoder);

  if ((error = scheduler->Connect(1, decoder, 0)) != QVFILT_OK) return error;
  if ((error = decoder->Connect(0, scheduler, 1)) != QVFILT_OK) return error;
  if ((error = adapter->Connect(0, scheduler, 0)) != QVFILT_OK) return error;
  SetEntry(scheduler);
  SetExit(adapter);
  return QVFILT_OK;
}

}  // namespace engine
