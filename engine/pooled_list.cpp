/*
 * Nodes move between the list and a pool chained through next. NewNode takes a node from the pool,
 * refilling it a batch at a time. FreeNode puts one back and frees the whole pool once the count
 * falls to 0.
 */
#include "engine/pooled_list.h"

#include <new>

namespace engine {

CPooledList::Node* CPooledList::NewNode() {
  if (m_pool == nullptr) {
    // A failed allocation ends the batch early; the insertion fails only when not one node could
    // be allocated.
    for (uint16_t i = 0; i < m_batchSize; ++i) {
      Node* node = new (std::nothrow) Node{m_pool, nullptr, nullptr};
      if (node == nullptr) break;
      m_pool = node;
      ++m_allocated;
    }
    if (m_pool == nullptr) return nullptr;
  }
  Node* node = m_pool;
  m_pool = node->next;
  node->next = node->prev = nullptr;
  node->value = nullptr;
  ++m_count;
  return node;
}

void CPooledList::FreeNode(Node* node) {
  node->next = m_pool;
  m_pool = node;
  // With batch size 10, the first insertion allocates 10 nodes; removing that element brings the
  // count back to 0 and deletes all 10.
  if (--m_count == 0) FreeAll();
}

void CPooledList::FreeAll() {
  while (m_pool != nullptr) {
    Node* next = m_pool->next;
    delete m_pool;
    m_pool = next;
    --m_allocated;
  }
  // Only pooled nodes are deleted, so this runs only when no node is left in the list.
  m_head = m_tail = nullptr;
}

CPooledList::Position CPooledList::InsertBefore(Position at, void* value) {
  if (at == nullptr) at = m_head;
  Node* node = NewNode();
  if (node == nullptr) return nullptr;
  node->value = value;
  node->next = at;
  node->prev = at != nullptr ? at->prev : nullptr;
  if (node->prev != nullptr) node->prev->next = node; else m_head = node;
  if (at != nullptr) at->prev = node; else m_tail = node;
  return node;
}

CPooledList::Position CPooledList::InsertAfter(Position at, void* value) {
  if (at == nullptr) at = m_tail;
  Node* node = NewNode();
  if (node == nullptr) return nullptr;
  node->value = value;
  node->prev = at;
  node->next = at != nullptr ? at->next : nullptr;
  if (node->next != nullptr) node->next->prev = node; else m_tail = node;
  if (at != nullptr) at->next = node; else m_head = node;
  return node;
}

void* CPooledList::RemoveHead() {
  void* value = m_head->value;
  RemoveAt(m_head);
  return value;
}

void* CPooledList::RemoveTail() {
  void* value = m_tail->value;
  RemoveAt(m_tail);
  return value;
}

void CPooledList::RemoveAt(Position at) {
  if (at->prev != nullptr) at->prev->next = at->next; else m_head = at->next;
  if (at->next != nullptr) at->next->prev = at->prev; else m_tail = at->prev;
  FreeNode(at);
}

void CPooledList::RemoveAll() {
  Node* node = m_head;
  while (node != nullptr) {
    Node* next = node->next;
    // Each node joins the pool first so that FreeAll deletes it with the rest.
    node->next = m_pool;
    m_pool = node;
    node = next;
  }
  m_count = 0;
  FreeAll();
}

CPooledList::Position CPooledList::FindIndex(uint32_t i) const {
  if (i >= m_count) return nullptr;
  Node* node = m_head;
  while (i-- > 0) node = node->next;
  return node;
}

}  // namespace engine
