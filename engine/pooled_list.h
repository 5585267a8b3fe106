#pragma once
// A doubly linked list of pointer-sized values whose nodes come from a pool that grows a batch at
// a time. When the list becomes empty every node, pooled ones included, is freed, so an idle list
// holds no memory.
#include <cstdint>

namespace engine {

class CPooledList {
 public:
  struct Node {
    Node* next;
    Node* prev;
    void* value;
  };
  using Position = Node*;

  explicit CPooledList(uint16_t batchSize = 10) : m_batchSize(batchSize == 0 ? 1 : batchSize) {}
  ~CPooledList() { RemoveAll(); }
  CPooledList(const CPooledList&) = delete;
  CPooledList& operator=(const CPooledList&) = delete;

  uint32_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  Position GetHeadPosition() const { return m_head; }
  Position GetTailPosition() const { return m_tail; }

  // Insertions return the new node, or nullptr when no node could be allocated.
  Position AddHead(void* value) { return InsertBefore(nullptr, value); }
  Position AddTail(void* value) { return InsertAfter(nullptr, value); }
  // Before / after `at`; nullptr inserts at the head / tail.
  Position InsertBefore(Position at, void* value);
  Position InsertAfter(Position at, void* value);
  // Both on a non-empty list only.
  void* RemoveHead();
  void* RemoveTail();
  void RemoveAt(Position at);
  void RemoveAll();
  // nullptr when i is not below the count.
  Position FindIndex(uint32_t i) const;

  // Position walking: returns the value at pos and moves pos on.
  static void* GetNext(Position& pos) { void* v = pos->value; pos = pos->next; return v; }
  static void* GetPrev(Position& pos) { void* v = pos->value; pos = pos->prev; return v; }
  static void* GetAt(Position pos) { return pos->value; }
  static void SetAt(Position pos, void* value) { pos->value = value; }

  // Nodes allocated and not yet freed (list plus pool); for tests of the pool's life.
  uint32_t AllocatedNodes() const { return m_allocated; }

 private:
  Node* NewNode();
  void FreeNode(Node* node);
  void FreeAll();

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  uint32_t m_count = 0;
  Node* m_pool = nullptr;
  uint16_t m_batchSize;
  uint32_t m_allocated = 0;
};

}  // namespace engine
