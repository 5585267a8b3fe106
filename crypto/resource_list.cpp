#include "crypto/resource_list.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

// Appends an entry, growing the array to m_count + 10 entries when it is full. Example: capacity
// goes 0 to 10, then 20 at the eleventh add. On failure the list is left unchanged.
int ResourceList::Add(void* block, uint32_t len, ReleaseFunction release) {
  if (m_count + 1 > m_capacity) {
    const uint32_t capacity = m_count + 10;
    auto* grown = static_cast<ResourceEntry*>(ToolkitMalloc(capacity * sizeof(ResourceEntry)));
    if (grown == nullptr) return kErrNoMemory;
    ToolkitMemcpy(grown, m_entries, m_count * sizeof(ResourceEntry));
    ToolkitFree(m_entries);
    m_entries = grown;
    m_capacity = capacity;
  }
  m_entries[m_count++] = ResourceEntry{block, len, release};
  return kOk;
}

ResourceEntry* ResourceList::Find(const void* block) {
  for (uint32_t i = 0; i < m_count; ++i) {
    if (m_entries[i].block == block) return &m_entries[i];
  }
  return nullptr;
}

void* ResourceList::Realloc(void* block, uint32_t newLen) {
  // A null block, or one not in the list, is treated as a new allocation whose contents are not
  // copied. It is recorded with no release function, so it is wiped and freed later.
  ResourceEntry* entry = block != nullptr ? Find(block) : nullptr;
  if (entry == nullptr) {
    void* fresh = ToolkitMalloc(newLen);
    if (fresh == nullptr) return nullptr;
    // If recording fails, the new block is wiped and freed, so nothing escapes the list.
    if (Add(fresh, newLen, nullptr) != kOk) {
      ZeroAndFree(fresh, newLen);
      return nullptr;
    }
    return fresh;
  }
  // Grow by copying so that the old contents can be wiped before their memory is given back.
  void* fresh = ToolkitMalloc(newLen);
  if (fresh == nullptr) {
    ZeroAndFree(entry->block, entry->len);
    entry->block = nullptr;
    entry->len = 0;
    return nullptr;
  }
  // Copies the smaller of the old and new lengths, so shrinking truncates and growing leaves the
  // tail uninitialised.
  ToolkitMemcpy(fresh, entry->block, entry->len < newLen ? entry->len : newLen);
  ZeroAndFree(entry->block, entry->len);
  entry->block = fresh;
  entry->len = newLen;
  return fresh;
}

void ResourceList::ReleaseAll() {
  for (uint32_t i = 0; i < m_count; ++i) {
    ResourceEntry& entry = m_entries[i];
    // Entries cleared by a failed Realloc hold null and are skipped.
    if (entry.block == nullptr) continue;
    if (entry.release != nullptr) {
      entry.release(entry.block);
    } else {
      ZeroAndFree(entry.block, entry.len);
    }
    entry.block = nullptr;
  }
  // The entry array and its capacity are kept for reuse; only Destroy frees it.
  m_count = 0;
}

void ResourceList::Destroy() {
  ReleaseAll();
  ToolkitFree(m_entries);
  m_entries = nullptr;
  m_capacity = 0;
}

}  // namespace crypto
