/*
 * Keeps pool records in three maps: by exact path, by case-folded path hash, and by serial. Insert
 * fills all three, InsertUnnamed only the serial map, and Erase takes a record out of each. Find
 * tries the exact path, then same-hash records checked with IsSamePath, then the system's
 * spelling.
 */
#include "organizer/catalogue_path_index.h"

#include "organizer/track_paths.h"
#include "platform/ansi_text.h"

namespace organizer {
namespace {

const std::string& PathOf(const PoolRecord& record) { return record.entry.path; }

}  // namespace

PoolRecordPtr PoolPathIndex::Find(const std::string& path) const {
  if (auto it = m_exact.find(std::string_view(path)); it != m_exact.end()) return it->second;
  auto [first, last] = m_folded.equal_range(CaseFoldHash(path));
  for (auto it = first; it != last; ++it) {
    if (IsSamePath(PathOf(*it->second), path)) return it->second;
  }
  // Another spelling of a file the pool holds under the system's own.
  if (std::string spelled = platform::PathAsTheSystemSpellsIt(path); spelled != path) return Find(spelled);
  return nullptr;
}

PoolRecordPtr PoolPathIndex::FindBySerial(uint64_t serial) const {
  auto it = m_bySerial.find(serial);
  return it == m_bySerial.end() ? nullptr : it->second;
}

void PoolPathIndex::Insert(const PoolRecordPtr& record) {
  const std::string& path = PathOf(*record);
  // When the path is taken, the old record leaves every map first, because the existing key views
  // the old record's string. The key is then entered again as a view of the new record's path.
  if (auto [it, inserted] = m_exact.try_emplace(std::string_view(path), record); !inserted) {
    const PoolRecordPtr previous = it->second;  // Erase frees the map's own copy
    Erase(previous);
    m_exact.emplace(std::string_view(path), record);
  }
  m_folded.emplace(CaseFoldHash(path), record);
  m_bySerial.insert_or_assign(record->serial, record);
}

void PoolPathIndex::InsertUnnamed(const PoolRecordPtr& record) { m_bySerial.insert_or_assign(record->serial, record); }

void PoolPathIndex::Erase(const PoolRecordPtr& record) {
  const std::string& path = PathOf(*record);
  // Removed only when the entry is this record's own: a record replaced by Insert no longer holds
  // it, and erasing it would drop its successor.
  if (auto it = m_exact.find(path); it != m_exact.end() && it->second == record) m_exact.erase(it);
  auto [first, last] = m_folded.equal_range(CaseFoldHash(path));
  for (auto it = first; it != last; ++it) {
    if (it->second == record) {
      m_folded.erase(it);
      break;
    }
  }
  m_bySerial.erase(record->serial);
}

void PoolPathIndex::Clear() {
  m_exact.clear();
  m_folded.clear();
  m_bySerial.clear();
}

}  // namespace organizer
