#pragma once
// The sources an RTP receiver has heard, one record per SSRC, each with the sequence state of
// RFC 1889 appendix A.1. The table is process-wide, like the sockets it serves.
//
// Threads: the user-interface thread only (socket notifications), like every RTP socket.
#include <cstddef>
#include <cstdint>
#include <list>

struct RtpSourceRecord {
  uint32_t ssrc = 0;
  // Appendix A.1's source state. A new record is on probation 2 with every other field 0, so
  // the first packet of a source is never accepted.
  uint16_t maxSeq = 0;
  uint32_t cycles = 0;
  uint32_t baseSeq = 0;
  uint32_t badSeq = 0;
  uint32_t probation = 2;
  uint32_t received = 0;
  uint32_t expectedPrior = 0;
  uint32_t receivedPrior = 0;
};

inline constexpr int kRtpMinSequential = 2;
inline constexpr uint16_t kRtpMaxDropout = 3000;
inline constexpr uint16_t kRtpMaxMisorder = 100;
inline constexpr uint32_t kRtpSeqMod = 1u << 16;

// Appendix A.1's update_seq: true when the packet counts (in order, a permissible gap, a
// duplicate or a late one), false when it is dropped (source on probation, a large jump).
bool UpdateRtpSequence(RtpSourceRecord& source, uint16_t seq);

class CRtpSourceTable {
 public:
  static CRtpSourceTable& Instance();

  // The record of ssrc, made when there is none; null when it cannot be made.
  RtpSourceRecord* FindOrCreate(uint32_t ssrc);
  RtpSourceRecord* Find(uint32_t ssrc);
  void Remove(uint32_t ssrc);
  size_t Size() const { return m_sources.size(); }

 private:
  // A list keeps each record where it is while others come and go.
  std::list<RtpSourceRecord> m_sources;
};
