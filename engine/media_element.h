#pragma once
// The root of every data-flow element: sources, the decoder stage, sinks. An element reads
// from at most one ring buffer and writes into at most one; elements never call each other,
// the buffers wake them through the four listener operations, and they report to their owner
// media object.
//
// Threads: the listener operations run on whichever thread caused the buffer event (the thread
// that committed the write or read, or set end of data); the other operations on the owner's
// caller. The root class holds no lock of its own.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/media_kinds.h"

namespace engine {

class CMediaObject;
class CRingBuffer;

class CMediaElement {
 public:
  // owner receives every report; not owned; null means reports go nowhere.
  explicit CMediaElement(CMediaObject* owner);
  // Makes the buffers it is connected to forget it, so that a buffer that outlives the element
  // never calls into it. The chain must be stopped first: a notification already running on
  // another thread is not waited for.
  virtual ~CMediaElement();
  CMediaElement(const CMediaElement&) = delete;
  CMediaElement& operator=(const CMediaElement&) = delete;

  // Buffers are not owned. The Set operations refuse null with kErrNoBuffer and keep the old one.
  virtual int ConnectInput(CRingBuffer* buffer);
  virtual int SetInput(CRingBuffer* buffer);
  virtual int ConnectOutput(CRingBuffer* buffer);
  virtual int SetOutput(CRingBuffer* buffer);
  virtual int ClearInput();
  virtual int ClearOutput();

  virtual int SetStartPosition(uint32_t position);
  virtual int SetEndPosition(uint32_t position);
  virtual int Prepare();
  virtual int Pause();
  virtual int Start();
  virtual int Stop();
  virtual uint32_t GetPosition();
  // Played time in ms, or kErrNotSupported.
  virtual int GetTimePosition();
  virtual int Close();

  virtual void ReportError(int code);
  virtual void ReportStatus(int status, int value);
  virtual void ReportText(const std::string& text, StatusKind kind);

  // Producer listener: a read was committed in the output buffer.
  virtual void OnSpaceAvailable();
  // Consumer listener: a write was committed in the input buffer (or end of data was set
  // while data is left).
  virtual void OnDataAvailable();
  // Producer listener: the output buffer is full or refused a write.
  virtual void OnBufferFull();
  // Consumer listener: end of data and nothing left; tells the owner OnElementDrained.
  virtual void OnDrained();

  CMediaObject* GetOwner() const { return m_owner; }
  CRingBuffer* GetInput() const { return m_input; }
  CRingBuffer* GetOutput() const { return m_output; }
  uint32_t GetEndPosition() const { return m_endPosition; }
  // The decoder stage reports its run state once its output reaches this many bytes.
  void SetStartThreshold(uint32_t bytes) { m_startThreshold = bytes; }
  uint32_t GetStartThreshold() const { return m_startThreshold; }

 protected:
  // Set at construction.
  CMediaObject* const m_owner;
  // Set while the chain is built, before any data moves.
  CRingBuffer* m_input = nullptr;
  CRingBuffer* m_output = nullptr;
  uint32_t m_endPosition = 0;  // 0: to the end
  uint32_t m_startThreshold = 0;
  // Advanced on the data thread, read by the owner's caller.
  std::atomic<uint32_t> m_position{0};
};

}  // namespace engine
