/*
 * Runs one background fill of a page's track list view at a time. StartLoad stops and joins the
 * previous worker, resets done, raises running, counts a new generation and starts
 * OrganizerLoadThreadProc. The worker fills rows through the organizer while running stays 1, then
 * clears running and sets done. StopLoad only lowers running and waits briefly.
 */
#include "organizer/pages/organizer_load_thread.h"

#include "organizer/pages/page_messages.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/window_messages.h"

namespace organizer {

OrganizerLoadContext::~OrganizerLoadContext() {
  // The worker reads this record and the organizer: it has ended before either goes.
  running.store(0);
  thread.Join(platform::kInfinite);
}

void OrganizerLoadThreadProc(OrganizerLoadContext* context) {
  if (!context) return;
  COrganizerSheet* organizer = context->organizer;
  if (organizer) organizer->BeginBusy();
  if (context->running.load() == 1 && organizer && context->rows)
    organizer->FillTrackListView(*context->rows, context->columnIds, context->columnCount, context->listToShow,
                                 context->running, context->force != 0);
  // Checked again after the fill, so a stop during it posts no done message for the abandoned
  // load.
  if (context->running.load() == 1 && context->pageWindow)
    platform::PostMessage(context->pageWindow, WM_ORGANIZER_LOAD_DONE, context->generation, 0);
  context->running.store(0);
  context->done.Set();
  if (organizer) organizer->EndBusy();
}

bool StartLoad(OrganizerLoadContext& context, TrackListPtr list, bool force) {
  // One fill of a view at a time: the one before ends first.
  StopLoad(context);
  // StopLoad joins only a worker that signalled within its wait; this join also waits for a slower
  // one before the thread object is reused.
  context.thread.Join(platform::kInfinite);
  context.done.Reset();
  context.running.store(1);
  context.listToShow = std::move(list);
  context.force = force ? 1 : 0;
  ++context.generation;
  // If the thread cannot start, running is cleared and done set, so no later stop waits on a
  // worker that never ran.
  if (!context.thread.Start([&context] { OrganizerLoadThreadProc(&context); })) {
    context.running.store(0);
    context.done.Set();
    return false;
  }
  context.thread.SetPriority(platform::ThreadPriority::BelowNormal);
  return true;
}

void StopLoad(OrganizerLoadContext& context) {
  if (context.running.load() != 1) return;
  context.running.store(0);
  if (context.done.Wait(kLoadStopWaitMs) == platform::WaitResult::Signaled) context.thread.Join(platform::kInfinite);
}

}  // namespace organizer
