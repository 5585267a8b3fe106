#include "net/rtp_source_table.h"

#include <new>

namespace {

void InitSequence(RtpSourceRecord& s, uint16_t seq) {
  s.baseSeq = seq;
  s.maxSeq = seq;
  s.badSeq = kRtpSeqMod + 1;  // so seq == badSeq is false
  s.cycles = 0;
  s.received = 0;
  s.receivedPrior = 0;
  s.expectedPrior = 0;
}

}  // namespace

bool UpdateRtpSequence(RtpSourceRecord& s, uint16_t seq) {
  const uint16_t udelta = static_cast<uint16_t>(seq - s.maxSeq);
  if (s.probation) {
    // In sequence while on probation: max + 1 computed without wrapping, as the appendix does.
    if (uint32_t{seq} == uint32_t{s.maxSeq} + 1) {
      s.probation--;
      s.maxSeq = seq;
      if (s.probation == 0) {
        InitSequence(s, seq);
        s.received++;
        return true;
      }
    } else {
      s.probation = kRtpMinSequential - 1;
      s.maxSeq = seq;
    }
    return false;
  }
  if (udelta < kRtpMaxDropout) {
    // In order, with a permissible gap; a smaller number means the 16 bits wrapped.
    if (seq < s.maxSeq) s.cycles += kRtpSeqMod;
    s.maxSeq = seq;
  } else if (udelta <= kRtpSeqMod - kRtpMaxMisorder) {
    // A very large jump: two sequential packets mean the sender restarted; re-sync then.
    if (uint32_t{seq} == s.badSeq) {
      InitSequence(s, seq);
    } else {
      s.badSeq = (uint32_t{seq} + 1) & (kRtpSeqMod - 1);
      return false;
    }
  }
  // Otherwise a duplicate or a reordered packet: it counts.
  s.received++;
  return true;
}

CRtpSourceTable& CRtpSourceTable::Instance() {
  static CRtpSourceTable table;
  return table;
}

RtpSourceRecord* CRtpSourceTable::Find(uint32_t ssrc) {
  for (auto& source : m_sources)
    if (source.ssrc == ssrc) return &source;
  return nullptr;
}

RtpSourceRecord* CRtpSourceTable::FindOrCreate(uint32_t ssrc) {
  if (RtpSourceRecord* found = Find(ssrc)) return found;
  try {
    RtpSourceRecord& record = m_sources.emplace_back();
    record.ssrc = ssrc;
    return &record;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CRtpSourceTable::Remove(uint32_t ssrc) {
  m_sources.remove_if([ssrc](const RtpSourceRecord& s) { return s.ssrc == ssrc; });
}
