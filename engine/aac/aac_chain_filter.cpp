#include "engine/aac/aac_chain_filter.h"

#include <new>

#include "engine/aac/aac_decoder_filter.h"
#include "engine/decoder_output_adapter.h"
#include "engine/packet_scheduler.h"

namespace engine::aac {

QVfiltErr CAacChainFilter::Open(const CAacParams& block) {
  QVfiltErr error = CheckInner();
  if (error != QVFILT_OK) return error;
  DeleteInner();

  auto* scheduler = new (std::nothrow) CPacketScheduler();
  if (scheduler == nullptr) return QVFILT_NO_MEMORY;
  SetInner(0, scheduler);
  CSchedulerParams schedulerParams;
  schedulerParams.m_passThrough = block.m_continuousStream;
  error = scheduler->SetParams(schedulerParams);
  if (error != QVFILT_OK) return error;

  auto* decoder = new (std::nothrow) CAacDecoderFilter();
  if (decoder == nullptr) return QVFILT_NO_MEMORY;
  SetInner(1, decoder);
  error = decoder->Configure(block);
  if (error != QVFILT_OK) return error;
  scheduler->SetDecoder(decoder);

  auto* adapter = new (std::nothrow) CDecoderOutputAdapter();
  if (adapter == nullptr) return QVFILT_NO_MEMORY;
  SetInner(2, adapter);
  error = adapter->Start();
  if (error != QVFILT_OK) return error;
  adapter->SetDecoder(decoder);

  if ((error = scheduler->Connect(1, decoder, 0)) != QVFILT_OK) return error;
  if ((error = decoder->Connect(0, scheduler, 1)) != QVFILT_OK) return error;
  if ((error = adapter->Connect(0, scheduler, 0)) != QVFILT_OK) return error;
  SetEntry(scheduler);
  SetExit(adapter);
  return QVFILT_OK;
}

}  // namespace engine::aac
