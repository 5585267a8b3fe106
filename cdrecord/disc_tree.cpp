// The disc tree's devices and their views: the recorder and the nodes, each disc shown from its
// drive with its queued tracks, the time account, the labels and the selection.
#include "cdrecord/disc_tree.h"

#include <cstdio>

#include "cdrecord/demo_cd_recorder.h"
#include "cdrecord/device_display_name.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/drive_override_broadcast.h"
#include "cdrecord/record_checks.h"
#include "foundation/cd_recorder_factory.h"
#include "framework/wnd.h"
#include "organizer/track_state.h"
#include "organizer/track_title.h"

namespace cdrecord {

namespace {

using framework::HTREEITEM;

// Builds a disc track's label from its 1-based number and the drive's minutes and seconds, for
// example number 3 at 4 min 12 s gives "Track 03 (04:12)"; %.2d pads to two digits but does not
// cut longer values.
std::string DiscTrackText(int number, const _trkTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %.2d (%.2d:%.2d)", "Track", number, static_cast<int>(time.minutes), static_cast<int>(time.seconds));
  return text;
}

}  // namespace

// The window, tree and catalogue are only held as pointers here; the tree stays in use for the
// object's whole life.
CDiscTree::CDiscTree(platform::HWND owner, framework::CTreeCtrl* tree, organizer::COrganizerCatalogue* catalogue)
    : m_owner(owner), m_tree(tree), m_catalogue(catalogue) {}

// Sends the close broadcast that pairs with the open one Init(demoMode) sends.
CDiscTree::~CDiscTree() { BroadcastDriveOverride(kDriveOverrideClose); }

// Ownership moves from the factory's base pointer only once the cast has succeeded; a recorder of
// another type is destroyed with made when null is returned.
std::unique_ptr<CCDRecorder> CDiscTree::MakeRecorder(platform::HWND owner, bool demoMode, bool quiet) {
  if (demoMode) return std::make_unique<CDemoCDRecorder>(owner);
  std::unique_ptr<foundation::CCdRecorderBase> made = foundation::CreateCdRecorder(owner, quiet);
  auto* recorder = dynamic_cast<CCDRecorder*>(made.get());
  if (!recorder) return nullptr;
  made.release();
  return std::unique_ptr<CCDRecorder>(recorder);
}

// The open broadcast goes out before the recorder is made, and the recorder is made here with
// messages allowed (quiet false).
bool CDiscTree::Init(bool demoMode) {
  BroadcastDriveOverride(kDriveOverrideOpen);
  return Init(demoMode, MakeRecorder(m_owner, demoMode, false));
}

// A null recorder returns false and leaves m_recorder as it was; with no device list, or an empty
// one, the call still returns true with no nodes.
bool CDiscTree::Init(bool demoMode, std::unique_ptr<CCDRecorder> recorder) {
  if (!recorder) return false;
  m_recorder = std::move(recorder);
  // A recorder that cannot load its device has said so; it lists no devices.
  if (!demoMode) m_recorder->Init();
  m_recorderCreated = 1;
  platform::CStringArray* names = nullptr;
  if (m_recorder->GetDeviceList(&names) && names) {
    // The tree takes ownership of the list the recorder handed out.
    m_deviceList.reset(names);
    for (int i = 0; i < names->GetSize(); ++i) {
      auto node = std::make_unique<CDiscNode>();
      // Node index, device index and the new item's data (i) are one number, which NodeOfItem
      // relies on.
      node->deviceIndex = i;
      node->deviceName = DisplayDeviceName(names->GetAt(i));
      // A kept queue joins a node only when both index and display name match; its records are
      // moved out, and every kept queue is discarded after the loop.
      for (DriveQueue& kept : m_keptQueues)
        if (kept.deviceIndex == i && kept.deviceName == node->deviceName) SetQueue(*node, std::move(kept.records));
      node->treeItem = m_tree->InsertItem(framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE | framework::TVIF_PARAM,
                                          "", organizer::kStateRecorder, organizer::kStateRecorder, 0, 0, i, framework::TVI_ROOT, framework::TVI_LAST);
      m_nodes.push_back(std::move(node));
      // m_selectedIndex is still -1 here, so RefreshDisc changes no labels and leaves nothing
      // selected; the selection is set after the loop.
      RefreshDisc(*m_nodes.back());
    }
    if (!m_nodes.empty()) {
      SetCurrentDevice(0);
      UpdateLabels();
    }
  }
  m_keptQueues.clear();
  return true;
}

// Kept queues come first, then each node with a non-empty queue; empty queues are left out.
std::vector<DriveQueue> CDiscTree::Queues() const {
  std::vector<DriveQueue> queues = m_keptQueues;
  for (const auto& node : m_nodes)
    if (!node->queuedRecords.empty()) queues.push_back(DriveQueue{node->deviceIndex, node->deviceName, node->queuedRecords});
  return queues;
}

HTREEITEM CDiscTree::SelectedDiscItem() const {
  const CDiscNode* node = SelectedNode();
  return node ? node->treeItem : nullptr;
}

CDiscNode* CDiscTree::SelectedNode() const {
  if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_nodes.size())) return nullptr;
  return m_nodes[static_cast<size_t>(m_selectedIndex)].get();
}

