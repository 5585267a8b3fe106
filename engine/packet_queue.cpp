/*
 * Builds the scheduler's records, each holding one reference to its packet and a view over a range
 * of that packet's bytes (silent records hold neither), and empties the queue, deleting its
 * records unless it keeps entries.
 */
#include "engine/packet_queue.h"

#include <new>

namespace engine {

CPacketRef* CPacketRef::WithView(CMediaBuffer* packet, uint8_t* data, uint32_t size, QVfiltErr* error) {
  auto* ref = new (std::nothrow) CPacketRef;
  if (ref == nullptr) {
    CMediaBuffer::Release(packet);
    if (error != nullptr) *error = QVFILT_NO_MEMORY;
    return nullptr;
  }
  ref->packet = packet;
  ref->view = CMediaBuffer::New(size, data, error);
  if (ref->view == nullptr) {
    delete ref;  // releases the packet reference it was given
    return nullptr;
  }
  ref->view->SetLength(size);
  return ref;
}

CPacketRef* CPacketRef::ForPacket(CMediaBuffer* packet, QVfiltErr* error) {
  // A view must adopt some memory, so an empty packet's view points at its own (unused) block.
  static uint8_t empty;
  uint8_t* data = packet->GetData() != nullptr ? packet->GetData() : &empty;
  CPacketRef* ref = WithView(packet, data, packet->GetLength(), error);
  return ref;
}

CPacketRef* CPacketRef::ForRemainder(const CPacketRef& current, uint32_t offset, QVfiltErr* error) {
  const CMediaBuffer* view = current.view;
  // Clamping turns an offset past the end into an empty remainder instead of a view past the data.
  if (offset > view->GetLength()) offset = view->GetLength();
  // The new record needs a reference of its own, because WithView releases the one it is given on
  // failure and the record releases it when deleted.
  current.packet->AddRef();
  CPacketRef* ref = WithView(current.packet, view->GetData() + offset, view->GetLength() - offset, error);
  // The scheduler reads fragmentIndex to tell how many frames of this packet came before.
  if (ref != nullptr) ref->fragmentIndex = current.fragmentIndex + 1;
  return ref;
}

CPacketRef* CPacketRef::ForRepeat(const CPacketRef& current, QVfiltErr* error) {
  current.packet->AddRef();
  CPacketRef* ref = WithView(current.packet, current.view->GetData(), current.view->GetLength(), error);
  if (ref != nullptr) {
    ref->fragmentIndex = current.fragmentIndex + 1;
    ref->repeat = 1;
  }
  return ref;
}

CPacketRef* CPacketRef::ForSilence(bool firstOfGap) {
  auto* ref = new (std::nothrow) CPacketRef;
  if (ref == nullptr) return nullptr;
  ref->silence = 1;
  ref->firstOfGap = firstOfGap ? 1 : 0;
  return ref;
}

void CPacketRef::Release() {
  CMediaBuffer::Release(view);
  CMediaBuffer::Release(packet);
  // Cleared so that the destructor, which calls Release too, does not release the same references
  // a second time.
  view = nullptr;
  packet = nullptr;
}

void CPacketQueue::Drain() {
  while (!m_list.IsEmpty()) {
    auto* ref = static_cast<CPacketRef*>(m_list.RemoveHead());
    // With kept entries the records are only unlinked, and deleting them is left to whoever holds
    // them.
    if (!m_keepEntries) delete ref;
  }
}

}  // namespace engine
