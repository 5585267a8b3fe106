#pragma once
// Message-map entries for control notifications (WM_NOTIFY). A parent lists the notifications of
// its controls by control id and code; a control lists the notifications it sends about itself
// that it handles on its own (reflected), which its parent then never sees.
//
//   MapNotify<CTrackListsPage>(1008, LVN_KEYDOWN, &CTrackListsPage::OnListKeyDown),
//   MapNotifyReflect<CTrackListCtrl>(LVN_ITEMCHANGED, &CTrackListCtrl::OnItemChanged),
//
// A handler is void OnX(NMHDR* header, LRESULT* result); what it stores in *result is the
// notification's answer (0 when it stores nothing).
#include "framework/cmd_target.h"
#include "framework/list_tree_messages.h"

namespace framework {

template <typename T>
MessageMapEntry MapNotify(UINT controlId, UINT code, void (T::*handler)(NMHDR*, LRESULT*)) {
  MessageMapEntry e;
  e.kind = MessageMapEntry::Kind::Message;
  e.message = WM_NOTIFY;
  e.accepts = [controlId, code](WPARAM, LPARAM l) {
    const auto* header = reinterpret_cast<const NMHDR*>(l);
    return header && header->idFrom == controlId && header->code == code;
  };
  e.onMessage = [handler](CCmdTarget* t, WPARAM, LPARAM l) {
    LRESULT result = 0;
    (static_cast<T*>(t)->*handler)(reinterpret_cast<NMHDR*>(l), &result);
    return result;
  };
  return e;
}

template <typename T>
MessageMapEntry MapNotifyReflect(UINT code, void (T::*handler)(NMHDR*, LRESULT*)) {
  MessageMapEntry e = MapNotify<T>(0, code, handler);
  e.message = OCM_NOTIFY;
  e.accepts = [code](WPARAM, LPARAM l) {
    const auto* header = reinterpret_cast<const NMHDR*>(l);
    return header && header->code == code;
  };
  return e;
}

}  // namespace framework