bool CDiscTree::IsSelected(const CDiscNode& node) const { return SelectedNode() == &node; }

// Maps a queued or disc-track item to its parent device item, whose data is the node index; the
// last check rejects an in-range index stored on a different item.
CDiscNode* CDiscTree::NodeOfItem(HTREEITEM item) const {
  if (!item) return nullptr;
  const HTREEITEM parent = m_tree->GetParentItem(item);
  const HTREEITEM device = parent ? parent : item;
  const framework::LPARAM index = m_tree->GetItemData(device);
  if (index < 0 || index >= static_cast<framework::LPARAM>(m_nodes.size())) return nullptr;
  CDiscNode* node = m_nodes[static_cast<size_t>(index)].get();
  return node->treeItem == device ? node : nullptr;
}

// Disc-track items are inserted with data 0 and device items have no parent, so both give null.
organizer::PoolRecord* CDiscTree::ItemRecord(const framework::CTreeCtrl& tree, HTREEITEM item) {
  if (!item || !tree.GetParentItem(item)) return nullptr;
  return reinterpret_cast<organizer::PoolRecord*>(tree.GetItemData(item));
}

void CDiscTree::RefreshDiscs(bool all) {
  if (all) {
    for (auto& node : m_nodes) RefreshDisc(*node);
  } else if (CDiscNode* node = SelectedNode()) {
    RefreshDisc(*node);
  }
}

// Deletes every child and rebuilds them from the drive and the queue; selecting the node's drive
// changes the recorder's current device, so the selected one is selected again at the end.
void CDiscTree::RefreshDisc(CDiscNode& node) {
  m_recorder->SelectDevice(node.deviceIndex);
  m_discFlags = 0;
  node.discTrackCount = 0;
  node.totalTime = node.burnTime = node.availableTime = node.discTime = node.freeTime = DiscTime{};
  while (HTREEITEM child = m_tree->GetChildItem(node.treeItem)) m_tree->DeleteItem(child);
  // Cleared so that a shorter answer does not leave entries from the drive read before.
  m_discTrackTimes.fill(_trkTime{});
  int count = 0;
  DiscTime free;
  // On failure the account stays zero and no queued items are shown, though queuedRecords is kept
  // for the next refresh.
  if (!m_recorder->GetDiscInfo(&m_discFlags, &count, m_discTrackTimes.data(), &free)) {
    m_tree->SetItemText(node.treeItem, node.deviceName + kNoDiscSuffix);
    if (IsSelected(node)) UpdateLabels();
    SetCurrentDevice(m_selectedIndex);
    return;
  }
  // A drive's count beyond the table is not believed past the table.
  node.discTrackCount = std::clamp(count, 0, kMaxDiscTracks);
  node.freeTime = free;
  m_tree->SetItemText(node.treeItem, node.deviceName);
  for (int i = 0; i < node.discTrackCount; ++i) {
    const _trkTime& time = m_discTrackTimes[static_cast<size_t>(i)];
    m_lastInserted = m_tree->InsertItem(framework::TVIF_TEXT | framework::TVIF_PARAM, DiscTrackText(i + 1, time), 0, 0, 0, 0, 0,
                                        node.treeItem, framework::TVI_LAST);
  }
  node.discTime = RecordedDiscTime(m_discTrackTimes.data(), node.discTrackCount);
  node.closed = (m_discFlags & kDiscClosed) ? 1 : 0;
  ShowQueuedTracks(node);
  if (IsSelected(node)) UpdateLabels();
  SetCurrentDevice(m_selectedIndex);
}

