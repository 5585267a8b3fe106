#pragma once
// What an RTP session tells the source that owns it (the network audio source) and asks of it.
// Every call comes on the user-interface thread, from inside a socket notification.
#include <cstdint>

class CRtpSessionOwner {
 public:
  virtual ~CRtpSessionOwner() = default;
  virtual void SetWaitingForServer(int flag) = 0;
  // The first packet after Start arrived.
  virtual void OnCollecting() = 0;
  // The prebuffer threshold was reached, or the stream ended before it.
  virtual void OnPlaying() = 0;
  // A packet with the marker bit ended the stream.
  virtual void OnStreamEnd() = 0;
  // An engine error code: -53 when too many packets were lost.
  virtual void OnError(int code) = 0;
  virtual uint32_t GetPrebufferBytes() = 0;
};

// An owner that hears nothing and asks for no prebuffer beyond the given bytes: for receivers
// whose reports nobody needs (tests, fuzzing, measuring).
class CNullRtpSessionOwner : public CRtpSessionOwner {
 public:
  explicit CNullRtpSessionOwner(uint32_t prebufferBytes = 0) : m_prebufferBytes(prebufferBytes) {}
  void SetWaitingForServer(int) override {}
  void OnCollecting() override {}
  void OnPlaying() override {}
  void OnStreamEnd() override {}
  void OnError(int) override {}
  uint32_t GetPrebufferBytes() override { return m_prebufferBytes; }

 private:
  uint32_t m_prebufferBytes;
};
