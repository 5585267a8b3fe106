#pragma once
// Message maps and command routing. A class that handles messages lists them in its map: window
// messages (by number, or by a registered message's variable), commands and command ranges
// (WM_COMMAND ids from menus, accelerators and buttons), and update-UI handlers that set a
// command's enable, check and text before its menu item shows. A map names its base class's
// map, and lookups walk from the most derived class down.
//
//   const MessageMap* CMainFrame::GetMessageMap() const {
//     static const MessageMap map(CFrameWnd::StaticMap(), {
//         MapMessage<CMainFrame>(WM_MEDIA_ERROR, &CMainFrame::OnMediaError),
//         MapCommand<CMainFrame>(ID_FILE_OPEN, &CMainFrame::OnFileOpen),
//         MapCommandRange<CMainFrame>(32868, 32876, &CMainFrame::OnFaceplate),
//         MapUpdateCommandUI<CMainFrame>(40006, &CMainFrame::OnUpdateShuffle)});
//     return &map;
//   }
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/window_types.h"

namespace framework {

using platform::LPARAM;
using platform::LRESULT;
using platform::UINT;
using platform::WPARAM;

class CCmdTarget;
class CCmdUI;

// Notification codes of command routing.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

struct MessageMapEntry {
  enum class Kind { Message, RegisteredMessage, Command, UpdateCommandUI };
  Kind kind = Kind::Message;
  UINT message = 0;                    // Message
  const UINT* registered = nullptr;    // RegisteredMessage: read when a message arrives
  UINT firstId = 0, lastId = 0;        // Command, UpdateCommandUI
  std::function<LRESULT(CCmdTarget*, WPARAM, LPARAM)> onMessage;
  std::function<void(CCmdTarget*, UINT)> onCommand;
  std::function<void(CCmdTarget*, CCmdUI*)> onUpdate;
  // Message entries: when set, the entry takes only the messages it accepts (notifications of
  // one control and code share WM_NOTIFY).
  std::function<bool(WPARAM, LPARAM)> accepts;
};

class MessageMap {
 public:
  MessageMap(const MessageMap* base, std::initializer_list<MessageMapEntry> entries) : m_base(base), m_entries(entries) {}
  const MessageMap* Base() const { return m_base; }
  const std::vector<MessageMapEntry>& Entries() const { return m_entries; }

 private:
  const MessageMap* m_base;
  std::vector<MessageMapEntry> m_entries;
};

template <typename T>
MessageMapEntry MapMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
  MessageMapEntry e;
  e.kind = MessageMapEntry::Kind::Message;
  e.message = message;
  e.onMessage = [handler](CCmdTarget* t, WPARAM w, LPARAM l) { return (static_cast<T*>(t)->*handler)(w, l); };
  return e;
}

template <typename T>
MessageMapEntry MapRegisteredMessage(const UINT* message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
  MessageMapEntry e = MapMessage<T>(0, handler);
  e.kind = MessageMapEntry::Kind::RegisteredMessage;
  e.registered = message;
  return e;
}

template <typename T>
MessageMapEntry MapCommand(UINT id, void (T::*handler)()) {
  MessageMapEntry e;
  e.kind = MessageMapEntry::Kind::Command;
  e.firstId = e.lastId = id;
  e.onCommand = [handler](CCmdTarget* t, UINT) { (static_cast<T*>(t)->*handler)(); };
  return e;
}

template <typename T>
MessageMapEntry MapCommandRange(UINT firstId, UINT lastId, void (T::*handler)(UINT)) {
  MessageMapEntry e;
  e.kind = MessageMapEntry::Kind::Command;
  e.firstId = firstId;
  e.lastId = lastId;
  e.onCommand = [handler](CCmdTarget* t, UINT id) { (static_cast<T*>(t)->*handler)(id); };
  return e;
}

template <typename T>
MessageMapEntry MapUpdateCommandUI(UINT id, void (T::*handler)(CCmdUI*)) {
  MessageMapEntry e;
  e.kind = MessageMapEntry::Kind::UpdateCommandUI;
  e.firstId = e.lastId = id;
  e.onUpdate = [handler](CCmdTarget* t, CCmdUI* ui) { (static_cast<T*>(t)->*handler)(ui); };
  return e;
}

template <typename T>
MessageMapEntry MapUpdateCommandUIRange(UINT firstId, UINT lastId, void (T::*handler)(CCmdUI*)) {
  MessageMapEntry e = MapUpdateCommandUI<T>(firstId, handler);
  e.lastId = lastId;
  return e;
}

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  virtual const MessageMap* GetMessageMap() const { return StaticMap(); }
  static const MessageMap* StaticMap();

  // Runs this object's handler for a command (CN_COMMAND) or an update-UI question
  // (CN_UPDATE_COMMAND_UI with ui); true when one was found. Routing classes pass it on.
  virtual bool OnCmdMsg(UINT id, int code, CCmdUI* ui);

 protected:
  // The handler of a window message in this object's maps; false when none.
  bool DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

}  // namespace framework
