#include "cdrecord/record_tracks_buttons.h"

namespace cdrecord {

RecordTracksButtons RecordTracksButtonStates(CDiscTree* discs, const framework::CTreeCtrl& tree) {
  RecordTracksButtons buttons;
  if (!discs || !discs->HasRecorder()) return buttons;
  buttons.scan = true;
  const bool answers = discs->QueryDisc();
  buttons.record = buttons.finalize = answers && discs->Recorder()->IsDiscWritable();
  buttons.remove = answers && CDiscTree::ItemRecord(tree, tree.GetSelectedItem()) != nullptr;
  return buttons;
}

}  // namespace cdrecord