// The item sits after `after` only when that is a queued item under this node; a drop on the
// device or on a disc track appends. The item holds only the record's address, and
// RebuildQueuedLists maps it back to a shared pointer.
HTREEITEM CDiscTree::InsertQueuedItem(CDiscNode& node, HTREEITEM after, const organizer::PoolRecord& record) {
  const std::string text = organizer::MakeTrackTitleFromRecord(record) + " (" + QueuedTrackTimeText(record.entry.duration) + ")";
  const int image = record.state.load();
  const HTREEITEM place = after && ItemRecord(*m_tree, after) && m_tree->GetParentItem(after) == node.treeItem ? after : framework::TVI_LAST;
  m_lastInserted = m_tree->InsertItem(framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE | framework::TVIF_PARAM, text,
                                      image, image, 0, 0, reinterpret_cast<framework::LPARAM>(&record), node.treeItem, place);
  return m_lastInserted;
}

// Items follow queue order, then the account is counted from scratch.
void CDiscTree::ShowQueuedTracks(CDiscNode& node) {
  for (const organizer::PoolRecordPtr& record : node.queuedRecords) InsertQueuedItem(node, nullptr, *record);
  Recount(node);
  if (IsSelected(node)) SetLabelText(kTrackCountLabel, std::to_string(QueuedPlusDiscTracks(node)));
}

// Totals count each track's shown cost (its whole seconds plus the gap), while the available time
// loses what Record will need. For example 125,500 ms after another track shows as 125 s plus
// kTrackGapSeconds. Only the first queued track on an empty disc has no gap.
void CDiscTree::Recount(CDiscNode& node) {
  node.totalTime = node.discTime;
  node.availableTime = node.freeTime;
  node.burnTime = DiscTime{};
  // A closed disc takes nothing more. The disc in the drive may have less room than the one
  // the tracks were queued for: the account then shows the overdraft, and Record refuses it.
  if (node.closed) return;
  bool afterAnother = node.discTrackCount > 0;
  for (const organizer::PoolRecordPtr& record : node.queuedRecords) {
    const DiscTime time = QueuedTrackCost(record->entry.duration, afterAnother);
    node.availableTime = SubtractDiscTime(node.availableTime, DiscTimeFromSeconds(QueuedTrackSeconds(record->entry.duration, afterAnother)));
    afterAnother = true;
    node.totalTime = AddDiscTime(node.totalTime, time);
    node.burnTime = AddDiscTime(node.burnTime, time);
  }
}

// Works out the new balance before changing anything. With 30 s left, a track needing 30 s leaves
// 0:00 and fits, while one needing 31 s would leave -0:01 and is refused.
bool CDiscTree::AddTime(CDiscNode& node, int durationMs, bool afterAnother) {
  const DiscTime available = SubtractDiscTime(node.availableTime, DiscTimeFromSeconds(QueuedTrackSeconds(durationMs, afterAnother)));
  // A track that fills the disc to the second fits.
  if (DiscSeconds(available) < 0) return false;
  const DiscTime shown = QueuedTrackCost(durationMs, afterAnother);
  node.availableTime = available;
  node.totalTime = AddDiscTime(node.totalTime, shown);
  node.burnTime = AddDiscTime(node.burnTime, shown);
  // Only the available label changes here; callers run UpdateLabels for the other labels.
  if (IsSelected(node)) SetLabelText(kAvailableTimeLabel, DiscTimeText(node.availableTime));
  return true;
}

int CDiscTree::QueuedPlusDiscTracks(const CDiscNode& node) const {
  return static_cast<int>(node.queuedRecords.size()) + node.discTrackCount;
}

// A label that was never set is skipped.
void CDiscTree::SetLabelText(Label label, const std::string& text) {
  if (framework::CWnd* window = m_labels[label]) window->SetWindowText(text);
}

