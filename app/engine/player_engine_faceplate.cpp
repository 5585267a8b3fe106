// CPlayerEngine: choosing the faceplate, by hand (the Faceplate menu) or as a track asks.
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/faceplate_download_dlg.h"
#include "app/dialogs/faceplate_prompt_dlg.h"
#include "app/dialogs/media_dialog_guard.h"
#include "faceplate/faceplate_manager.h"
#include "app/engine/player_engine.h"
#include "app/program_web_address.h"
#include "engine/media_node.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "framework/message_box.h"
#include "framework/win_app.h"
#include "resources/resource.h"

namespace app {

namespace {

// A track's own faceplate address (text item 49), and the program's when it has none.
constexpr int kItemFaceplateAddress = 49;
constexpr size_t kMaxFaceplateAddressBytes = 260;
constexpr std::string_view kHttpScheme = "http://";

// True when the address names a scheme ("x://") other than "http://": the faceplate is then not
// fetched, as the client speaks plain HTTP only.
bool HasOtherScheme(const std::string& address) {
  if (address.starts_with(kHttpScheme)) return false;
  const size_t mark = address.find("://");
  if (mark == std::string::npos || mark == 0) return false;
  for (size_t i = 0; i < mark; ++i) {
    const char c = address[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

std::vector<std::string> SplitFaceplateList(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

}  // namespace

int CPlayerEngine::SelectFaceplate(const std::string& list, bool offerDownload) {
  return SelectFaceplateNames(SplitFaceplateList(list), offerDownload);
}

int CPlayerEngine::SelectTrackFaceplate(bool offerDownload) {
  // A track may only name faceplates of the faceplate folder: a name with a folder, a drive or
  // a leading dot is taken as not installed and never fetched.
  std::vector<std::string> names;
  for (std::string& name : SplitFaceplateList(TextItem(kItemFaceplates)))
    if (IsPlainFaceplateName(name)) names.push_back(std::move(name));
  if (names.empty()) return 0;
  return SelectFaceplateNames(names, offerDownload);
}

int CPlayerEngine::SelectFaceplateNames(const std::vector<std::string>& names, bool offerDownload) {
  CFaceplateManager* manager = TheFaceplateManager();
  if (!manager) return 0;
  const std::optional<std::string> before = manager->GetSelectedName();
  for (const std::string& name : names)
    if (manager->SelectFaceplate(name)) return FaceplateTookEffect(before);
  if (!offerDownload || m_offeringFaceplate || names.empty() || !IsPlainFaceplateName(names.front())) return 0;
  if (!CAppProfile::Program().GetProfileInt(kSettingsSection, kPromptFaceplateDownload, 1)) return 0;
  const std::optional<std::string> address = FaceplateDownloadAddress();
  std::string folder;
  if (!address || !foundation::GetFaceplateDir(folder)) return 0;
  {
    // Nothing may close the media object while its faceplate is asked for and fetched.
    MediaDialogGuard holding;
    m_offeringFaceplate = true;
    struct Offered {
      bool& flag;
      ~Offered() { flag = false; }
    } offered{m_offeringFaceplate};
    CFaceplatePromptDlg prompt(framework::AfxGetMainWnd());
    const int answer = prompt.DoModal();
    // The dialog wrote the 0 into the profile: the settings must neither write their own value
    // back at exit nor miss the user's turning it on again in Preferences.
    if (prompt.DownloadingDisabled()) {
      if (CPlayerSettings* settings = Settings()) settings->TakeStoredPromptFaceplateDownload(0);
    }
    if (answer != framework::IDOK) return 0;
    CFaceplateDownloadDlg download(framework::AfxGetMainWnd());
    download.SetParams(*address, folder, names.front());
    download.DoModal();
  }
  if (!manager->SelectFaceplate(names.front())) return 0;
  return FaceplateTookEffect(before);
}

int CPlayerEngine::SelectListedFaceplate(const std::string& base) {
  CFaceplateManager* manager = TheFaceplateManager();
  if (!manager) return 0;
  const std::optional<std::string> before = manager->GetSelectedName();
  if (!manager->SelectListedFaceplate(base)) return 0;
  return FaceplateTookEffect(before);
}

int CPlayerEngine::FaceplateTookEffect(const std::optional<std::string>& before) {
  CFaceplateManager* manager = TheFaceplateManager();
  if (manager && manager->GetSelectedName() != before) ResetFace();
  return 1;
}

std::optional<std::string> CPlayerEngine::FaceplateDownloadAddress() const {
  const std::string address = HasTextItem(kItemFaceplateAddress) ? TextItem(kItemFaceplateAddress) : std::string();
  if (address.empty()) {
    std::string service = ProgramWebText(IDS_FACEPLATE_ADDRESS);
    if (service.empty()) return std::nullopt;
    return service;
  }
  // A cut address would ask another server or path; a longer one is not used.
  if (address.size() > kMaxFaceplateAddressBytes || HasOtherScheme(address)) return std::nullopt;
  return address;
}

}  // namespace app
