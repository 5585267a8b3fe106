#include "app/track_list_import_run.h"

#include "app/downloads/download_registration.h"
#include "organizer/window/import_track_list_dlg.h"

namespace app {

std::string RunTrackListImport(const std::string& path, framework::CWnd* parent) {
  organizer::CImportTrackListDlg dialog(parent);
  dialog.SetCatalogue(GetOpenCatalogue());
  dialog.SetSourcePath(path);
  dialog.DoModal();
  return dialog.GetResultPath();
}

}  // namespace app
