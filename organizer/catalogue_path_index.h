#pragma once
// The path map of the track pool: a track's path to its pool record, looked up by the exact
// path in constant time, and, for a path of another letter case, among the records of the same
// case-folded path, which count only when both paths name the same existing file. Also the
// records by serial number.
#include <string>
#include <string_view>
#include <unordered_map>

#include "organizer/pool_record.h"

namespace organizer {

class PoolPathIndex {
 public:
  PoolRecordPtr Find(const std::string& path) const;
  PoolRecordPtr FindBySerial(uint64_t serial) const;
  // Enters the record under its path; a record already under that exact path is replaced.
  void Insert(const PoolRecordPtr& record);
  // Enters a record whose path names no file this run (letters the code page lacks read as '?',
  // so other records may show the same text): found by its serial number only.
  void InsertUnnamed(const PoolRecordPtr& record);
  // Removes this record (not another of the same path).
  void Erase(const PoolRecordPtr& record);
  void Clear();
  size_t Size() const { return m_exact.size(); }

 private:
  // Keyed by a view of the record's own path, which never changes while the record lives.
  std::unordered_map<std::string_view, PoolRecordPtr> m_exact;
  // Keyed by a hash of the case-folded path: no folded copy of each path is kept, and the
  // records under one key are told apart by IsSamePath.
  std::unordered_multimap<size_t, PoolRecordPtr> m_folded;
  std::unordered_map<uint64_t, PoolRecordPtr> m_bySerial;
};

}  // namespace organizer
