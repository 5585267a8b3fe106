#pragma once
// CDiscTree: the model behind the Record Tracks page's device tree. It owns the page's
// recorder, keeps one CDiscNode per recorder device and shows each device as a top-level item
// with the tracks already on its disc and the tracks queued for it, keeps each disc's time
// account (total, to burn, available) and the four value labels of the selected disc, checks
// tracks and track lists dropped onto a disc, and runs Record, Finalize, Scan and Remove for
// the selected device.
//
// A drop queues only what can be written: a disc holds at most 99 tracks (those on it and
// those queued) and a queued track must leave time on the disc. A track whose file is gone by
// the time Record starts is named in a message, and the user is asked whether to record the
// others, before anything is written; it stays queued.
//
// Threads: MakeRecorder may run on any thread (the page's device-list thread makes the recorder
// there, where loading the device library and finding the drives takes its time); everything
// else, Init included, runs on the user-interface thread. The page keeps its commands disabled
// until Init has returned. The recorders pass the device library's gate (device_library_gate.h):
// one made while another recorder is in the library waits for it, or gets no device.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdrecord/cd_recorder.h"
#include "framework/tree_ctrl.h"
#include "organizer/pool_record.h"

namespace framework {
class CWnd;
}
namespace organizer {
class COrganizerCatalogue;
}

namespace cdrecord {

struct CDiscNode {
  framework::HTREEITEM treeItem = nullptr;  // item data: the node's index
  // Tracks to record on this disc, in tree order; the song list is what the recorder gets.
  std::vector<organizer::PoolRecordPtr> queuedRecords;
  media::CSongList queued;
  DiscTime totalTime;      // disc tracks plus queued tracks
  DiscTime burnTime;       // queued tracks
  DiscTime availableTime;  // free disc time less the queued tracks; may be negative
  // What the drive said at the last look: the time its tracks take and the time left.
  DiscTime discTime;
  DiscTime freeTime;
  int discTrackCount = 0;
  int closed = 0;
  int deviceIndex = 0;
  std::string deviceName;
};

// The tracks queued for one drive, kept while the page's window is made again.
struct DriveQueue {
  int deviceIndex = 0;
  std::string deviceName;
  std::vector<organizer::PoolRecordPtr> records;
};

class CDiscTree {
 public:
  // The four value labels, in this order.
  enum Label { kTrackCountLabel, kTotalTimeLabel, kBurnTimeLabel, kAvailableTimeLabel, kLabelCount };
  // Text of a device whose drive gave no disc information.
  static constexpr const char* kNoDiscSuffix = " (No Valid Disc)";

  // owner: the Music Organizer window, which owns the recorder's dialogs; catalogue: the
  // organizer's model, told when recording changed the state of the tracks it shows.
  CDiscTree(platform::HWND owner, framework::CTreeCtrl* tree, organizer::COrganizerCatalogue* catalogue);
  ~CDiscTree();
  CDiscTree(const CDiscTree&) = delete;
  CDiscTree& operator=(const CDiscTree&) = delete;

  void SetLabel(Label label, framework::CWnd* window) { m_labels[label] = window; }

  // Tells other programs the drives are taken (drive_override_broadcast.h), creates the recorder
  // (the demo recorder in demo mode, else the factory's) and one node per device, each shown
  // from its drive; the first becomes the selected one. False without a recorder. The
  // destructor tells them the drives are free again.
  bool Init(bool demoMode);
  // The same with a recorder made beforehand (MakeRecorder); null: none could be made.
  bool Init(bool demoMode, std::unique_ptr<CCDRecorder> recorder);
  // The demo recorder in demo mode, else one made by the factory for owner (quiet: without a
  // message when none can be made); null when none. Touches no window: any thread.
  static std::unique_ptr<CCDRecorder> MakeRecorder(platform::HWND owner, bool demoMode, bool quiet);
  // Every drive's queue, and those handed in by KeepQueues that no Init has taken yet.
  std::vector<DriveQueue> Queues() const;
  // Queues from the model of a window before: Init gives each back to the drive listed at the
  // same index under the same name, shown after the drive was read; the others are dropped.
  void KeepQueues(std::vector<DriveQueue> queues) { m_keptQueues = std::move(queues); }
  bool HasRecorder() const { return m_recorderCreated != 0; }
  framework::HTREEITEM SelectedDiscItem() const;
  int GetSelectedIndex() const { return m_selectedIndex; }
  const std::vector<std::unique_ptr<CDiscNode>>& Nodes() const { return m_nodes; }
  CCDRecorder* Recorder() const { return m_recorder.get(); }

