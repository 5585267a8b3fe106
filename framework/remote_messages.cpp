#include "framework/remote_messages.h"

#include <algorithm>
#include <mutex>

#include "framework/control_messages.h"
#include "framework/list_tree_messages.h"
#include "platform/process_windows.h"
#include "platform/window_messages.h"

namespace framework {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Messages whose parameters are numbers (or handles only compared, never followed).
bool TakesNumbers(UINT message) {
  static constexpr UINT kNumbers[] = {
      platform::WM_CLOSE, platform::WM_COMMAND, WM_GETTEXTLENGTH, WM_FINDDLGITEM, BM_CLICK, BM_GETCHECK, BM_SETCHECK,
      CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL, CB_GETLBTEXTLEN, LVM_GETITEMCOUNT, LVM_GETSELECTEDCOUNT, LVM_GETNEXTITEM, TVM_GETCOUNT,
      PSM_SETCURSEL, PSM_GETCURRENTPAGEHWND, TBM_GETPOS, TBM_SETPOS, TBM_GETRANGEMIN, TBM_GETRANGEMAX, TBM_GETPAGESIZE, PBM_GETPOS,
      PBM_SETPOS, TCM_GETCURSEL, TCM_GETITEMCOUNT, TVM_GETNEXTITEM, platform::WM_KEYDOWN};
  return std::find(std::begin(kNumbers), std::end(kNumbers), message) != std::end(kNumbers);
}

bool IsMouseButtonOrMove(UINT message) {
  return message == platform::WM_MOUSEMOVE || message == platform::WM_LBUTTONDOWN || message == platform::WM_LBUTTONUP ||
         message == platform::WM_RBUTTONDOWN || message == platform::WM_RBUTTONUP;
}

}  // namespace

void InstallRemoteMessages() {
  static std::once_flag once;
  std::call_once(once, [] { platform::SetRemoteMessageHandler(&AnswerRemoteMessage); });
}

bool AnswerRemoteMessage(platform::HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, std::string& text) {
  if (TakesNumbers(message)) return platform::SendMessageTimeout(window, message, wParam, lParam, kRemoteMessageBoundMs, &result);
  // The mouse of another process is input at a point of the window: it goes where the window
  // system would send it (the window holding the capture, if any).
  if (IsMouseButtonOrMove(message)) {
    if (wParam > 0xFFFF) return false;
    return platform::SendMessageTimeout(window, WM_MOUSEINPUT, message | (wParam << 16), lParam, kRemoteMessageBoundMs, &result);
  }
  std::string buffer(platform::kRemoteTextLength + 1, '\0');
  switch (message) {
    case WM_GETTEXT:
      if (!platform::SendMessageTimeout(window, message, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), kRemoteMessageBoundMs, &result))
        return false;
      break;
    case CB_GETLBTEXT: {
      // The item's text must fit the buffer, as the message writes it whole.
      LRESULT length = 0;
      if (!platform::SendMessageTimeout(window, CB_GETLBTEXTLEN, wParam, 0, kRemoteMessageBoundMs, &length)) return false;
      if (length < 0 || static_cast<size_t>(length) >= buffer.size()) {
        result = CB_ERR;
        return true;
      }
      if (!platform::SendMessageTimeout(window, message, wParam, reinterpret_cast<LPARAM>(buffer.data()), kRemoteMessageBoundMs, &result))
        return false;
      break;
    }
    case LVM_GETITEMTEXT: {
      // wParam the row, lParam the column; the record the message needs is made here.
      LVITEM item;
      item.iSubItem = static_cast<int>(lParam);
      item.pszText = buffer.data();
      item.cchTextMax = static_cast<int>(buffer.size());
      if (!platform::SendMessageTimeout(window, message, wParam, reinterpret_cast<LPARAM>(&item), kRemoteMessageBoundMs, &result))
        return false;
      break;
    }
    default: return false;
  }
  text.assign(buffer.c_str(), std::min(std::char_traits<char>::length(buffer.c_str()), platform::kRemoteTextLength));
  return true;
}

}  // namespace framework
