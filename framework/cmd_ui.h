#pragma once
// What an update-UI handler sets for one command: enabled, checked, text. The frame asks the
// handlers before a menu item shows and applies the answers to the item.
#include <optional>
#include <string>

#include "platform/window_types.h"

namespace framework {

class CCmdTarget;
class CMenu;

class CCmdUI {
 public:
  explicit CCmdUI(platform::UINT id) : m_nID(id) {}
  virtual ~CCmdUI() = default;

  virtual void Enable(bool on = true) { m_enabled = on; }
  virtual void SetCheck(int check = 1) { m_checked = check; }
  virtual void SetText(const std::string& text) { m_text = text; }

  // Asks target and, through its routing, the others; true when a handler answered.
  bool DoUpdate(CCmdTarget* target);

  platform::UINT m_nID;
  bool m_handled = false;  // set by the routing when a handler ran
  std::optional<bool> m_enabled;
  std::optional<int> m_checked;
  std::optional<std::string> m_text;
  // For a menu item: its menu and position. A handler that inserts items after its own moves
  // m_nIndex to the last of them, so the update pass goes on after the inserted items.
  CMenu* m_pMenu = nullptr;
  int m_nIndex = 0;
};

}  // namespace framework
