#pragma once
// The compiled resources of a module, as the resource compiler builds them from a resource
// script and the framework finds them by id: string tables, menus, dialog templates,
// accelerator tables, bitmaps (kept as DIBs), icons, cursors and the version information.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace framework {

// Resource kinds, numbered as the resource types of the script language.
enum class ResourceKind : uint16_t {
  Cursor = 1,
  Bitmap = 2,
  Icon = 3,
  Menu = 4,
  Dialog = 5,
  String = 6,
  Accelerators = 9,
  Version = 16,
};

// Menu item flags kept from the script.
inline constexpr uint16_t kMenuGrayed = 0x0001;
inline constexpr uint16_t kMenuInactive = 0x0002;
inline constexpr uint16_t kMenuChecked = 0x0008;
inline constexpr uint16_t kMenuPopup = 0x0010;
inline constexpr uint16_t kMenuBreak = 0x0040;
inline constexpr uint16_t kMenuSeparator = 0x0800;
inline constexpr uint16_t kMenuHelp = 0x4000;

struct MenuItemResource {
  std::string text;  // with its "&" mnemonic and "\t" accelerator text as written
  uint32_t id = 0;   // command id; 0 for popups and separators
  uint16_t flags = 0;
  std::vector<MenuItemResource> children;  // the popup's items
  bool operator==(const MenuItemResource&) const = default;
};

struct MenuResource {
  std::vector<MenuItemResource> items;  // the menu bar's popups
  bool operator==(const MenuResource&) const = default;
};

struct DialogControlResource {
  std::string windowClass;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" or a class name
  std::string text;
  int32_t id = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  bool operator==(const DialogControlResource&) const = default;
};

struct DialogResource {
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::string caption;
  uint16_t fontSize = 0;  // points; 0 without a FONT statement
  std::string fontFace;
  uint16_t fontWeight = 0;
  uint8_t fontItalic = 0;
  uint32_t menuId = 0;
  std::string windowClass;
  std::vector<DialogControlResource> controls;
  bool operator==(const DialogResource&) const = default;
};

// Accelerator flags.
inline constexpr uint16_t kAccelVirtKey = 0x01;
inline constexpr uint16_t kAccelNoInvert = 0x02;
inline constexpr uint16_t kAccelShift = 0x04;
inline constexpr uint16_t kAccelControl = 0x08;
inline constexpr uint16_t kAccelAlt = 0x10;

struct AcceleratorResource {
  uint16_t flags = 0;
  uint16_t key = 0;  // a virtual-key code with kAccelVirtKey, else a character
  uint32_t command = 0;
  bool operator==(const AcceleratorResource&) const = default;
};

struct VersionStringTable {
  std::string language;  // the block name, e.g. "040904b0"
  std::vector<std::pair<std::string, std::string>> values;
  bool operator==(const VersionStringTable&) const = default;
};

struct VersionResource {
  uint16_t fileVersion[4] = {0, 0, 0, 0};
  uint16_t productVersion[4] = {0, 0, 0, 0};
  uint32_t fileFlagsMask = 0, fileFlags = 0, fileOs = 0, fileType = 0, fileSubtype = 0;
  std::vector<VersionStringTable> stringTables;
  std::vector<uint16_t> translations;  // pairs of language and code page
  bool operator==(const VersionResource&) const = default;
};

// Everything one script defines, by kind and id.
struct ResourceSet {
  std::map<uint32_t, std::string> strings;
  std::map<uint32_t, MenuResource> menus;
  std::map<uint32_t, DialogResource> dialogs;
  std::map<uint32_t, std::vector<AcceleratorResource>> accelerators;
  std::map<uint32_t, std::vector<uint8_t>> bitmaps;  // DIB: header, colour table, pixels
  std::map<uint32_t, std::vector<uint8_t>> icons;    // icon file bytes
  std::map<uint32_t, std::vector<uint8_t>> cursors;  // cursor file bytes
  std::map<uint32_t, VersionResource> versions;
  bool operator==(const ResourceSet&) const = default;
};

// The binary form the compiler emits and the framework reads: "TVRS", a version, then one
// record per resource (kind, id, length, payload), all little-endian.
std::vector<uint8_t> SerializeResources(const ResourceSet& resources);
// False (and an explanation) for anything that is not a well-formed binary of this version.
bool DeserializeResources(const uint8_t* data, size_t size, ResourceSet& resources, std::string& error);

}  // namespace framework
