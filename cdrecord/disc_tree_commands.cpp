// The disc tree's commands: drops of tracks and track lists onto a disc, Remove, Record and
// Finalize. Every refusal is a message and leaves the queues as they were.
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "cdrecord/disc_time.h"
#include "cdrecord/disc_tree.h"
#include "cdrecord/record_checks.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_ui.h"
#include "engine/media_kinds.h"
#include "framework/message_box.h"
#include "media/local_file_reader.h"
#include "media/text_field.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_state.h"
#include "platform/file_system.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

namespace {

using framework::HTREEITEM;

// Track states a CD image can be made from.
bool IsRecordableState(int state) {
  return state == organizer::kStateTrackFile || state == organizer::kStateMp3File || state == organizer::kStateWavFile;
}

}  // namespace

bool CDiscTree::CheckDisc(CDiscNode& node) {
  m_recorder->SelectDevice(node.deviceIndex);
  int flags = 0;
  int count = 0;
  DiscTime free;
  bool ok = true;
  if (!m_recorder->GetDiscInfo(&flags, &count, m_discTrackTimes.data(), &free)) {
    RecorderMessage(IDS_CDR_NO_WRITABLE_DISC);
    ok = false;
  } else if (!m_recorder->IsDiscWritable()) {
    RecorderMessage(IDS_CDR_DISC_CLOSED);
    ok = false;
  }
  m_recorder->SelectDevice(m_selectedIndex);
  return ok;
}

void CDiscTree::DropTrack(HTREEITEM target, const organizer::PoolRecordPtr& record) {
  if (!target || !record || !SelectedNode()) return;
  CDiscNode* node = NodeOfItem(target);
  if (!node || !CheckDisc(*node)) return;
  if (QueuedPlusDiscTracks(*node) >= kMaxTracksPerDisc) {
    RecorderMessage(IDS_CDR_TOO_MANY_TRACKS);
  } else if (AddTrackToDisc(*node, target, record)) {
    RebuildQueuedLists();
    m_tree->SelectItem(node->treeItem);
    m_tree->Expand(node->treeItem, framework::TVE_EXPAND);
  }
  UpdateLabels();
}

void CDiscTree::DropTrackList(HTREEITEM target, const media::CSongList& list) {
  if (!target || !SelectedNode()) return;
  CDiscNode* node = NodeOfItem(target);
  if (!node || !CheckDisc(*node)) return;
  AddTrackListToDisc(*node, list, target);
  // What was added before a refusal stays queued.
  if (!m_insertedRecords.empty()) {
    RebuildQueuedLists();
    m_tree->SelectItem(node->treeItem);
    m_tree->Expand(node->treeItem, framework::TVE_EXPAND);
  }
  UpdateLabels();
}

bool CDiscTree::AddTrackListToDisc(CDiscNode& node, const media::CSongList& list, HTREEITEM after) {
  if (DiscSeconds(node.availableTime) == 0) {
    RefreshDisc(node);
    if (DiscSeconds(node.availableTime) == 0) {
      RecorderMessage(IDS_CDR_INSERT_BLANK);
      return false;
    }
  }
  int added = 0;
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry entry{};
    list.GetEntry(i, entry);
    const organizer::PoolRecordPtr record = m_catalogue ? m_catalogue->FindPoolTrack(std::string(media::FieldText(entry.path))) : nullptr;
    // Entries the pool does not know are left out.
    if (!record) continue;
    if (QueuedPlusDiscTracks(node) + added >= kMaxTracksPerDisc) {
      RecorderMessage(IDS_CDR_TOO_MANY_TRACKS);
      return false;
    }
    const HTREEITEM item = AddTrackToDisc(node, after, record);
    if (!item) continue;
    ++added;
    after = item;
  }
  return true;
}

