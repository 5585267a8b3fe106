#pragma once
// Menus as the program edits them: a tree of items (command, text, checked, grayed, popup) built
// from a menu resource and changed by position or by command, shown through Qt when a window
// carries it. A popup's handle stays valid while it is in its menu.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/resource/resource_types.h"

namespace framework {

// Menu flags, as the design passes them (combined with |).
inline constexpr uint32_t MF_BYCOMMAND = 0x0000;
inline constexpr uint32_t MF_BYPOSITION = 0x0400;
inline constexpr uint32_t MF_STRING = 0x0000;
inline constexpr uint32_t MF_ENABLED = 0x0000;
inline constexpr uint32_t MF_GRAYED = 0x0001;
inline constexpr uint32_t MF_DISABLED = 0x0002;
inline constexpr uint32_t MF_UNCHECKED = 0x0000;
inline constexpr uint32_t MF_CHECKED = 0x0008;
inline constexpr uint32_t MF_POPUP = 0x0010;
inline constexpr uint32_t MF_SEPARATOR = 0x0800;

// A name from outside (a file's, a faceplate's) as an item's text: each "&" doubled, so that the
// name shows as written and marks no key, and each control character a blank.
std::string MenuTextOf(const std::string& name);

class CMenu {
 public:
  struct Item {
    uint32_t id = 0;
    std::string text;
    bool checked = false;
    bool grayed = false;
    bool separator = false;
    std::shared_ptr<CMenu> popup;
  };

  CMenu() = default;
  // The menu of a resource; false when the program's resources have no such menu.
  bool LoadMenu(uint32_t resourceId);
  void LoadFrom(const std::vector<MenuItemResource>& items);

  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  uint32_t GetMenuItemID(int position) const;  // 0xFFFFFFFF for a popup, 0 for a separator
  CMenu* GetSubMenu(int position) const;
  std::string GetMenuString(uint32_t item, uint32_t flags) const;
  uint32_t GetMenuState(uint32_t item, uint32_t flags) const;  // 0xFFFFFFFF when absent

  bool AppendMenu(uint32_t flags, uint32_t id, const std::string& text);
  bool InsertMenu(uint32_t position, uint32_t flags, uint32_t id, const std::string& text);
  bool ModifyMenu(uint32_t item, uint32_t flags, uint32_t id, const std::string& text);
  bool DeleteMenu(uint32_t item, uint32_t flags);
  bool RemoveMenu(uint32_t item, uint32_t flags) { return DeleteMenu(item, flags); }
  // The previous state (MF_CHECKED or MF_UNCHECKED), 0xFFFFFFFF when absent.
  uint32_t CheckMenuItem(uint32_t item, uint32_t flags);
  uint32_t EnableMenuItem(uint32_t item, uint32_t flags);

  const std::vector<Item>& Items() const { return m_items; }
  Item* FindItem(uint32_t item, uint32_t flags);
  const Item* FindItem(uint32_t item, uint32_t flags) const;

  // Counts changes, so that a shown menu knows when to rebuild.
  uint64_t Revision() const { return m_revision; }

 private:
  std::vector<Item> m_items;
  uint64_t m_revision = 0;
};

}  // namespace framework
