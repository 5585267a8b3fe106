/*
 * Keeps a menu as a tree of items in memory. LoadMenu and LoadFrom fill it from a menu resource,
 * recursing into each popup's children, and the Append, Insert, Modify, Delete, Check and Enable
 * calls edit it afterwards. Lookups take an item either by position in this level or by command
 * id; a command id is searched depth-first through every popup and the first match wins. Each
 * change bumps the revision of the menu object whose call made it, so a viewer comparing
 * Revision() values knows when to rebuild.
 */
#include "framework/menu.h"

#include "framework/resource/resource_module.h"

namespace framework {

// Each "&" is doubled and every byte below 0x20 or equal to 0x7F becomes a blank, so "A&B\tC"
// becomes "A&&B C". Bytes of 0x80 and above pass unchanged, which keeps UTF-8 sequences whole.
std::string MenuTextOf(const std::string& name) {
  std::string text;
  text.reserve(name.size());
  for (const char c : name) {
    if (c == '&') text += '&';
    // A tab would begin the item's shortcut column and a line break a second line.
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return text;
}

namespace {

// MF_POPUP is not read here, so the item never gets a submenu. A separator's id is forced to 0,
// which keeps lookups by command from matching it, and MF_GRAYED and MF_DISABLED both map to
// grayed.
CMenu::Item MakeItem(uint32_t flags, uint32_t id, const std::string& text) {
  CMenu::Item item;
  item.separator = (flags & MF_SEPARATOR) != 0;
  item.id = item.separator ? 0 : id;
  item.text = text;
  item.checked = (flags & MF_CHECKED) != 0;
  item.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  return item;
}

}  // namespace

bool CMenu::LoadMenu(uint32_t resourceId) {
  auto module = AppResourceModule();
  const MenuResource* menu = module ? module->FindMenu(resourceId) : nullptr;
  if (!menu) return false;
  LoadFrom(menu->items);
  return true;
}

// Replaces every item, so loading twice leaves only the second set; each popup gets a fresh CMenu
// built from its resource children.
void CMenu::LoadFrom(const std::vector<MenuItemResource>& items) {
  m_items.clear();
  for (const MenuItemResource& resource : items) {
    Item item;
    item.id = resource.id;
    item.text = resource.text;
    item.checked = resource.flags & kMenuChecked;
    item.grayed = resource.flags & (kMenuGrayed | kMenuInactive);
    item.separator = resource.flags & kMenuSeparator;
    if (resource.flags & kMenuPopup) {
      item.popup = std::make_shared<CMenu>();
      item.popup->LoadFrom(resource.children);
    }
    m_items.push_back(std::move(item));
  }
  ++m_revision;
}

uint32_t CMenu::GetMenuItemID(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return 0xFFFFFFFF;
  const Item& item = m_items[position];
  // A popup reports 0xFFFFFFFF in place of its stored id, the same value an out-of-range position
  // gives.
  return item.popup ? 0xFFFFFFFF : item.id;
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || position >= GetMenuItemCount()) return nullptr;
  return m_items[position].popup.get();
}

CMenu::Item* CMenu::FindItem(uint32_t item, uint32_t flags) {
  return const_cast<Item*>(static_cast<const CMenu*>(this)->FindItem(item, flags));
}

const CMenu::Item* CMenu::FindItem(uint32_t item, uint32_t flags) const {
  // By position only this level is searched, with no recursion. By command, popups and separators
  // never match themselves, and a popup's children are searched before the later items of this
  // level.
  if (flags & MF_BYPOSITION) return item < m_items.size() ? &m_items[item] : nullptr;
  for (const Item& candidate : m_items) {
    if (!candidate.popup && !candidate.separator && candidate.id == item) return &candidate;
    if (candidate.popup)
      if (const Item* inside = candidate.popup->FindItem(item, flags)) return inside;
  }
  return nullptr;
}

std::string CMenu::GetMenuString(uint32_t item, uint32_t flags) const {
  const Item* found = FindItem(item, flags);
  return found ? found->text : std::string();
}

uint32_t CMenu::GetMenuState(uint32_t item, uint32_t flags) const {
  const Item* found = FindItem(item, flags);
  if (!found) return 0xFFFFFFFF;
  return (found->checked ? MF_CHECKED : 0) | (found->grayed ? MF_GRAYED : 0) | (found->separator ? MF_SEPARATOR : 0) |
         (found->popup ? MF_POPUP : 0);
}

bool CMenu::AppendMenu(uint32_t flags, uint32_t id, const std::string& text) {
  m_items.push_back(MakeItem(flags, id, text));
  ++m_revision;
  return true;
}

bool CMenu::InsertMenu(uint32_t position, uint32_t flags, uint32_t id, const std::string& text) {
  // By position only; a position past the end appends, as the design's callers expect.
  size_t at = position < m_items.size() ? position : m_items.size();
  m_items.insert(m_items.begin() + static_cast<ptrdiff_t>(at), MakeItem(flags, id, text));
  ++m_revision;
  return true;
}

bool CMenu::ModifyMenu(uint32_t item, uint32_t flags, uint32_t id, const std::string& text) {
  Item* found = FindItem(item, flags);
  if (!found) return false;
  // The submenu is saved before the item is overwritten and put back only when flags carry
  // MF_POPUP; without that flag the item loses its submenu.
  std::shared_ptr<CMenu> popup = found->popup;
  *found = MakeItem(flags, id, text);
  if (flags & MF_POPUP) found->popup = popup;
  ++m_revision;
  return true;
}

bool CMenu::DeleteMenu(uint32_t item, uint32_t flags) {
  if (flags & MF_BYPOSITION) {
    if (item >= m_items.size()) return false;
    m_items.erase(m_items.begin() + item);
    ++m_revision;
    return true;
  }
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i].popup && !m_items[i].separator && m_items[i].id == item) {
      m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(i));
      ++m_revision;
      return true;
    }
    // The recursive call bumps the popup's own revision, not this menu's.
    if (m_items[i].popup && m_items[i].popup->DeleteMenu(item, flags)) return true;
  }
  return false;
}

uint32_t CMenu::CheckMenuItem(uint32_t item, uint32_t flags) {
  Item* found = FindItem(item, flags);
  if (!found) return 0xFFFFFFFF;
  // flags serves twice: MF_BYPOSITION picks how the item is found and MF_CHECKED gives the new
  // state. MF_BYPOSITION alone, with no MF_CHECKED, clears the check.
  uint32_t previous = found->checked ? MF_CHECKED : MF_UNCHECKED;
  found->checked = (flags & MF_CHECKED) != 0;
  ++m_revision;
  return previous;
}

uint32_t CMenu::EnableMenuItem(uint32_t item, uint32_t flags) {
  Item* found = FindItem(item, flags);
  if (!found) return 0xFFFFFFFF;
  // As in MakeItem, either MF_GRAYED or MF_DISABLED grays the item, and neither one enables it.
  uint32_t previous = found->grayed ? MF_GRAYED : MF_ENABLED;
  found->grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  ++m_revision;
  return previous;
}

}  // namespace framework
