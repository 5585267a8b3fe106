/*
 * Sorts the files dropped from the shell by extension. Each one is handed to the control's parent
 * as a message carrying its path, or is refused in a message box. The drop is finished whether or
 * not there is a parent.
 */
#include "organizer/window/track_drop.h"

#include <string>
#include <vector>

#include "framework/message_box.h"
#include "organizer/window/track_ctrl_messages.h"
#include "platform/ascii_case.h"

namespace organizer {

namespace {

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (platform::EqualsIgnoringAsciiCase(extension, name)) return true;
  return false;
}

}  // namespace

void DispatchDroppedFiles(framework::CWnd& control, framework::HDROP drop, bool takesLists) {
  framework::CWnd* parent = control.GetParent();
  if (parent) {
    // An index of 0xFFFFFFFF asks for the number of files in the drop.
    const framework::UINT count = framework::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (framework::UINT i = 0; i < count; ++i) {
      // The first call returns the length without the terminator, so one more is added for it.
      std::vector<char> name(framework::DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
      framework::DragQueryFile(drop, i, name.data(), static_cast<framework::UINT>(name.size()));
      const std::string path(name.data());
      // The extension is taken from the last dot, so "a.b.mp3" gives ".mp3".
      const size_t dot = path.rfind('.');
      if (dot == std::string::npos) continue;
      const std::string extension = path.substr(dot);
      // The pointer stays valid only during SendMessage, since path lives only for this pass.
      const auto lParam = reinterpret_cast<platform::LPARAM>(path.c_str());
      if (IsOneOf(extension, {".QV1", ".VQT", ".MP3", ".WAV"})) parent->SendMessage(WM_ORGANIZER_DROP_TRACK, 0, lParam);
      else if (takesLists && IsOneOf(extension, {".QSL", ".M3U"})) parent->SendMessage(WM_ORGANIZER_DROP_LIST, 0, lParam);
      else framework::AfxMessageBox(path + kNotCompatibleSuffix, framework::MB_OK);
    }
  }
  framework::DragFinish(drop);
}

}  // namespace organizer
