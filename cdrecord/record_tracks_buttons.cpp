#include "cdrecord/record_tracks_buttons.h"

namespace cdrecord {

RecordTracksButtons RecordTracksButtonStates(CDiscTree* discs, const framework::CTreeCtrl& tree) {
  RecordTracksButtons buttons;
  if (!discs || !discs->HasRecorder()) return buttons;
  buttons.scan = true;
  const bool answers = discs->QueryDisc();
  buttons.record = answers && discs->Recorder()->IsDiscWritable();
  // Only a disc with tracks has a session to close.
  buttons.finalize = buttons.record && discs->QueriedTrackCount() > 0;
  buttons.remove = answers && CDiscTree::ItemRecord(tree, tree.GetSelectedItem()) != nullptr;
  return buttons;
}

}  // namespace cdrecord
