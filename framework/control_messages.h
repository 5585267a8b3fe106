#pragma once
// The numbers of the messages that controls and property sheets answer, with the values the
// design's code sends them by. One header, so that a tool that names messages (winsend) and the
// controls agree.
#include "platform/window_types.h"

namespace framework {

using platform::UINT;
using platform::WM_USER;

// Window texts and drawing.
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;

// Edit controls.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EN_CHANGE = 0x0300;

// Combo boxes.
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr int CB_ERR = -1;
inline constexpr UINT CBN_SELCHANGE = 1;

// Trackbars ("msctls_trackbar32").
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
// A trackbar's parent hears of each move of its thumb by the user as WM_HSCROLL (WM_VSCROLL for a
// vertical one): the code in the low word of wParam, the position in its high word, the
// trackbar's handle in lParam.
inline constexpr UINT TB_THUMBPOSITION = 4;

// Progress bars ("msctls_progress32").
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;  // wParam non-zero: the lower end, else the upper
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// Tab controls ("SysTabControl32").
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_GETITEMRECT = 0x130A;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;
// lParam: the tab's text (a UTF-8 string); wParam: its index. The new tab's index, or -1.
inline constexpr UINT TCM_INSERTITEM = 0x1307;
// The user chose another tab: WM_COMMAND (id, TCN_SELCHANGE) to the tab control's parent.
inline constexpr UINT TCN_SELCHANGE = 0xFDDA;

// Property sheets.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

// The window's descendant with a dialog control id (wParam), searched the way a dialog looks
// for its controls; a property sheet looks in its active page first. The handle, or 0.
inline constexpr UINT WM_FINDDLGITEM = WM_USER + 0x3F0;

// Mouse input at a point of the window, as the window system delivers it: wParam the mouse
// message (low word) and its key state (high word), lParam the point in the window's client
// coordinates. A window holding the capture takes the message, in its own client coordinates.
inline constexpr UINT WM_MOUSEINPUT = WM_USER + 0x3F1;

// An invalidation asked for on another thread, carried to the window's own: wParam nonzero
// when the background is to be erased too.
inline constexpr UINT WM_INVALIDATE_FROM_THREAD = WM_USER + 0x3F2;

}  // namespace framework