HTREEITEM CDiscTree::AddTrackToDisc(CDiscNode& node, HTREEITEM after, const organizer::PoolRecordPtr& record) {
  const std::string& path = record->entry.path;
  // The reader is the one the extension names in any letter case, as the recorder's own
  // conversion chooses.
  const media::LocalFileKind kind = media::LocalFileKindOf(path);
  std::unique_ptr<engine::CFileSource> source = media::MakeLocalFileReader(kind);
  if (!source) {
    RecorderMessage(IDS_CDR_TRACK_UNOPENABLE);
    return nullptr;
  }
  int state = record->state.load();
  if (state == organizer::kStateNotProbed) {
    state = organizer::GetTrackState(path);
    record->state.store(state);
  }
  if (!IsRecordableState(state)) {
    RecorderMessage(IDS_CDR_NO_CD_QUALITY_IMAGE);
    return nullptr;
  }
  // Anything already under the disc (a recorded or queued track) comes before this one.
  const bool afterAnother = m_tree->GetChildItem(node.treeItem) != nullptr;
  if (!AddTime(node, record->entry.duration, afterAnother)) {
    RecorderMessage(IDS_CDR_DISC_SPACE_SHORT);
    return nullptr;
  }
  if (source->Open(path, 0) != 0) {
    source->Close();
    // The time stays counted until the disc is looked at again.
    RecorderMessage(kind == media::LocalFileKind::kTrack ? IDS_CDR_TRACK_UNOPENABLE : IDS_CDR_MP3_UNOPENABLE);
    return nullptr;
  }
  source->SelectBestSongFile(engine::kSongFileHigherRate);
  source->Close();
  const HTREEITEM item = InsertQueuedItem(node, after, *record);
  if (item) m_insertedRecords.push_back(record);
  return item;
}

void CDiscTree::RemoveSelected() {
  const HTREEITEM item = m_tree->GetSelectedItem();
  CDiscNode* node = NodeOfItem(item);
  if (!node) return;
  if (node->closed) {
    RecorderMessage(IDS_CDR_CLOSED_NO_NEW_TRACKS);
    return;
  }
  if (!m_tree->GetParentItem(item)) return;  // a device
  if (!ItemRecord(*m_tree, item)) {
    RecorderMessage(IDS_CDR_TRACK_ALREADY_BURNED);
    return;
  }
  m_tree->DeleteItem(item);
  RebuildQueuedLists();
  Recount(*node);
  UpdateLabels();
}

void CDiscTree::DropRemovedTrack(const organizer::PoolRecord* record) {
  if (!record) return;
  for (DriveQueue& kept : m_keptQueues)
    std::erase_if(kept.records, [record](const organizer::PoolRecordPtr& queued) { return queued.get() == record; });
  bool dropped = false;
  for (const auto& node : m_nodes) {
    for (HTREEITEM item = m_tree->GetChildItem(node->treeItem); item;) {
      const HTREEITEM next = m_tree->GetNextSiblingItem(item);
      if (ItemRecord(*m_tree, item) == record) {
        m_tree->DeleteItem(item);
        dropped = true;
      }
      item = next;
    }
  }
  if (!dropped) return;
  RebuildQueuedLists();
  for (auto& node : m_nodes) Recount(*node);
  UpdateLabels();
}

void CDiscTree::OnDropOnDisc(HTREEITEM newItem, QueuedDrop drop, HTREEITEM leftBehind) {
  CDiscNode* node = NodeOfItem(newItem);
  if (!node) return;
  RebuildQueuedLists();
  // A copy, or a move from another disc, must fit this disc as a drop would.
  const bool tooMany = QueuedPlusDiscTracks(*node) > kMaxTracksPerDisc;
  Recount(*node);
  const bool refused = drop != QueuedDrop::kMoveWithinDisc && (tooMany || (!node->closed && DiscSeconds(node->availableTime) < 0));
  if (refused) {
    RecorderMessage(tooMany ? IDS_CDR_TOO_MANY_TRACKS : IDS_CDR_DISC_SPACE_SHORT);
    m_tree->DeleteItem(newItem);
    if (leftBehind) m_tree->SelectItem(leftBehind);
  } else if (drop == QueuedDrop::kMoveToOtherDisc && leftBehind) {
    m_tree->DeleteItem(leftBehind);
  }
  RebuildQueuedLists();
  for (auto& each : m_nodes) Recount(*each);
  UpdateLabels();
}

