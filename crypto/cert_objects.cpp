/*
 * Gives every library object a common virtual base, so any of them can be freed through
 * CertLibDestroyObject. It also provides copy helpers that allocate through the toolkit and frees
 * that zero memory first. ObjectList stores owned pointers in one array whose capacity is rounded
 * to multiples of 8, and it shifts items on insert and remove.
 */
#include "crypto/cert_objects.h"

#include <cstring>
#include <new>
#include <utility>

#include "crypto/toolkit_memory.h"

namespace crypto {

void CertLibDestroyObject(CertLibObject** object) {
  if (object == nullptr || *object == nullptr) return;
  // The virtual destructor runs the derived object's own cleanup.
  delete *object;
  *object = nullptr;
}

unsigned char* CertLibDup(const unsigned char* data, uint32_t len) {
  auto* copy = static_cast<unsigned char*>(ToolkitMalloc(len));
  if (copy != nullptr && len > 0) std::memcpy(copy, data, len);
  return copy;
}

unsigned char* CertLibAllocZero(uint32_t len) {
  auto* block = static_cast<unsigned char*>(ToolkitMalloc(len));
  if (block != nullptr) std::memset(block, 0, len == 0 ? 1 : len);
  return block;
}

void CertLibFreeZero(unsigned char** block, uint32_t len) {
  if (block == nullptr || *block == nullptr) return;
  ZeroAndFree(*block, len);
  *block = nullptr;
}

ObjectList* ObjectListCreate() { return new (std::nothrow) ObjectList(); }

ObjectList::~ObjectList() {
  Clear(true);
  delete[] m_items;
}

CertLibObject* ObjectList::Get(uint32_t index) const {
  if (m_items == nullptr || index >= m_count) return nullptr;
  return m_items[index];
}

uint32_t ObjectList::Grow(uint32_t wanted) {
  uint32_t capacity = wanted > m_count ? wanted : m_count;
  // Rounds up to a multiple of 8, so a wanted 9 becomes 16; capacity is never set below the
  // current count.
  capacity = (capacity + 7) & ~7u;
  // Keeps the current array when it is already large enough.
  if (capacity <= m_capacity && m_items != nullptr) return 0;
  auto* items = new (std::nothrow) CertLibObject*[capacity]();
  if (items == nullptr) return kObjectListFailed;
  for (uint32_t i = 0; i < m_count; ++i) items[i] = m_items[i];
  delete[] m_items;
  m_items = items;
  m_capacity = capacity;
  return 0;
}

uint32_t ObjectList::Insert(CertLibObject* item, uint32_t index) {
  if (m_items == nullptr || m_count == m_capacity) {
    // Doubling keeps appending n items linear; a decoded certificate may list a million.
    const uint32_t wanted = m_count < 8 ? m_count + 1 : (m_count > 0x7FFFFFFF ? 0xFFFFFFF0 : m_count * 2);
    if (Grow(wanted) == kObjectListFailed) return kObjectListFailed;
  }
  // An index past the end appends, which Append relies on.
  if (index > m_count) index = m_count;
  for (uint32_t i = m_count; i > index; --i) m_items[i] = m_items[i - 1];
  m_items[index] = item;
  ++m_count;
  return index;
}

CertLibObject* ObjectList::Remove(uint32_t index) {
  if (m_items == nullptr || index >= m_count) return nullptr;
  CertLibObject* item = m_items[index];
  for (uint32_t i = index; i + 1 < m_count; ++i) m_items[i] = m_items[i + 1];
  // The freed slot is nulled so the array holds no stale pointer to the handed-back item.
  m_items[--m_count] = nullptr;
  return item;
}

void ObjectList::RemoveDestroy(uint32_t index) {
  CertLibObject* item = Remove(index);
  CertLibDestroyObject(&item);
}

void ObjectList::Clear(bool destroy) {
  for (uint32_t i = 0; i < m_count; ++i) {
    if (destroy) CertLibDestroyObject(&m_items[i]);
    m_items[i] = nullptr;
  }
  // Capacity and the array are kept for reuse.
  m_count = 0;
}

void ObjectList::Swap(ObjectList& other) {
  std::swap(m_items, other.m_items);
  std::swap(m_count, other.m_count);
  std::swap(m_capacity, other.m_capacity);
}

}  // namespace crypto
