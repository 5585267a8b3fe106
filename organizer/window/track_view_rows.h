#pragma once
// The rows of a track list view and how a fill on a worker thread hands them over: the worker
// makes each row (texts, probed state) and queues it; the view's window is told by a posted
// message that rows wait, and the user-interface thread inserts them. Workers never touch the
// control. The view's rows point at their pool records (item data); this object keeps those
// records alive while they are shown.
//
// Threads: Restart, Push and Flush on any thread (one fill at a time); everything else on the
// user-interface thread.
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "organizer/pool_record.h"
#include "organizer/track_columns.h"
#include "platform/critical_section.h"
#include "platform/window_types.h"

namespace organizer {

class CTrackListCtrl;

struct TrackRow {
  PoolRecordPtr record;
  int state = -1;
  std::array<std::string, kTrackColumnCount> texts;  // by column index
};

// The row a record gets in a view whose columns are columnIds (count of them, at most
// kTrackColumnCount); the record's state is probed first when it is not yet known.
TrackRow MakeTrackRow(const PoolRecordPtr& record, const int* columnIds, int count);

class TrackViewRows {
 public:
  // view: the control rows go to; window and message: where the worker says that rows wait.
  TrackViewRows() = default;
  TrackViewRows(const TrackViewRows&) = delete;
  TrackViewRows& operator=(const TrackViewRows&) = delete;
  void SetTarget(CTrackListCtrl* view, platform::HWND window, platform::UINT message);
  CTrackListCtrl* View() const { return m_view; }

  // ---- Any thread ----
  // A fill begins: rows queued earlier are dropped and the view is emptied before the next ones.
  void Restart();
  void Push(TrackRow row);
  // Tells the window that rows wait, unless it was told already and has not taken them yet.
  void Flush();

  // ---- User-interface thread ----
  // Applies a batch of what the worker queued (emptying the view first after a Restart); true
  // when more rows wait. The window is not told of those: the caller takes them after giving
  // the window's other events their turn (a timer), and the worker tells again only once
  // everything was taken.
  bool TakeQueued();
  // Rows wait that TakeQueued has not applied yet (or the view is still to be emptied).
  bool HasQueued();
  // Appends one row now; its index, or -1 when the control refused it.
  int Insert(const TrackRow& row);
  // Empties the view and lets go of its records.
  void Clear();
  // A record gone from the pool: its rows leave the view, and rows of it still queued are
  // dropped; record is compared, never read.
  void Forget(const PoolRecord* record);

 private:
  CTrackListCtrl* m_view = nullptr;  // user-interface thread
  // Read by the fill's thread; set again when the page's window is made again, while a fill
  // that a stop left running may still push.
  std::atomic<platform::HWND> m_window{nullptr};
  std::atomic<platform::UINT> m_message{0};
  std::vector<PoolRecordPtr> m_shown;  // user-interface thread

  platform::CriticalSection m_lock;
  bool m_restart GUARDED_BY(m_lock) = false;
  bool m_posted GUARDED_BY(m_lock) = false;
  std::vector<TrackRow> m_queued GUARDED_BY(m_lock);
};

}  // namespace organizer