// Without a selection the labels keep their last text.
void CDiscTree::UpdateLabels() {
  const CDiscNode* node = SelectedNode();
  if (!node) return;
  SetLabelText(kTrackCountLabel, std::to_string(QueuedPlusDiscTracks(*node)));
  SetLabelText(kAvailableTimeLabel, DiscTimeText(node->availableTime));
  SetLabelText(kTotalTimeLabel, DiscTimeText(node->totalTime));
  SetLabelText(kBurnTimeLabel, DiscTimeText(node->burnTime));
}

// Clicking the device that is already current changes nothing; an unknown current device (-1)
// always switches.
void CDiscTree::OnSelectDevice(HTREEITEM item) {
  const CDiscNode* node = NodeOfItem(item);
  if (!node || node->deviceIndex == FindDeviceIndex()) return;
  SetCurrentDevice(node->deviceIndex);
  UpdateLabels();
}

// An index out of range clears the selection without telling the recorder.
void CDiscTree::SetCurrentDevice(int index) {
  if (index < 0 || index >= static_cast<int>(m_nodes.size())) {
    m_selectedIndex = -1;
    return;
  }
  m_selectedIndex = index;
  m_recorder->SelectDevice(index);
}

int CDiscTree::FindDeviceIndex() const {
  if (!m_recorder || !m_deviceList) return -1;
  const int current = m_recorder->CurrentDeviceIndex();
  if (current >= 0) return current < m_deviceList->GetSize() ? current : -1;
  // Drives of one model share a name, which then says nothing of which one is current.
  std::string name;
  m_recorder->GetDeviceName(name);
  return m_deviceList->UniqueIndexOf(name);
}

// Reads the selected drive into the shared flag and time buffers and m_queriedTrackCount; it
// changes neither the node's account nor the tree, and the free time it gets is not used.
bool CDiscTree::QueryDisc() {
  const CDiscNode* node = SelectedNode();
  if (!node || !m_recorder) return false;
  m_recorder->SelectDevice(node->deviceIndex);
  m_queriedTrackCount = 0;
  DiscTime free;
  return m_recorder->GetDiscInfo(&m_discFlags, &m_queriedTrackCount, m_discTrackTimes.data(), &free);
}

// The recorder is asked about writability only after a successful query has selected the drive.
bool CDiscTree::IsDiscWritable() { return QueryDisc() && m_recorder->IsDiscWritable(); }

// Removes every index in one call, then appends each entry, so the list follows the records'
// order.
void CDiscTree::FillSongList(media::CSongList& list, const std::vector<organizer::PoolRecordPtr>& records) {
  list.RemoveEntries([&] {
    std::vector<int> all(static_cast<size_t>(list.GetCount()));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return all;
  }());
  for (const organizer::PoolRecordPtr& record : records) {
    const media::songlist_entry entry = record->entry.ToRecord();
    list.InsertEntry(list.GetCount(), &entry);
  }
}

// Replaces the records and the song list together so the two stay in step; the tree and the
// account are left unchanged.
void CDiscTree::SetQueue(CDiscNode& node, std::vector<organizer::PoolRecordPtr> records) {
  node.queuedRecords = std::move(records);
  FillSongList(node.queued, node.queuedRecords);
}

// Known pointers are the tracks just inserted plus all current queues. Each node's queue becomes
// its child items in tree order whose address matches one of them, and an item queued twice
// appears twice.
void CDiscTree::RebuildQueuedLists() {
  // Items carry bare record pointers; the nodes' queues hold the records themselves.
  std::vector<organizer::PoolRecordPtr> known = std::move(m_insertedRecords);
  // Leaves the moved-from vector empty for the next insertions.
  m_insertedRecords.clear();
  for (const auto& node : m_nodes) known.insert(known.end(), node->queuedRecords.begin(), node->queuedRecords.end());
  for (auto& node : m_nodes) {
    std::vector<organizer::PoolRecordPtr> records;
    for (HTREEITEM item = m_tree->GetChildItem(node->treeItem); item; item = m_tree->GetNextSiblingItem(item)) {
      const organizer::PoolRecord* record = ItemRecord(*m_tree, item);
      if (!record) continue;
      for (const organizer::PoolRecordPtr& candidate : known)
        if (candidate.get() == record) {
          records.push_back(candidate);
          break;
        }
    }
    SetQueue(*node, std::move(records));
  }
}

}  // namespace cdrecord
