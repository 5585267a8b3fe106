// COrganizerSheet: the trees of track lists and their tracks, and the resolution of track-list
// entries whose files the pool does not hold.
#include "organizer/window/organizer_sheet.h"

void COrganizerSheet::FillTrackListTree(framework::CTreeCtrl*, const std::atomic<bool>*, int, int, const char*) {}
framework::HTREEITEM COrganizerSheet::AddTrackListToTree(framework::CTreeCtrl*, const organizer::TrackListPtr&, int) { return nullptr; }
void COrganizerSheet::AddPoolTracksToTree(framework::CTreeCtrl*, framework::HTREEITEM, const std::atomic<bool>*, int) {}
void COrganizerSheet::AddTrackListTracksToTree(const organizer::TrackListPtr&, framework::CTreeCtrl*, framework::HTREEITEM) {}
framework::HTREEITEM COrganizerSheet::InsertTrackTreeItem(framework::CTreeCtrl*, framework::HTREEITEM, const organizer::PoolRecordPtr&, int) {
  return nullptr;
}
framework::HTREEITEM COrganizerSheet::InsertMissingTreeItem(framework::CTreeCtrl*, framework::HTREEITEM, const std::string&) { return nullptr; }
int COrganizerSheet::ResolveMissingTrack(const organizer::TrackListPtr&, int*, framework::CTreeCtrl*, framework::HTREEITEM,
                                         organizer::CMissingTrackDlg*) {
  return 0;
}
void COrganizerSheet::CheckTrackListsAgainstPool() {}
void COrganizerSheet::ResetMissingTrackAnswers() {
  m_rememberedApplyToAll.store(0);
  m_rememberedChoice.store(2);
}
int COrganizerSheet::GetRememberedApplyToAll() const { return m_rememberedApplyToAll.load(); }
int COrganizerSheet::GetRememberedChoice() const { return m_rememberedChoice.load(); }
