/*
 * Runs one track-list import inside a modal dialog. OnInitDialog arms a timer, and the timer tick
 * or an early close press calls RunImport. RunImport hands the source file to
 * organizer::ImportTrackList with a DialogUser, which asks the user through nested dialogs and
 * message boxes. m_importStarted lets the import run at most once, and m_importRunning stops OK,
 * Escape and the close button from ending the dialog in mid-import. Missing tracks are looked for
 * through the organizer sheet's own search when the catalogue is that sheet; otherwise a file walk
 * covers the list's folder and then the local hard drives.
 */
#include "organizer/window/import_track_list_dlg.h"

#include <algorithm>
#include <vector>

#include "foundation/file_walk.h"
#include "foundation/program_folders.h"
#include "framework/data_exchange.h"
#include "framework/message_box.h"
#include "framework/track_list_save_failure.h"
#include "media/organizer_song_list.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_list_import.h"
#include "organizer/window/missing_track_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/scan_reports.h"
#include "organizer/window/track_list_name_dlg.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/local_drives.h"
#include "resources/track_list_import_ids.h"

namespace organizer {

namespace {

constexpr uintptr_t kImportTimer = 11;
// The delay lets the dialog show before the import, which blocks this thread, starts.
constexpr framework::UINT kImportDelayMs = 500;

constexpr const char* kStatusImporting = "Importing tracks...";
constexpr const char* kStatusSearching = "Searching for track...";
constexpr const char* kStatusFinished = "Track list import finished...";
constexpr const char* kStatusAborted = "Track list import aborted...";

// The first file below folder whose name is name (letter case aside: lists written on other
// systems often spell it otherwise). The walker's mask also takes '*' and '?' as wildcards, so
// each match is checked by its name.
std::string FindBelow(const std::string& folder, const std::string& name) {
  std::string found;
  foundation::SearchFilesRecursive(
      platform::WithTrailingSeparator(folder) + name,
      [&](const std::string& path) {
        // Returning 1 keeps the walk going past wildcard matches and non-files; 0 stops it at the
        // first existing file whose name matches.
        if (!platform::FileExists(path) || !platform::EqualsIgnoringAsciiCase(MissingTrackFileName(path), name)) return 1;
        found = path;
        return 0;
      },
      true, true, true);
  return found;
}

}  // namespace

// The import's questions, asked in the dialog's nested dialogs and message boxes.
class CImportTrackListDlg::DialogUser : public TrackListImportUser {
 public:
  explicit DialogUser(CImportTrackListDlg& dialog) : m_dialog(dialog) { m_missing.m_strThirdButton = "Abort"; }

  void ReportOpenFailure(const std::string& path, const std::string& cause) override {
    framework::AfxMessageBox("Unable to open file: " + path + " (" + cause + ")", framework::MB_OK | framework::MB_ICONEXCLAMATION);
  }
  MissingAnswer AskMissing(const std::string& path) override {
    m_missing.m_strText = path;
    // With "Apply to all items" ticked, the dialog is skipped and the stored choice is reused. A
    // dialog closed with anything but IDOK counts as the third button, which maps to kAbort.
    if (!m_missing.m_bApplyToAll && m_missing.DoModal() != framework::IDOK) m_missing.m_nChoice = CMissingTrackDlg::kThirdButton;
    switch (m_missing.m_nChoice) {
      case CMissingTrackDlg::kRemove:
        return MissingAnswer::kRemove;
      case CMissingTrackDlg::kSearch:
        return MissingAnswer::kSearch;
      default:
        return MissingAnswer::kAbort;
    }
  }
  std::optional<std::string> SearchForTrack(const std::string& missingPath, const std::string& listFolder) override {
    std::string found;
    // A failed search gives the importer no path rather than an empty string.
    if (m_dialog.SearchForTrack(missingPath, listFolder, found) == 0) return std::nullopt;
    return found;
  }
  bool AskContinueWithoutTrack() override {
    return framework::AfxMessageBox("File not found and will be removed from track list.\nContinue importing track list?",
                                    framework::MB_YESNO | framework::MB_ICONQUESTION) == framework::IDYES;
  }
  void OnTrackAdded(const std::string& path, int count) override {
    m_dialog.SetCount(count);
    // The count drives the visible counter. The file also enters the catalogue's pool when a
    // catalogue is set.
    if (m_dialog.m_catalogue) m_dialog.m_catalogue->AddTrackFile(path);
  }
  bool AskName(std::string& name) override {
    CTrackListNameDlg dialog;
    dialog.m_strName = name;
    // On cancel, name stays as it was and false is returned.
    if (dialog.DoModal() != framework::IDOK) return false;
    name = dialog.m_strName;
    return true;
  }
  bool AskOverwrite(const std::string&) override {
    return framework::AfxMessageBox(IDS_TRACK_LIST_EXISTS, framework::MB_YESNO | framework::MB_ICONQUESTION) == framework::IDYES;
  }
  void ReportSaveFailure(const std::string& path) override { framework::ReportTrackListNotSaved(path); }

