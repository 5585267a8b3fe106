// COrganizerPage: the commands that save, rename, create and delete track lists from a page.

#include "foundation/file_tests.h"
#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/track_list_save_failure.h"
#include "organizer/catalogue_list.h"
#include "organizer/pages/organizer_page.h"
#include "organizer/track_paths.h"
#include "organizer/window/delete_confirm_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_list_name_dlg.h"
#include "organizer/window/track_tree_ctrl.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/safe_files.h"
#include "resources/organizer_dialog_ids.h"
#include "resources/track_list_import_ids.h"

namespace organizer {

namespace {

constexpr size_t kListNameLimit = COrganizerCatalogue::kMaxListNameLength;

std::string LoadedString(uint32_t id) {
  std::string text;
  framework::LoadString(id, text);
  return text;
}

bool AskOverwriteList() {
  return framework::AfxMessageBox(IDS_TRACK_LIST_EXISTS, framework::MB_YESNO | framework::MB_ICONQUESTION) == framework::IDYES;
}

void SayNameIsReserved() {
  framework::AfxMessageBox(IDS_TRACK_LIST_NAME_INVALID, framework::MB_OK | framework::MB_ICONEXCLAMATION);
}

}  // namespace

bool COrganizerPage::IsReservedListName(const std::string& name) const {
  for (uint32_t id : {IDS_RESERVED_LIST_NAME, IDS_RESERVED_NEW_LIST_NAME}) {
    if (platform::EqualsIgnoringAsciiCase(name, LoadedString(id))) return true;
  }
  return false;
}

bool COrganizerPage::AskTrackListName(std::string& name, bool refuseReserved) {
  for (;;) {
    CTrackListNameDlg dialog(this);
    dialog.m_strName = name;
    if (dialog.DoModal() != framework::IDOK) return false;
    name = COrganizerCatalogue::CutListName(dialog.m_strName);
    if (!refuseReserved || !IsReservedListName(name)) return true;
    SayNameIsReserved();
  }
}

bool COrganizerPage::ChooseTrackListName(const TrackListPtr& list, std::string& name, bool refuseReserved, bool& overwrite) {
  overwrite = false;
  for (;;) {
    const std::string path = m_pOrganizer->TrackListPathFor(list, name);
    // The list's own file (a name that maps to the same file name) is saved in place.
    if (path.empty() || IsSamePath(path, list->FilePath()) || !platform::FileExists(path)) return true;
    if (AskOverwriteList()) {
      overwrite = true;
      return true;
    }
    if (!AskTrackListName(name, refuseReserved)) return false;
  }
}

int COrganizerPage::StoreTrackList(const TrackListPtr& list, const media::CSongList& tracks, std::string name, bool nameChanged,
                                   std::string& newName) {
  if (tracks.HasRemoteEntries()) {
    framework::AfxMessageBox(IDS_TRACK_LIST_HAS_REMOTE, framework::MB_OK | framework::MB_ICONEXCLAMATION);
    return 1;
  }
  // A reserved name is replaced before anything is written: the list's file stays as it is
  // until the list is saved under the new name.
  if (IsReservedListName(name)) {
    if (!AskTrackListName(name, true)) return 0;
    nameChanged = true;
  }
  bool overwrite = false;
  if (nameChanged && !ChooseTrackListName(list, name, true, overwrite)) return 0;
  if (!m_pOrganizer->SaveTrackListFile(list, tracks, name, overwrite)) {
    framework::ReportTrackListNotSaved(m_pOrganizer->TrackListPathFor(list, name));
    return 0;
  }
  if (nameChanged) newName = list->GetName();
  return 1;
}

int COrganizerPage::SaveTrackList(CatalogueList* list, std::string& newName, bool nameChanged) {
  newName.clear();
  if (!list) return 1;
  const TrackListPtr known = m_pOrganizer ? m_pOrganizer->FindTrackListObject(list) : nullptr;
  if (!known) return 0;
  const std::unique_ptr<CatalogueList> tracks = m_pOrganizer->CopyTrackList(known);
  if (!tracks) return 0;
  return StoreTrackList(known, *tracks, known->GetName(), nameChanged, newName);
}

int COrganizerPage::SaveTrackListFromTree(CatalogueList* list, CTrackTreeCtrl* tree, framework::HTREEITEM listItem,
                                          const std::string* newName, std::string& outNewName) {
  outNewName.clear();
  const TrackListPtr known = m_pOrganizer ? m_pOrganizer->FindTrackListObject(list) : nullptr;
  if (!known || !tree || !listItem) return 0;
  media::COrganizerSongList tracks;
  for (framework::HTREEITEM child = tree->GetChildItem(listItem); child; child = tree->GetNextSiblingItem(child)) {
    if (const auto* record = reinterpret_cast<const PoolRecord*>(tree->GetItemData(child))) {
      AppendRecordTrack(tracks, *record);
    } else {
      // A track whose file was missing when the tree was filled: its item shows its path, which
      // the list keeps (as a bare entry while the file is still missing).
      tracks.InsertPath(tracks.GetCount(), tree->GetItemText(child));
    }
  }
  std::string name = known->GetName();
  bool nameChanged = false;
  if (newName) {
    const std::string given = COrganizerCatalogue::CutListName(*newName);
    nameChanged = !platform::EqualsIgnoringAsciiCase(given, name);
    name = given;
  }
  return StoreTrackList(known, tracks, name, nameChanged, outNewName);
}

bool COrganizerPage::UpdateTrackListFromTree(CTrackTreeCtrl* tree, CatalogueList* list, framework::HTREEITEM listItem) {
  std::string newName;
  const bool saved = SaveTrackListFromTree(list, tree, listItem, nullptr, newName) != 0;
  if (!newName.empty() && tree && listItem) tree->SetItemText(listItem, newName);
  return saved;
}

int COrganizerPage::RenameTrackList(CatalogueList* list, const std::string& newName) {
  if (newName.size() > kListNameLimit) {
    framework::AfxMessageBox(framework::FormatString(IDS_TRACK_LIST_NAME_TOO_LONG, std::to_string(kListNameLimit)) +
                                 framework::LettersTakePlacesNote(newName, kListNameLimit),
                             framework::MB_OK | framework::MB_ICONEXCLAMATION, IDS_TRACK_LIST_NAME_TOO_LONG);
    return 0;
  }
  if (newName.empty()) {
    framework::AfxMessageBox(IDS_TRACK_LIST_NAME_BLANK, framework::MB_OK | framework::MB_ICONEXCLAMATION);
    return 0;
  }
  if (!list) return 1;
  const TrackListPtr known = m_pOrganizer ? m_pOrganizer->FindTrackListObject(list) : nullptr;
  if (!known) return 0;
  if (known->HasRemoteEntries()) {
    framework::AfxMessageBox(IDS_TRACK_LIST_HAS_REMOTE, framework::MB_OK | framework::MB_ICONEXCLAMATION);
    return 1;
  }
  // Only the same name is nothing to do: a change of letter case is the user's new name.
  if (newName == known->GetName()) return 1;
  std::string name = newName;
  bool overwrite = false;
  if (!ChooseTrackListName(known, name, false, overwrite)) return 0;
  if (!m_pOrganizer->RenameTrackListFile(known, name, overwrite)) {
    framework::ReportTrackListNotSaved(m_pOrganizer->TrackListPathFor(known, name));
    return 0;
  }
  return 1;
}

void COrganizerPage::NewTrackList() {
  if (!m_pOrganizer) return;
  std::string name;
  for (;;) {
    if (!AskTrackListName(name, false)) return;
    foundation::MakeValidFileName(name);
    // The list is created under the part before the last '.', so that part's file is the one
    // that may already exist.
    std::string fileName = name.substr(0, name.rfind('.'));
    std::string path;
    if (platform::MakePlainFileName(fileName).empty()) {
      // Nothing of the name is left to name a file (".", "..", a name after its only '.').
      SayNameIsReserved();
      continue;
    }
    if (!m_pOrganizer->AppendTrackListFileName(fileName, &path)) {
      framework::ReportTrackListNotSaved(m_pOrganizer->GetSongListFolder() + fileName + ".qsl");
      return;
    }
    bool overwrite = false;
    if (platform::FileExists(path)) {
      if (!AskOverwriteList()) continue;
      overwrite = true;
    }
    TrackListPtr list;
    if (m_pOrganizer->LoadTrackListFile(name, &list, overwrite) != 1 || !list) {
      framework::ReportTrackListNotSaved(path);
      return;
    }
    m_pOrganizer->NotifyListAdded(list);
    return;
  }
}

framework::HTREEITEM COrganizerPage::DeleteTrackList(CTrackTreeCtrl* tree) {
  if (!tree || !m_pOrganizer) return nullptr;
  const framework::HTREEITEM selected = tree->GetSelectedItem();
  if (!selected) return nullptr;
  if (const framework::HTREEITEM listItem = tree->GetParentItem(selected)) {
    auto* list = reinterpret_cast<CatalogueList*>(tree->GetItemData(listItem));
    tree->DeleteItem(selected);
    // The list stays selected when the tree chose no other item in place of the deleted one.
    if (!tree->GetSelectedItem()) tree->SelectItem(listItem);
    UpdateTrackListFromTree(tree, list, listItem);
    return tree->GetParentOrSelf(tree->GetSelectedItem());
  }
  const TrackListPtr list = m_pOrganizer->FindTrackListObject(reinterpret_cast<CatalogueList*>(tree->GetItemData(selected)));
  if (list) {
    CDeleteConfirmDlg ask(CDeleteConfirmDlg::kDeleteTrackListsKey, this);
    ask.m_strTopLine = "Are you sure you want to delete track list:";
    ask.m_strMiddleLine = list->GetName() + "?";
    if (ask.DoModal() != framework::IDOK) return tree->GetParentOrSelf(tree->GetSelectedItem());
    const std::string path = list->FilePath();
    // The file goes once the list of lists no longer names it.
    if (!m_pOrganizer->DeleteTrackList(list)) {
      framework::ReportTrackListNotDeleted(path);
      return tree->GetParentOrSelf(tree->GetSelectedItem());
    }
    m_pOrganizer->NotifyListRemoved(list);
    platform::DeleteFile(path);
  }
  tree->DeleteItem(selected);
  return tree->GetParentOrSelf(tree->GetSelectedItem());
}

}  // namespace organizer
