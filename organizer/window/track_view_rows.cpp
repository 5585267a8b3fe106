/*
 * Moves rows from a filling worker to the list control in batches. Push and Flush queue rows under
 * the lock and post one message while none is outstanding. On the user-interface thread,
 * TakeQueued takes up to 400 rows, empties the view first after a Restart, and inserts them
 * outside the lock. m_posted stays true while rows remain, so workers do not post again until a
 * batch leaves the queue empty.
 */
#include "organizer/window/track_view_rows.h"

#include <algorithm>

#include "framework/list_tree_messages.h"
#include "organizer/track_state.h"
#include "organizer/window/track_list_ctrl.h"
#include "platform/window_messages.h"

namespace organizer {
namespace {

// Rows the user-interface thread inserts per message: enough that a long fill is not slowed by
// its messages, few enough that the window never stops answering for long.
constexpr size_t kRowsPerMessage = 400;

}  // namespace

TrackRow MakeTrackRow(const PoolRecordPtr& record, const int* columnIds, int count) {
  TrackRow row;
  row.record = record;
  if (!record) return row;
  row.state = CurrentTrackState(*record);
  // A negative count becomes 0 and one above kTrackColumnCount is capped; null columnIds leaves
  // every text empty.
  const int columns = std::clamp(count, 0, kTrackColumnCount);
  for (int column = 0; column < columns && columnIds; ++column)
    row.texts[static_cast<size_t>(column)] = FormatTrackColumnText(*record, columnIds[column]);
  return row;
}

void TrackViewRows::SetTarget(CTrackListCtrl* view, platform::HWND window, platform::UINT message) {
  m_view = view;
  // The message is stored before the window, so a worker that reads the new window also reads its
  // message.
  m_message.store(message);
  m_window.store(window);
}

void TrackViewRows::Restart() {
  platform::ScopedLock lock(m_lock);
  m_queued.clear();
  m_restart = true;
}

void TrackViewRows::Push(TrackRow row) {
  bool post = false;
  {
    platform::ScopedLock lock(m_lock);
    m_queued.push_back(std::move(row));
    post = !m_posted;
    m_posted = true;
  }
  // The first rows are told at once; later ones join the batch the window has not taken yet.
  if (const platform::HWND window = m_window.load(); post && window) platform::PostMessage(window, m_message.load(), 0, 0);
}

void TrackViewRows::Flush() {
  {
    platform::ScopedLock lock(m_lock);
    if (m_posted || (m_queued.empty() && !m_restart)) return;
    m_posted = true;
  }
  if (const platform::HWND window = m_window.load()) platform::PostMessage(window, m_message.load(), 0, 0);
}

bool TrackViewRows::TakeQueued() {
  std::vector<TrackRow> rows;
  bool restart = false;
  bool more = false;
  {
    platform::ScopedLock lock(m_lock);
    restart = std::exchange(m_restart, false);
    // With 1000 rows queued, three calls take 400, 400 and 200 and return true, true and false;
    // only the last clears m_posted.
    const size_t take = std::min(m_queued.size(), kRowsPerMessage);
    rows.assign(std::make_move_iterator(m_queued.begin()), std::make_move_iterator(m_queued.begin() + static_cast<std::ptrdiff_t>(take)));
    m_queued.erase(m_queued.begin(), m_queued.begin() + static_cast<std::ptrdiff_t>(take));
    more = !m_queued.empty();
    m_posted = more;
  }
  // The control is touched outside the lock, so a worker pushing meanwhile is not held up by the
  // inserts.
  if (restart) Clear();
  for (const TrackRow& row : rows) Insert(row);
  return more;
}

bool TrackViewRows::HasQueued() {
  platform::ScopedLock lock(m_lock);
  return m_restart || !m_queued.empty();
}

int TrackViewRows::Insert(const TrackRow& row) {
  if (!m_view || !row.record) return -1;
  framework::LVITEM item;
  item.mask = framework::LVIF_TEXT | framework::LVIF_IMAGE | framework::LVIF_PARAM | framework::LVIF_STATE;
  item.iItem = m_view->GetItemCount();
  char empty[1] = "";
  item.pszText = empty;
  item.iImage = row.state;
  item.lParam = reinterpret_cast<framework::LPARAM>(row.record.get());
  const int index = m_view->InsertItem(item);
  if (index < 0) return -1;
  // The shared record is held for as long as the row's item data points at it.
  m_shown.push_back(row.record);
  for (size_t column = 1; column < row.texts.size(); ++column) {
    if (!row.texts[column].empty()) m_view->SetItemText(index, static_cast<int>(column), row.texts[column]);
  }
  return index;
}

void TrackViewRows::Forget(const PoolRecord* record) {
  if (!record) return;
  {
    platform::ScopedLock lock(m_lock);
    std::erase_if(m_queued, [record](const TrackRow& row) { return row.record.get() == record; });
  }
  if (m_view)
    for (int found = m_view->RowShowing(record); found >= 0; found = m_view->RowShowing(record)) m_view->DeleteItem(found);
  std::erase_if(m_shown, [record](const PoolRecordPtr& shown) { return shown.get() == record; });
}

void TrackViewRows::Clear() {
  if (m_view) m_view->DeleteAllItems();
  m_shown.clear();
}

}  // namespace organizer
