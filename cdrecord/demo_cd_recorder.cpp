/*
 * Copies the list it is given and later only walks that list, reporting an empty list or the first
 * entry that fails to unpack; nothing is recorded.
 */
#include "cdrecord/demo_cd_recorder.h"

#include "cdrecord/recorder_ui.h"
#include "resources/cd_recording_ids.h"

namespace cdrecord {

bool CDemoCDRecorder::SetTrackList(const media::CSongList& list) {
  m_trackList.Copy(list);
  return true;
}

bool CDemoCDRecorder::RecordTrackList() {
  if (m_trackList.GetCount() == 0) {
    RecorderMessage(IDS_CDR_TRACK_LIST_UNREADABLE);
    return false;
  }
  // Stops at the first unreadable entry but still returns true, since the list was tried.
  for (int i = 0; i < m_trackList.GetCount(); ++i) {
    media::songlist_entry entry{};
    if (!m_trackList.GetEntry(i, entry)) {
      RecorderMessage(IDS_CDR_TRACK_LIST_UNREADABLE);
      break;
    }
  }
  return true;
}

}  // namespace cdrecord
