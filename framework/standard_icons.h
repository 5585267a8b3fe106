#pragma once
// The system's standard icons, shown by an icon static (SS_ICON) of a dialog.
#include "framework/wnd.h"

namespace framework {

inline constexpr uintptr_t IDI_HAND = 32513;
inline constexpr uintptr_t IDI_QUESTION = 32514;
inline constexpr uintptr_t IDI_EXCLAMATION = 32515;
inline constexpr uintptr_t IDI_ASTERISK = 32516;

// Shows the standard icon in the icon static; false for another kind of control or icon.
bool ShowStandardIcon(CWnd* iconStatic, uintptr_t icon);

}  // namespace framework
