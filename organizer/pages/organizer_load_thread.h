#pragma once
// The load thread of a page's track list view and the record the page hands it. A page starts a
// load (its list, whether to refill an unchanged list) and may stop it; at most one load of a
// view runs: a start first stops the one before and waits for it to end.
//
// Threads: StartLoad, StopLoad and the destructor on the user-interface thread; the worker
// reads the catalogue and queues rows (TrackViewRows), never touching a control, and posts
// WM_ORGANIZER_LOAD_DONE to the page when it ends unstopped.
#include <atomic>
#include <memory>

#include "organizer/organizer_catalogue.h"
#include "organizer/track_columns.h"
#include "organizer/window/track_view_rows.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "platform/window_types.h"

class COrganizerSheet;

namespace organizer {

// How long a stop waits for the worker before the window goes on without it.
inline constexpr int64_t kLoadStopWaitMs = 500;

struct OrganizerLoadContext {
  // doneInitially: the done event's state before the first load.
  explicit OrganizerLoadContext(bool doneInitially) : done(true, doneInitially) {}
  ~OrganizerLoadContext();
  OrganizerLoadContext(const OrganizerLoadContext&) = delete;
  OrganizerLoadContext& operator=(const OrganizerLoadContext&) = delete;

  platform::HWND pageWindow = nullptr;
  platform::Event done;
  platform::Thread thread;
  int columnCount = kTrackColumnCount;
  const int* columnIds = kTrackColumnIds.data();
  std::atomic<int> running{0};
  int force = 0;
  // Counts the starts; WM_ORGANIZER_LOAD_DONE carries the count of its load in wParam, so that
  // the page knows a message of a load that another has replaced since.
  uint32_t generation = 0;
  COrganizerSheet* organizer = nullptr;
  TrackViewRows* rows = nullptr;
  TrackListPtr listToShow;  // null: the organizer's current list
};

// The worker: fills the view while running stays 1, posts WM_ORGANIZER_LOAD_DONE (wParam the
// load's generation) unless it was
// stopped, then clears running and sets done. Counts as busy for the organizer meanwhile.
void OrganizerLoadThreadProc(OrganizerLoadContext* context);
// Starts a load of list (null: the current list) below normal priority. False when the thread
// could not be made (the page stays idle).
bool StartLoad(OrganizerLoadContext& context, TrackListPtr list, bool force);
// Clears running and waits up to kLoadStopWaitMs for the worker; one that is still inside a
// track then ends on its own at the next one. Nothing when no load runs.
void StopLoad(OrganizerLoadContext& context);

}  // namespace organizer
