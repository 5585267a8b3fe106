/*
 * Walks a class's message maps from the most derived one through Base() to find handlers for
 * commands, update-UI questions and window messages. Within a map the entries are tried in order
 * and the first match wins, so a derived map shadows its base for the same id or message.
 */
#include "framework/cmd_target.h"

#include "framework/cmd_ui.h"

namespace framework {

const MessageMap* CCmdTarget::StaticMap() {
  // The root map has no base and no entries, so every walk ends here.
  static const MessageMap map(nullptr, {});
  return &map;
}

bool CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* ui) {
  for (const MessageMap* map = GetMessageMap(); map; map = map->Base()) {
    for (const MessageMapEntry& entry : map->Entries()) {
      if (id < entry.firstId || id > entry.lastId) continue;
      // An entry whose range holds the id but whose kind does not fit the code is skipped, and the
      // search goes on to later entries and base maps.
      if (code == CN_COMMAND && entry.kind == MessageMapEntry::Kind::Command) {
        entry.onCommand(this, id);
        return true;
      }
      if (code == CN_UPDATE_COMMAND_UI && ui && entry.kind == MessageMapEntry::Kind::UpdateCommandUI) {
        // Set before the handler runs, so the caller sees the question as answered whatever the
        // handler does.
        ui->m_handled = true;
        entry.onUpdate(this, ui);
        return true;
      }
    }
  }
  // A command with a handler and no update handler is enabled.
  if (code == CN_UPDATE_COMMAND_UI && ui) {
    // Runs only after the first walk found no update handler in any map, so an update handler in a
    // base map still beats a command handler in a derived one.
    for (const MessageMap* map = GetMessageMap(); map; map = map->Base())
      for (const MessageMapEntry& entry : map->Entries())
        if (entry.kind == MessageMapEntry::Kind::Command && id >= entry.firstId && id <= entry.lastId) {
          ui->Enable(true);
          ui->m_handled = true;
          return true;
        }
  }
  return false;
}

bool CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  for (const MessageMap* map = GetMessageMap(); map; map = map->Base()) {
    for (const MessageMapEntry& entry : map->Entries()) {
      bool matches = (entry.kind == MessageMapEntry::Kind::Message && entry.message == message) ||
                     (entry.kind == MessageMapEntry::Kind::RegisteredMessage && entry.registered && *entry.registered != 0 &&
                      *entry.registered == message);
      // A matching entry whose filter refuses the parameters is passed over, so a later entry for
      // the same message, for another control or code, can take it.
      if (matches && entry.accepts && !entry.accepts(wParam, lParam)) continue;
      if (matches) {
        result = entry.onMessage(this, wParam, lParam);
        return true;
      }
    }
  }
  return false;
}

}  // namespace framework
