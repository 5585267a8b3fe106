#pragma once
// Which of the Record Tracks page's commands apply now: none without a recorder; otherwise
// Scan, Record and Finalize for a writable disc in the selected drive, and Remove while a disc
// answers and a queued track is selected. Asks the selected drive about its disc.
#include "cdrecord/disc_tree.h"

namespace cdrecord {

struct RecordTracksButtons {
  bool record = false;
  bool scan = false;
  bool finalize = false;
  bool remove = false;

  bool operator==(const RecordTracksButtons&) const = default;
};

// discs: the page's disc tree (null before the page made it); tree: its device tree.
RecordTracksButtons RecordTracksButtonStates(CDiscTree* discs, const framework::CTreeCtrl& tree);

}  // namespace cdrecord
