#pragma once
// A popup menu tracked at a point on the screen, as a right click shows one. The owner is told
// WM_INITMENUPOPUP before the menu (and each submenu) opens; the chosen command is returned
// (TPM_RETURNCMD) or posted to the owner as WM_COMMAND. Runs a nested message loop on the
// user-interface thread until the menu closes.
//
// Headless runs answer from TAVORO_TEST_ANSWERS (test_answers.h) with the key "menu": the
// answer is a command id, taken only when the menu holds that command enabled; anything else,
// or no answer left, closes the menu with nothing chosen. "answer menu N" reports the command
// chosen (0 for none).
#include "framework/menu.h"
#include "platform/window_types.h"

namespace framework {

using platform::UINT;

class CWnd;

// Flags of TrackPopupMenu, as the design passes them (combined with |).
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Shows menu with its corner at (x, y) in screen coordinates (which corner: the alignment
// flags) and waits until the user chooses or dismisses. With TPM_RETURNCMD: the command chosen,
// 0 for none, and nothing is posted. Without: the command is posted to owner and the result is
// nonzero when the menu was shown. 0 without an owner window.
UINT TrackPopupMenu(CMenu& menu, UINT flags, int x, int y, CWnd* owner);

}  // namespace framework