 private:
  CImportTrackListDlg& m_dialog;
  // One dialog for the whole import: its "Apply to all items" and its choice carry over.
  CMissingTrackDlg m_missing;
};

CImportTrackListDlg::CImportTrackListDlg(framework::CWnd* parent) : CDialog(IDD_IMPORT_TRACK_LIST, parent) {}

CImportTrackListDlg::~CImportTrackListDlg() = default;

const framework::MessageMap* CImportTrackListDlg::StaticMap() {
  using D = CImportTrackListDlg;
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<D>(platform::WM_TIMER, &D::OnTimer),
      framework::MapCommand<D>(IDC_IMPORT_CLOSE, &D::OnClose),
  });
  return &map;
}

void CImportTrackListDlg::DoDataExchange(framework::CDataExchange* pDX) { framework::DDX_Text(pDX, IDC_IMPORT_FILE, m_strSourcePath); }

bool CImportTrackListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // -1 blanks the count field until the first track is added.
  SetCount(-1);
  SetStatus(kStatusImporting);
  ShowWindow(framework::SW_SHOW);
  m_strResultPath.clear();
  m_nResult = 0;
  SetTimer(kImportTimer, kImportDelayMs);
  return true;
}

framework::LRESULT CImportTrackListDlg::OnTimer(framework::WPARAM id, framework::LPARAM) {
  // Other timers are ignored. Killing the timer first makes this a one-shot, and RunImport's own
  // guard catches a tick that still arrives.
  if (id != kImportTimer) return 0;
  KillTimer(kImportTimer);
  RunImport();
  return 0;
}

void CImportTrackListDlg::RunImport() {
  if (m_importStarted) return;
  m_importStarted = true;
  m_importRunning = true;
  // The import fills this local list, which ends with the function; what remains is the saved file
  // and what the catalogue took in.
  media::COrganizerSongList target;
  ImportTrackList(target, m_strSourcePath);
  m_importRunning = false;
  // Any outcome without a saved list, for whatever reason, reads as aborted.
  SetStatus(m_nResult == 1 ? kStatusFinished : kStatusAborted);
  if (framework::CWnd* button = GetDlgItem(IDC_IMPORT_CLOSE)) {
    // The close button becomes OK and is shown only now that the import has ended.
    button->SetWindowText("OK");
    button->ShowWindow(framework::SW_SHOW);
  }
}

