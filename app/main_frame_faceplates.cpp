// CMainFrame: the Faceplate menu.
#include "app/dialogs/faceplate_list_dlg.h"
#include "faceplate/faceplate_file.h"
#include "faceplate/faceplate_manager.h"
#include "app/main_frame.h"
#include "app/player_app.h"
#include "app/engine/player_engine.h"
#include "foundation/program_folders.h"
#include "framework/menu.h"

namespace app {

namespace {

// Position of the menu bar's popup that FaceplatePopup searches; the first item inside it that has
// a submenu is taken as the Faceplate popup.
constexpr int kViewPopup = 2;

std::string FaceplateFolder() {
  std::string folder;
  foundation::GetFaceplateDir(folder);
  return folder;
}

// The user's faceplates, then those that come with the program.
std::vector<std::string> FaceplateFolders() {
  std::vector<std::string> folders{FaceplateFolder()};
  std::string program;
  // The program's folder is added only when it is found and differs from the user's folder, so the
  // same folder is never listed twice.
  if (foundation::GetProgramFaceplateDir(program) && program != folders.front()) folders.push_back(program);
  return folders;
}

}  // namespace

// Null when there is no menu bar, no popup at kViewPopup or no item with a submenu inside it;
// every caller skips its work on null.
framework::CMenu* CMainFrame::FaceplatePopup() {
  framework::CMenu* bar = GetMenu();
  framework::CMenu* view = bar ? bar->GetSubMenu(kViewPopup) : nullptr;
  if (!view) return nullptr;
  for (int i = 0; i < view->GetMenuItemCount(); ++i)
    if (framework::CMenu* popup = view->GetSubMenu(i)) return popup;
  return nullptr;
}

platform::LRESULT CMainFrame::OnInitMenuPopup(platform::WPARAM popup, platform::LPARAM) {
  auto* menu = reinterpret_cast<framework::CMenu*>(popup);
  // Only the Faceplate popup is rebuilt, and it is rebuilt each time it opens, so the listing is
  // read from the folders again on every opening.
  if (menu && menu == FaceplatePopup()) BuildFaceplateMenu(menu);
  return 0;
}

void CMainFrame::BuildFaceplateMenu(framework::CMenu* popup) {
  // The menu is filled from this same list, and SelectFaceplate and the list dialog index into it,
  // so the list and the menu stay in the same order.
  m_faceplates = ListFaceplates(FaceplateFolders());
  CFaceplateManager* manager = TheFaceplateManager();
  // Falls back to an empty name when there is no manager or it has no selected name.
  const std::string current = manager && manager->GetSelectedName() ? *manager->GetSelectedName() : std::string();
  FillFaceplateMenu(*popup, m_faceplates, current, m_checkedFaceplate);
}

void CMainFrame::CheckFaceplateItem(int index) {
  if (framework::CMenu* popup = FaceplatePopup()) CheckFaceplateMenuItem(*popup, index, m_checkedFaceplate);
}

void CMainFrame::SelectFaceplate(int index) {
  CPlayerEngine* engine = PlayerEngine();
  // Out-of-range indexes, such as negative ones or any beyond the last listing, are ignored, as is
  // any request made while there is no engine.
  if (!engine || index < 0 || index >= static_cast<int>(m_faceplates.size())) return;
  const std::string file = m_faceplates[static_cast<size_t>(index)].file;
  // When the engine refuses the file, neither the check mark nor the stored default changes.
  if (!engine->SelectListedFaceplate(file)) return;
  CheckFaceplateItem(index);
  // This is the key InitInstance reads the start faceplate from, so the next start selects this
  // file.
  if (CTavoroMusicPlayerApp* app = PlayerApp()) app->WriteProfileString("Settings", "V5 Default Faceplate", file);
}

void CMainFrame::OnFaceplateCommand(platform::UINT id) { SelectFaceplate(FaceplateMenuPosition(id)); }

void CMainFrame::OnMoreFaceplates() {
  CFaceplateListDlg faceplates(this);
  // Choices in the dialog go through the same SelectFaceplate as the menu; the checked index lets
  // the dialog show which faceplate is current.
  faceplates.SetFaceplates(m_faceplates, [this](int index) { SelectFaceplate(index); }, m_checkedFaceplate);
  faceplates.DoModal();
}

void CMainFrame::OnOpenGenericFaceplate() {
  // Opening the file shows what is wrong with it; nothing is selected.
  CFaceplateFile file;
  file.Open(FaceplateFolder() + "generic.fpt", true);
}

}  // namespace app
