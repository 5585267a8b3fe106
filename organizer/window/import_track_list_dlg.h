#pragma once
// "Import Track List": imports an M3U or text play list as a track list of the organizer. The
// caller sets the source path, runs DoModal and reads the result path: the saved ".qsl", empty
// when the import saved none. The import runs half a second after the dialog shows, inside its
// timer message; missing tracks are put to the user in the Missing Track dialog, the new list's
// name in the track-list name dialog. The close button shows when the import has ended.
//
// Runs on the user-interface thread. Searching for a missing file walks folders by their paths
// and never changes the process's current folder, which other threads use.
#include <memory>
#include <optional>
#include <string>

#include "framework/dialog.h"

namespace media {
class CSongList;
}

namespace organizer {

class COrganizerCatalogue;
class CMissingTrackDlg;

class CImportTrackListDlg : public framework::CDialog {
 public:
  explicit CImportTrackListDlg(framework::CWnd* parent = nullptr);
  ~CImportTrackListDlg() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // The organizer that takes the imported tracks into its pool and registers the new list;
  // none: the list is only saved.
  void SetCatalogue(COrganizerCatalogue* catalogue) { m_catalogue = catalogue; }
  void SetSourcePath(const std::string& path) { m_strSourcePath = path; }
  const std::string& GetResultPath() const { return m_strResultPath; }
  int GetResult() const { return m_nResult; }
  // The address lines ("http://...") the last import passed over: a track list holds files.
  int GetSkippedAddresses() const { return m_nSkippedAddresses; }

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

  // Imports the list file at sourcePath into target and saves it: 1 when a track list was
  // saved (the result path set), else 0. Relative lines are taken from the file's folder.
  int ImportTrackList(media::CSongList& target, const std::string& sourcePath);
  // Looks for a file named as the missing path's file name, first below the list's folder, then
  // on every local hard drive: 1 with the path found in outPath, else 0 and outPath empty.
  int SearchForTrack(const std::string& missingPath, const std::string& sourceFolder, std::string& outPath);

  void SetStatus(const std::string& text);
  void SetCount(int count);

 protected:
  framework::LRESULT OnTimer(framework::WPARAM id, framework::LPARAM);
  void OnClose();

 private:
  class DialogUser;

  // Runs the import once and shows its outcome.
  void RunImport();

  COrganizerCatalogue* m_catalogue = nullptr;
  std::string m_strSourcePath;
  std::string m_strFoundPath;
  std::string m_strResultPath;
  int m_nResult = 0;
  int m_nSkippedAddresses = 0;
  bool m_importStarted = false;
  bool m_importRunning = false;
};

}  // namespace organizer