  // The commands. Record and FinalizeDisc: true when the disc was written (or, for Record,
  // when no device is selected).
  bool Record();
  bool FinalizeDisc();
  void RemoveSelected();
  // A track gone from the pool leaves every queue, the queues kept for a window made again
  // included, and the discs' accounts are counted again; record is compared, never read.
  void DropRemovedTrack(const organizer::PoolRecord* record);
  // Scan: every node, or the selected one.
  void RefreshDiscs(bool all);
  void RefreshDisc(CDiscNode& node);

  // A track, or the tracks of a list, dropped onto a disc's item or one of its queued tracks.
  void DropTrack(framework::HTREEITEM target, const organizer::PoolRecordPtr& record);
  void DropTrackList(framework::HTREEITEM target, const media::CSongList& list);
  // A queued track was moved or copied inside the device tree to newItem. A copy must fit its
  // disc, or is taken back. A move to another disc comes as a copy with leftBehind, the item it
  // came from, which goes only once the disc took the copy: a refused move keeps the track
  // queued where it was. A move within one disc adds nothing and is not checked.
  enum class QueuedDrop { kCopy, kMoveToOtherDisc, kMoveWithinDisc };
  void OnDropOnDisc(framework::HTREEITEM newItem, QueuedDrop drop = QueuedDrop::kCopy, framework::HTREEITEM leftBehind = nullptr);
  void OnSelectDevice(framework::HTREEITEM item);
  void SetCurrentDevice(int index);
  // Index of the recorder's current device in the device list: as the recorder tells it, else
  // by its name when that is on one row only; -1 when unknown.
  int FindDeviceIndex() const;
  bool QueryDisc();
  // Tracks on the disc the last QueryDisc found.
  int QueriedTrackCount() const { return m_queriedTrackCount; }
  bool IsDiscWritable();
  void UpdateLabels();

  // The record a queued-track item carries; null for a device or disc-track item.
  static organizer::PoolRecord* ItemRecord(const framework::CTreeCtrl& tree, framework::HTREEITEM item);

 private:
  CDiscNode* NodeOfItem(framework::HTREEITEM item) const;
  CDiscNode* SelectedNode() const;
  bool IsSelected(const CDiscNode& node) const;
  bool CheckDisc(CDiscNode& node);
  void ShowQueuedTracks(CDiscNode& node);
  // The account from the drive's times and the queue.
  void Recount(CDiscNode& node);
  // Counts a queued track of durationMs in the node's account: its shown time in the totals,
  // the time Record will need of the disc (record_checks.h) against the time left. Refuses,
  // changing nothing, when the disc has not that much time left.
  bool AddTime(CDiscNode& node, int durationMs, bool afterAnother);
  bool AddTrackListToDisc(CDiscNode& node, const media::CSongList& list, framework::HTREEITEM after);
  framework::HTREEITEM AddTrackToDisc(CDiscNode& node, framework::HTREEITEM after, const organizer::PoolRecordPtr& record);
  framework::HTREEITEM InsertQueuedItem(CDiscNode& node, framework::HTREEITEM after, const organizer::PoolRecord& record);
  // Rebuilds every node's queue from its items (a queued track may have moved between discs).
  void RebuildQueuedLists();
  static void SetQueue(CDiscNode& node, std::vector<organizer::PoolRecordPtr> records);
  // Makes list hold the records' entries, in order.
  static void FillSongList(media::CSongList& list, const std::vector<organizer::PoolRecordPtr>& records);
  // The queued tracks whose files are there, after asking about each that is gone whether to go
  // on with the others; nullopt when the user stops. The queue is left as it is.
  static std::optional<std::vector<organizer::PoolRecordPtr>> TracksToRecord(const CDiscNode& node);
  int QueuedPlusDiscTracks(const CDiscNode& node) const;
  void SetLabelText(Label label, const std::string& text);

  // Set at construction.
  const platform::HWND m_owner;
  framework::CTreeCtrl* const m_tree;
  organizer::COrganizerCatalogue* const m_catalogue;
  // Written by Init, then the user-interface thread's.
  std::array<framework::CWnd*, kLabelCount> m_labels{};
  std::vector<std::unique_ptr<CDiscNode>> m_nodes;
  std::array<_trkTime, kMaxDiscTracks> m_discTrackTimes{};
  std::unique_ptr<CCDRecorder> m_recorder;
  std::unique_ptr<platform::CStringArray> m_deviceList;
  // Records of tracks just inserted, until the queues are rebuilt from the items.
  std::vector<organizer::PoolRecordPtr> m_insertedRecords;
  // Queues waiting for their drives to be listed (KeepQueues).
  std::vector<DriveQueue> m_keptQueues;
  int m_discFlags = 0;
  int m_queriedTrackCount = 0;
  int m_recorderCreated = 0;
  framework::HTREEITEM m_lastInserted = nullptr;
  int m_selectedIndex = -1;
};

}  // namespace cdrecord
