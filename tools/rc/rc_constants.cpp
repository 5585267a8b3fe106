/*
 * Maps the bare names a resource script may use without a #define to fixed 32-bit values. These
 * cover style bits for windows, dialogs and controls, dialog button ids, key codes and
 * version-information flags, plus the framework's command and string ids taken from
 * framework/command_ids.h, so those follow that header. BuiltInConstant is the single entry point:
 * a known name gives its value and any other name gives nothing, so an unknown name can be
 * reported instead of being read as zero.
 */
#include "tools/rc/rc_constants.h"

#include <map>

#include "framework/command_ids.h"

namespace rc {

// Looks the name up exactly as written: the match is case-sensitive, so "ws_popup" finds nothing.
// Several names share one value (WS_GROUP and WS_MINIMIZEBOX are both 0x00020000, WS_TABSTOP and
// WS_MAXIMIZEBOX both 0x00010000, BS_CENTER 0x300 is BS_LEFT | BS_RIGHT), so a value cannot be
// mapped back to one name.
std::optional<uint32_t> BuiltInConstant(const std::string& name) {
  // Built once, on the first call, as a function-local static whose initialization C++ makes
  // thread-safe; later calls only search it. Some entries combine others in this table:
  // WS_OVERLAPPEDWINDOW 0x00CF0000 is CAPTION 0xC00000 | SYSMENU 0x80000 | THICKFRAME 0x40000 |
  // MINIMIZEBOX 0x20000 | MAXIMIZEBOX 0x10000, WS_POPUPWINDOW 0x80880000 is POPUP | BORDER |
  // SYSMENU, DS_SHELLFONT 0x48 is SETFONT 0x40 | FIXEDSYS 0x8, and LBS_STANDARD 0xA00003 is NOTIFY
  // | SORT | WS_VSCROLL | WS_BORDER. IDC_STATIC has all 32 bits set, the unsigned form of -1.
  static const std::map<std::string, uint32_t> kConstants = {
      // window styles
      {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
      {"WS_POPUPWINDOW", 0x80880000},
      {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_TOPMOST", 0x8}, {"WS_EX_ACCEPTFILES", 0x10}, {"WS_EX_TRANSPARENT", 0x20},
      {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200},
      {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_APPWINDOW", 0x40000},
      // dialog styles
      {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8}, {"DS_NOFAILCREATE", 0x10},
      {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100},
      {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800}, {"DS_CENTERMOUSE", 0x1000},
      {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
      // buttons
      {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7}, {"BS_USERBUTTON", 0x8},
      {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_ICON", 0x40},
      {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
      {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
      // edit controls
      {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_UPPERCASE", 0x8},
      {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
      {"ES_NUMBER", 0x2000},
      // static controls
      {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3}, {"SS_BLACKRECT", 0x4},
      {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6}, {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD},
      {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
      {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
      {"SS_ENDELLIPSIS", 0x4000}, {"SS_PATHELLIPSIS", 0x8000},
      // list and combo boxes, scroll bars
      {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
      {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40},
      {"LBS_USETABSTOPS", 0x80}, {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
      {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800}, {"LBS_DISABLENOSCROLL", 0x1000},
      {"LBS_NOSEL", 0x4000}, {"LBS_STANDARD", 0xA00003},
      {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400}, {"CBS_DISABLENOSCROLL", 0x800},
      {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
      // list and tree views
      {"LVS_ICON", 0x0}, {"LVS_REPORT", 0x1}, {"LVS_SMALLICON", 0x2}, {"LVS_LIST", 0x3}, {"LVS_SINGLESEL", 0x4},
      {"LVS_SHOWSELALWAYS", 0x8}, {"LVS_SORTASCENDING", 0x10}, {"LVS_SORTDESCENDING", 0x20}, {"LVS_SHAREIMAGELISTS", 0x40},
      {"LVS_EDITLABELS", 0x200}, {"LVS_AUTOARRANGE", 0x100}, {"LVS_NOSCROLL", 0x2000}, {"LVS_NOCOLUMNHEADER", 0x4000},
      {"LVS_NOSORTHEADER", 0x8000},
      {"TVS_HASBUTTONS", 0x1}, {"TVS_HASLINES", 0x2}, {"TVS_LINESATROOT", 0x4}, {"TVS_EDITLABELS", 0x8},
      {"TVS_DISABLEDRAGDROP", 0x10}, {"TVS_SHOWSELALWAYS", 0x20}, {"TVS_NOTOOLTIPS", 0x80}, {"TVS_INFOTIP", 0x800},
      // trackbars and progress bars
      {"TBS_AUTOTICKS", 0x1}, {"TBS_VERT", 0x2}, {"TBS_HORZ", 0x0}, {"TBS_NOTICKS", 0x10}, {"TBS_BOTH", 0x8},
      {"PBS_SMOOTH", 0x1},
      // dialog button ids
      {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
      {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", 0xFFFFFFFF},
      // virtual keys
      {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_SHIFT", 0x10}, {"VK_CONTROL", 0x11},
      {"VK_MENU", 0x12}, {"VK_PAUSE", 0x13}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20}, {"VK_PRIOR", 0x21},
      {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25}, {"VK_UP", 0x26},
      {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
      {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
      {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
      // the framework's commands and strings
      {"ID_FILE_NEW", framework::ID_FILE_NEW}, {"ID_FILE_OPEN", framework::ID_FILE_OPEN},
      {"ID_FILE_MRU_FILE1", framework::ID_FILE_MRU_FILE1}, {"ID_FILE_MRU_FILE16", framework::ID_FILE_MRU_FILE16},
      {"ID_APP_ABOUT", framework::ID_APP_ABOUT}, {"ID_APP_EXIT", framework::ID_APP_EXIT},
      {"ID_HELP_FINDER", framework::ID_HELP_FINDER}, {"ID_HELP", framework::ID_HELP},
      {"AFX_IDS_APP_TITLE", framework::AFX_IDS_APP_TITLE}, {"AFX_IDS_IDLEMESSAGE", framework::AFX_IDS_IDLEMESSAGE},
      {"AFX_IDP_SETTINGS_NOT_SAVED", framework::AFX_IDP_SETTINGS_NOT_SAVED},
      {"AFX_IDP_FOLDER_NOT_FOUND", framework::AFX_IDP_FOLDER_NOT_FOUND},
      {"AFX_IDP_SETTINGS_LOST", framework::AFX_IDP_SETTINGS_LOST},
      // version information
      {"VS_FF_DEBUG", 0x1}, {"VS_FF_PRERELEASE", 0x2}, {"VS_FF_PATCHED", 0x4}, {"VS_FFI_FILEFLAGSMASK", 0x3F},
      {"VOS__WINDOWS32", 0x4}, {"VOS_NT_WINDOWS32", 0x40004}, {"VFT_UNKNOWN", 0}, {"VFT_APP", 0x1},
      {"VFT_DLL", 0x2}, {"VFT2_UNKNOWN", 0},
  };
  // find rather than operator[], since the map is const and a lookup must not add an entry for the
  // name asked about.
  auto found = kConstants.find(name);
  // An unknown name gives no value at all, which keeps it apart from the many names whose value is
  // 0, such as WS_OVERLAPPED, BS_PUSHBUTTON or VFT_UNKNOWN.
  if (found == kConstants.end()) return std::nullopt;
  // The optional is built from the found value, e.g. "IDOK" gives 1 and "VK_F5" gives 0x74.
  return found->second;
}

}  // namespace rc
