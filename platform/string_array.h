#pragma once
// A growable array of strings, as the design's CStringArray. Dravik hands one to its caller, who
// deletes it; the virtual destructor keeps that safe across the library border.
#include <string>
#include <vector>

namespace platform {

class CStringArray {
 public:
  CStringArray() = default;
  virtual ~CStringArray() = default;

  int GetSize() const { return static_cast<int>(m_items.size()); }
  // Items by index; the index must lie in 0 .. GetSize() - 1.
  const std::string& GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }
  const std::string& operator[](int index) const { return GetAt(index); }
  // Appends a copy and returns its index.
  int Add(const std::string& item) {
    m_items.push_back(item);
    return GetSize() - 1;
  }
  void RemoveAll() { m_items.clear(); }
  // The index of the one item equal to item; -1 when no item or several are.
  int UniqueIndexOf(const std::string& item) const {
    int found = -1;
    for (int i = 0; i < GetSize(); ++i) {
      if (GetAt(i) != item) continue;
      if (found >= 0) return -1;
      found = i;
    }
    return found;
  }

 private:
  std::vector<std::string> m_items;
};

}  // namespace platform
