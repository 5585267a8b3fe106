/*
 * ControlHost creates its window on construction, so a test can pass it as the parent of a control
 * right away. WindowProc reads each notification into a Notice, using the struct that matches its
 * code, and appends it to notices. It then returns what the handler for that code in answers
 * gives. Codes, Count and Last only read notices, so a test can check the order, the number or the
 * latest of one kind.
 */
#pragma once
// A hidden top-level window that holds one control under test and writes down every
// notification it gets (WM_NOTIFY), answering each with what the test sets for its code.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/list_tree_messages.h"
#include "framework/wnd.h"
#include "platform/window_registry.h"

namespace frameworktest {

class ControlHost final : public framework::CWnd {
 public:
  // Fields the code does not carry keep their defaults, so item stays -1 and text stays empty.
  struct Notice {
    framework::UINT code = 0;
    int item = -1;          // list views: the row
    framework::HTREEITEM treeItem = nullptr;
    framework::UINT action = 0;
    framework::UINT newState = 0, oldState = 0;
    int subItem = 0;
    std::string text;       // label edits: the text carried; "(null)" when none
    framework::LPARAM data = 0;
  };

  ControlHost() { Create("host", 0, framework::CRect{0, 0, 400, 300}, nullptr, 0); }

  // What the host answers to a notification code (0 when none is set); the handler may act.
  std::map<framework::UINT, std::function<framework::LRESULT(framework::NMHDR*)>> answers;
  std::vector<Notice> notices;

  std::vector<framework::UINT> Codes() const {
    std::vector<framework::UINT> codes;
    for (const Notice& n : notices) codes.push_back(n.code);
    return codes;
  }
  size_t Count(framework::UINT code) const {
    size_t count = 0;
    for (const Notice& n : notices) count += n.code == code;
    return count;
  }
  // Searches from the newest entry; the pointer refers into notices, and a later push_back can
  // move it.
  const Notice* Last(framework::UINT code) const {
    for (auto n = notices.rbegin(); n != notices.rend(); ++n)
      if (n->code == code) return &*n;
    return nullptr;
  }

  framework::LRESULT WindowProc(framework::HWND hwnd, framework::UINT message, framework::WPARAM wParam,
                                framework::LPARAM lParam) override {
    using namespace framework;
    // Other messages go to the base class, so the host otherwise acts as a plain window.
    if (message != WM_NOTIFY) return CWnd::WindowProc(hwnd, message, wParam, lParam);
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    Notice notice;
    notice.code = header->code;
    switch (header->code) {
      case LVN_ITEMCHANGING:
      case LVN_ITEMCHANGED:
      case LVN_INSERTITEM:
      case LVN_DELETEITEM:
      case LVN_COLUMNCLICK:
      case LVN_BEGINDRAG:
      case LVN_BEGINRDRAG:
      case NM_CLICK:
      case NM_DBLCLK:
      case NM_RCLICK: {
        // A tree's presses carry only the head.
        if (platform::GetWindowClassName(header->hwndFrom) == "SysListView32") {
          auto* list = reinterpret_cast<NMLISTVIEW*>(header);
          notice.item = list->iItem;
          notice.subItem = list->iSubItem;
          notice.newState = list->uNewState;
          notice.oldState = list->uOldState;
          notice.data = list->lParam;
        }
        break;
      }
      case LVN_BEGINLABELEDIT:
      case LVN_ENDLABELEDIT: {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
        notice.item = info->item.iItem;
        notice.text = info->item.pszText ? info->item.pszText : "(null)";
        break;
      }
      case TVN_BEGINLABELEDIT:
      case TVN_ENDLABELEDIT: {
        auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
        notice.treeItem = info->item.hItem;
        notice.text = info->item.pszText ? info->item.pszText : "(null)";
        break;
      }
      case TVN_SELCHANGING:
      case TVN_SELCHANGED:
      case TVN_BEGINDRAG:
      case TVN_DELETEITEM:
      case TVN_ITEMEXPANDING:
      case TVN_ITEMEXPANDED: {
        auto* tree = reinterpret_cast<NMTREEVIEW*>(header);
        // A deleted tree item is carried in itemOld; the other tree codes carry theirs in itemNew.
        notice.treeItem = header->code == TVN_DELETEITEM ? tree->itemOld.hItem : tree->itemNew.hItem;
        notice.action = tree->action;
        notice.data = header->code == TVN_DELETEITEM ? tree->itemOld.lParam : tree->itemNew.lParam;
        break;
      }
      // The virtual key code is kept in the item field.
      case LVN_KEYDOWN: notice.item = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey; break;
      case TVN_KEYDOWN: notice.item = reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey; break;
      default: break;
    }
    // Custom-draw notices are not recorded, but a handler set for them still answers.
    if (header->code != NM_CUSTOMDRAW) notices.push_back(notice);
    auto answer = answers.find(header->code);
    // A code with no handler answers 0; a handler gets the raw header and may change it or act on
    // the control.
    return answer == answers.end() ? 0 : answer->second(header);
  }
};

// Packs x into the low word and y into the high word, as mouse messages carry a point.
inline framework::LPARAM At(int x, int y) { return framework::MAKELPARAM(x, y); }

}  // namespace frameworktest