int CImportTrackListDlg::ImportTrackList(media::CSongList& target, const std::string& sourcePath) {
  m_strResultPath.clear();
  m_nResult = 0;
  std::string songListFolder;
  // The list is saved in the catalogue's song-list folder, or in the program's default one when
  // there is no catalogue.
  if (m_catalogue) songListFolder = m_catalogue->GetSongListFolder();
  else foundation::GetSongListDir(songListFolder);
  DialogUser user(*this);
  // The organizer's views ask nothing about missing tracks while this import asks its own.
  if (m_catalogue) m_catalogue->SetImportRunning(true);
  ImportSkips skipped;
  const std::optional<std::string> saved =
      organizer::ImportTrackList(target, sourcePath, platform::WithTrailingSeparator(songListFolder), user, &skipped);
  // The skipped address count is kept even when nothing was saved.
  m_nSkippedAddresses = skipped.addresses;
  if (m_catalogue) m_catalogue->SetImportRunning(false);
  // Names the list could not hold are reported even when the import saved nothing.
  ReportUnrepresentableNames(skipped.unheldNames, this);
  if (!saved) return 0;
  m_strResultPath = *saved;
  m_nResult = 1;
  // Registers the new list file with the catalogue after it is saved.
  if (m_catalogue) m_catalogue->TakeInTrackListFile(*saved);
  return 1;
}

int CImportTrackListDlg::SearchForTrack(const std::string& missingPath, const std::string& sourceFolder, std::string& outPath) {
  const std::string name = MissingTrackFileName(missingPath);
  outPath.clear();
  m_strFoundPath.clear();
  // A path with no file name cannot be searched: 0 is returned and the status is left as it was.
  if (name.empty()) return 0;
  SetStatus(kStatusSearching);
  // In the organizer, the search walks beside the window with its "Searching..." window, whose
  // Cancel ends it; the window stays alive meanwhile.
  if (auto* sheet = dynamic_cast<COrganizerSheet*>(m_catalogue)) {
    std::string found;
    // An empty source folder means the current folder, made absolute for the sheet's search.
    const std::string folder = platform::AbsolutePath(sourceFolder.empty() ? std::string(".") : sourceFolder);
    const int searched = sheet->SearchMissingTrack(missingPath, folder.c_str(), found);
    SetStatus(kStatusImporting);
    // Only a return of 2 from the sheet's search counts as found; any other value gives an empty
    // path.
    m_strFoundPath = searched == 2 ? found : std::string();
    outPath = m_strFoundPath;
    return outPath.empty() ? 0 : 1;
  }
  std::vector<std::string> folders;
  // The search order is the list's folder first, then each local hard drive in the order returned;
  // the first match ends the search.
  if (!sourceFolder.empty()) folders.push_back(sourceFolder);
  for (const std::string& drive : platform::GetLocalHardDrives()) folders.push_back(drive);
  for (const std::string& folder : folders) {
    m_strFoundPath = FindBelow(folder, name);
    if (!m_strFoundPath.empty()) break;
  }
  SetStatus(kStatusImporting);
  outPath = m_strFoundPath;
  return outPath.empty() ? 0 : 1;
}

void CImportTrackListDlg::SetStatus(const std::string& text) {
  SetDlgItemText(IDC_IMPORT_STATUS, text);
  // Repaints at once, because the import holds the message loop and the text would otherwise wait
  // until it ends.
  UpdateWindow();
}

void CImportTrackListDlg::SetCount(int count) {
  SetDlgItemText(IDC_IMPORT_COUNT, count < 0 ? std::string() : std::to_string(count));
  UpdateWindow();
}

void CImportTrackListDlg::OnClose() {
  // A scripted press can arrive before the timer: the import runs first, so the dialog never
  // closes over an import that did not run.
  if (m_importRunning) return;
  KillTimer(kImportTimer);
  RunImport();
  // Always ends with IDOK, whatever the import's outcome; the caller reads GetResult and
  // GetResultPath.
  EndDialog(framework::IDOK);
}

void CImportTrackListDlg::OnOK() {
  // Enter closes only after the import has ended; before the import starts, and while it runs,
  // Enter is ignored.
  if (m_importStarted && !m_importRunning) OnClose();
}

void CImportTrackListDlg::OnCancel() {
  // The import cannot be cancelled once it runs; before it, Escape closes without a list.
  if (m_importRunning) return;
  // Drops the pending timer, so no import starts after the dialog has ended.
  KillTimer(kImportTimer);
  EndDialog(framework::IDCANCEL);
}

}  // namespace organizer
