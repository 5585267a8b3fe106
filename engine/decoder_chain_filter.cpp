/*
 * Builds the three-filter decoder chain. It returns CheckInner's error before deleting anything,
 * then creates the scheduler, the caller's decoder and the output adapter in that order,
 * configuring or starting each one. Finally it connects their pins and makes the scheduler the
 * entry and the adapter the exit.
 */
#include "engine/decoder_chain_filter.h"

#include <new>

namespace engine {

QVfiltErr CDecoderChainFilter::OpenDecoderChain(bool passThrough, bool repeatSingleGap,
                                                const DecoderMaker& makeDecoder) {
  QVfiltErr error = CheckInner();
  if (error != QVFILT_OK) return error;
  DeleteInner();

  auto* scheduler = new (std::nothrow) CPacketScheduler;
  if (scheduler == nullptr) return QVFILT_NO_MEMORY;
  // Registered as inner 0 at once, so a later failure leaves it with the chain.
  SetInner(0, scheduler);
  CSchedulerParams params;
  params.m_passThrough = passThrough ? 1 : 0;
  params.m_repeatSingleGap = repeatSingleGap ? 1 : 0;
  error = scheduler->SetParams(params);
  if (error != QVFILT_OK) return error;

  error = QVFILT_OK;
  CDecoderFilter* decoder = makeDecoder(&error);
  // A maker that returns nullptr without setting an error still yields QVFILT_NO_MEMORY.
  if (decoder == nullptr) return error != QVFILT_OK ? error : QVFILT_NO_MEMORY;
  // Kept as inner 1 even when the maker also reported an error.
  SetInner(1, decoder);
  if (error != QVFILT_OK) return error;
  scheduler->SetDecoder(decoder);

  auto* adapter = new (std::nothrow) CDecoderOutputAdapter(decoder);
  if (adapter == nullptr) return QVFILT_NO_MEMORY;
  SetInner(2, adapter);
  error = adapter->Start();
  if (error != QVFILT_OK) return error;

  // Scheduler pin 1 pairs with decoder pin 0, the input ReadInput pulls; the adapter pulls frames
  // from scheduler pin 0.
  if ((error = scheduler->Connect(1, decoder, 0)) != QVFILT_OK) return error;
  if ((error = decoder->Connect(0, scheduler, 1)) != QVFILT_OK) return error;
  if ((error = adapter->Connect(0, scheduler, 0)) != QVFILT_OK) return error;
  SetEntry(scheduler);
  SetExit(adapter);
  return QVFILT_OK;
}

}  // namespace engine
