/*
 * Routes the organizer's add-track message in AddTrackWindow to OnAddTrack, which keeps each
 * reported path in added for the tests to read.
 */
#include "tests/downloads/download_doubles.h"

#include "app/player_messages.h"

namespace downloadtest {

const framework::MessageMap* AddTrackWindow::GetMessageMap() const {
  // Built once, on the first call, and chained to CWnd's own map.
  static const framework::MessageMap map(framework::CWnd::StaticMap(), {
      framework::MapMessage<AddTrackWindow>(app::WM_ORGANIZER_ADD_TRACK, &AddTrackWindow::OnAddTrack),
  });
  return &map;
}

platform::LRESULT AddTrackWindow::OnAddTrack(platform::WPARAM wParam, platform::LPARAM path) {
  // Keeps a path only when wParam is 1 and the path is non-null. The path is read as a
  // NUL-terminated string and copied.
  if (wParam == 1 && path) added.emplace_back(reinterpret_cast<const char*>(path));
  return 0;
}

}  // namespace downloadtest