std::optional<std::vector<organizer::PoolRecordPtr>> CDiscTree::TracksToRecord(const CDiscNode& node) {
  std::vector<organizer::PoolRecordPtr> present;
  for (const organizer::PoolRecordPtr& record : node.queuedRecords) {
    if (platform::FileExists(record->entry.path)) {
      present.push_back(record);
      continue;
    }
    RecorderMessage(IDS_CDR_SOURCE_UNOPENABLE, framework::MB_OK, record->entry.path);
    if (RecorderMessage(IDS_CDR_CONTINUE_OTHERS, framework::MB_YESNO) == framework::IDNO) return std::nullopt;
  }
  return present;
}

bool CDiscTree::Record() {
  CDiscNode* node = SelectedNode();
  if (!node) return true;
  if (node->queuedRecords.empty()) {
    RecorderMessage(IDS_CDR_NOTHING_QUEUED);
    return false;
  }
  // Tracks gone since they were queued are asked about before anything is written; they stay
  // queued either way.
  const std::optional<std::vector<organizer::PoolRecordPtr>> present = TracksToRecord(*node);
  if (!present) return false;
  RefreshDisc(*node);
  // RefreshDisc left the node's drive the recorder's current one.
  if (present->empty()) return false;
  media::CSongList list;
  FillSongList(list, *present);
  if (!CheckRecordOnDisc(*m_recorder, list)) return false;
  if (!m_recorder->SetTrackList(list)) return false;
  if (!RecordTrackListWithPlaybackStopped(*m_recorder)) return false;

  // The tracks' files may have changed (a track file gains its CD image): the organizer's
  // pages show their states again.
  bool changed = false;
  for (const organizer::PoolRecordPtr& record : *present) {
    const int state = organizer::GetTrackState(record->entry.path);
    if (record->state.exchange(state) != state) changed = true;
  }
  // The tracks written in full leave the queue; a track cut short, never reached or gone stays.
  const size_t recorded = static_cast<size_t>(std::clamp(m_recorder->TracksRecorded(), 0, static_cast<int>(present->size())));
  const auto written = present->begin() + static_cast<std::ptrdiff_t>(recorded);
  std::vector<organizer::PoolRecordPtr> left;
  std::copy_if(node->queuedRecords.begin(), node->queuedRecords.end(), std::back_inserter(left),
               [&](const organizer::PoolRecordPtr& record) { return std::find(present->begin(), written, record) == written; });
  SetQueue(*node, std::move(left));
  if (changed && m_catalogue) m_catalogue->NotifyCurrentListChanged();
  RefreshDisc(*node);
  return true;
}

bool CDiscTree::FinalizeDisc() {
  if (!QueryDisc()) {
    RecorderMessage(IDS_CDR_NO_WRITABLE_DISC);
    return false;
  }
  if (!m_recorder->IsDiscWritable()) {
    RecorderMessage(IDS_CDR_DISC_CLOSED);
    return false;
  }
  if (m_queriedTrackCount <= 0) {
    RecorderMessage(IDS_CDR_NOTHING_TO_CLOSE);
    return false;
  }
  CDiscNode* node = SelectedNode();
  if (!node || RecorderMessage(IDS_CDR_CONFIRM_CLOSE_DISC, framework::MB_YESNO) != framework::IDYES) return false;
  const bool closed = m_recorder->CloseDisc();
  // A disc that did not close keeps its queue for another attempt.
  if (closed) SetQueue(*node, {});
  RefreshDisc(*node);
  return closed;
}

}  // namespace cdrecord
