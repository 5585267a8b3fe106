#include "app/track_list_import_run.h"

#include "app/downloads/download_registration.h"
#include "app/main_frame.h"
#include "framework/win_app.h"
#include "organizer/window/import_track_list_dlg.h"

namespace app {

std::string RunTrackListImport(const std::string& path, framework::CWnd* parent) {
  // The import adds to the organizer's catalogue, which a first start makes only once its file
  // is open: an M3U file named on its command line makes it here.
  if (auto* frame = dynamic_cast<CMainFrame*>(framework::AfxGetMainWnd())) frame->CreateOrganizer();
  organizer::CImportTrackListDlg dialog(parent);
  dialog.SetCatalogue(GetOpenCatalogue());
  dialog.SetSourcePath(path);
  dialog.DoModal();
  return dialog.GetResultPath();
}

}  // namespace app
