#pragma once
// One item of a tree view, linked to its parent and siblings (tree_ctrl.cpp, tree_ctrl_view.cpp).
#include <string>

#include "framework/tree_ctrl.h"

namespace framework {

struct CTreeCtrl::Node {
  uintptr_t handle = 0;
  std::string text;
  int image = 0;
  int selectedImage = 0;
  LPARAM data = 0;
  UINT state = 0;
  Node* parent = nullptr;
  Node* firstChild = nullptr;
  Node* lastChild = nullptr;
  Node* next = nullptr;
  Node* previous = nullptr;
  HTREEITEM Handle() const { return reinterpret_cast<HTREEITEM>(handle); }
};

}  // namespace framework
