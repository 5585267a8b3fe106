#pragma once
// A reference-counted block of compressed or decoded audio with its timing attributes, the unit
// that every filter of the decoding graph hands on. Created on the heap (New) and destroyed only
// by the last Release. A buffer with more than one reference is shared and never written:
// writers call MakeWritable first. A buffer that adopted outside memory never frees it; whoever
// made it keeps that memory alive for the buffer's life.
//
// Threads: buffers live inside one decoding graph, pulled by one thread at a time.
#include <atomic>
#include <cstdint>

#include "engine/qvfilt_err.h"
#include "engine/rational_time.h"

namespace engine {

class CMediaBuffer {
 public:
  enum : uint8_t {
    FLAG_END_OF_STREAM = 0x01,   // the last buffer of its stream
    FLAG_REPEATED = 0x02,        // decoded from a repeated packet (the packet scheduler)
  };

  // Makes a buffer of `capacity` bytes, or one adopting `external` (capacity bytes there) when it
  // is given. On failure returns nullptr and sets *error (when given) to QVFILT_NO_MEMORY.
  static CMediaBuffer* New(uint32_t capacity, uint8_t* external = nullptr, QVfiltErr* error = nullptr);

  // The constructor form: a failed data allocation leaves capacity 0 and reports
  // QVFILT_NO_MEMORY through *error; the object still exists and is released by the caller.
  CMediaBuffer(uint32_t capacity, uint8_t* external, QVfiltErr* error);
  CMediaBuffer(const CMediaBuffer&) = delete;
  CMediaBuffer& operator=(const CMediaBuffer&) = delete;

  uint8_t* GetData() const { return m_data; }
  uint32_t GetLength() const { return m_length; }
  uint32_t GetCapacity() const { return m_capacity; }
  int32_t GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }
  uint32_t FreeSpace() const { return m_capacity - m_length; }

  QVfiltErr SetLength(uint32_t n);
  // Drops n bytes from the front; does nothing when n exceeds the length.
  void Consume(uint32_t n);
  // Appends n bytes of source's data, growing the block when needed. Fails on a shared buffer or
  // when source is this buffer. The caller guarantees that source holds n bytes.
  QVfiltErr Append(const CMediaBuffer* source, uint32_t n);
  // Start time, its valid flag, duration, sequence number and flags; never the data.
  void CopyAttributes(const CMediaBuffer* source);
  // Returns this buffer when unshared; otherwise an unshared copy of its valid bytes, dropping one
  // reference of this buffer. nullptr (and *error) on failure, and this buffer is left as it was.
  CMediaBuffer* MakeWritable(QVfiltErr* error);

  void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference and destroys the buffer at zero. Accepts nullptr.
  static void Release(CMediaBuffer* buffer);

  // Timing attributes.
  bool IsStartTimeValid() const { return m_startTimeValid != 0; }
  const CRationalTime& GetStartTime() const { return m_startTime; }
  void SetStartTime(const CRationalTime& t) { m_startTime = t; m_startTimeValid = 1; }
  void SetStartTimeValid(bool valid) { m_startTimeValid = valid ? 1 : 0; }
  const CRationalTime& GetDuration() const { return m_duration; }
  void SetDuration(const CRationalTime& d) { m_duration = d; }
  uint32_t GetSequenceNumber() const { return m_sequence; }
  void SetSequenceNumber(uint32_t n) { m_sequence = n; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  bool IsEndOfStream() const { return (m_flags & FLAG_END_OF_STREAM) != 0; }
  void SetEndOfStream(bool end) {
    m_flags = static_cast<uint8_t>(end ? (m_flags | FLAG_END_OF_STREAM) : (m_flags & ~FLAG_END_OF_STREAM));
  }

 private:
  ~CMediaBuffer();

  int32_t m_startTimeValid = 0;
  CRationalTime m_startTime;
  CRationalTime m_duration;
  uint32_t m_sequence = 0;
  uint8_t m_flags = 0;
  uint8_t* m_base = nullptr;
  uint8_t* m_data = nullptr;
  uint8_t m_ownsData = 0;
  uint32_t m_capacity = 0;
  uint32_t m_length = 0;
  std::atomic<int32_t> m_refCount{1};
};

}  // namespace engine
