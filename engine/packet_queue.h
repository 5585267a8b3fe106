#pragma once
// The packet scheduler's work list: one CPacketRef per piece of compressed data that yields one
// decoded frame (a packet, the remainder of a packet, a repeat of the previous one, or a silent
// frame standing in for a lost one). References adopt the packet's bytes without copying them and
// keep the packet alive by its reference count.
#include <cstdint>

#include "engine/media_buffer.h"
#include "engine/pooled_list.h"

namespace engine {

class CPacketRef {
 public:
  // The whole packet; the caller's reference to `packet` passes to the record (on failure
  // it is released with the record, so the caller never releases it after this call).
  static CPacketRef* ForPacket(CMediaBuffer* packet, QVfiltErr* error);
  // The bytes of current's view from offset to its end; the packet gains one reference.
  static CPacketRef* ForRemainder(const CPacketRef& current, uint32_t offset, QVfiltErr* error);
  // current's whole view once more, flagged as a repeat.
  static CPacketRef* ForRepeat(const CPacketRef& current, QVfiltErr* error);
  static CPacketRef* ForSilence(bool firstOfGap);

  ~CPacketRef() { Release(); }
  CPacketRef(const CPacketRef&) = delete;
  CPacketRef& operator=(const CPacketRef&) = delete;

  // Releases view and packet.
  void Release();

  CMediaBuffer* view = nullptr;
  uint8_t silence = 0;
  uint8_t firstOfGap = 0;
  uint8_t repeat = 0;
  uint32_t fragmentIndex = 0;
  CMediaBuffer* packet = nullptr;

 private:
  CPacketRef() = default;
  // A view over `size` bytes at `data`; nullptr (and *error) on failure.
  static CPacketRef* WithView(CMediaBuffer* packet, uint8_t* data, uint32_t size, QVfiltErr* error);
};

class CPacketQueue {
 public:
  explicit CPacketQueue(bool keepEntries = false) : m_list(10), m_keepEntries(keepEntries) {}
  virtual ~CPacketQueue() { Drain(); }
  CPacketQueue(const CPacketQueue&) = delete;
  CPacketQueue& operator=(const CPacketQueue&) = delete;

  // False when no list node could be allocated (the reference stays the caller's).
  virtual bool PushFront(CPacketRef* ref) { return m_list.AddHead(ref) != nullptr; }
  virtual bool PushBack(CPacketRef* ref) { return m_list.AddTail(ref) != nullptr; }
  virtual uint32_t GetCount() const { return m_list.GetCount(); }

  // The head entry, left in the queue; nullptr when empty.
  CPacketRef* Front() const {
    return m_list.IsEmpty() ? nullptr : static_cast<CPacketRef*>(CPooledList::GetAt(m_list.GetHeadPosition()));
  }
  // Removes and returns the head entry; nullptr when empty.
  CPacketRef* PopFront() { return m_list.IsEmpty() ? nullptr : static_cast<CPacketRef*>(m_list.RemoveHead()); }
  bool IsEmpty() const { return m_list.IsEmpty(); }
  // Pops every entry; unless entries are kept, each is released and deleted.
  void Drain();

 private:
  CPooledList m_list;
  bool m_keepEntries;
};

}  // namespace engine
