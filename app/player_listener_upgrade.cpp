// The listener's newer-version check: a track may announce the newest player and the oldest one
// that may still play it (text item 81). An obsolete player offers the upgrade and closes; an
// older one offers it once a run, and not again for a week after the user asked not to be told.
#include <ctime>
#include <string>

#include "app/dialogs/about_dlg.h"
#include "app/dialogs/upgrade_dlg.h"
#include "app/newer_version.h"
#include "app/player_listener.h"
#include "engine/media_node.h"
#include "foundation/player_settings.h"
#include "framework/message_box.h"
#include "framework/win_app.h"

namespace app {

namespace {

constexpr int kItemUpgradeAnnouncement = 81;
// An announcement is a few versions; anything longer is not one and is not read.
constexpr int kLongestAnnouncement = 4096;
constexpr int64_t kPromptPauseSeconds = 604800;  // a week
constexpr size_t kVersionRoom = 100;

}  // namespace

bool CPlayerListener::IsUpgradeCheckDue() {
  if (!m_settings) return true;
  if (m_settings->GetUpgradePrompt() != 0) return true;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (now <= static_cast<int64_t>(m_settings->GetUpgradePromptDate()) + kPromptPauseSeconds) return false;
  m_settings->SetUpgradePrompt(1);
  return true;
}

int CPlayerListener::CheckNewerVersion(engine::CMediaObject* media) {
  const bool due = IsUpgradeCheckDue();
  auto* node = dynamic_cast<engine::CMediaNode*>(media);
  if (!node || m_obsoleteNoticeShown) return 0;
  const int length = node->GetTextItem(kItemUpgradeAnnouncement, nullptr, 0);
  if (length <= 0 || length > kLongestAnnouncement) return 0;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (node->GetTextItem(kItemUpgradeAnnouncement, text.data(), text.size()) <= 0) return 0;
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

  char own[kVersionRoom] = {};
  CAboutDlg::GetFileVersion(own, sizeof own);
  const PlayerVersion ownVersion = ParseVersion(own);
  const AnnouncedVersions announced = ParseAnnouncement(text);
  framework::CWnd* main = framework::AfxGetMainWnd();
  int result = 0;
  if (IsLowerVersion(ownVersion, announced.minimum)) {
    // This player may not play the track: it offers the upgrade and closes either way.
    m_obsoleteNoticeShown = true;
    CUpgradeDlg notice(true, main);
    if (notice.DoModal() == framework::IDOK) {
      OpenUpgradePage();
      result = 1;
    }
    if (main) main->PostMessage(platform::WM_CLOSE);
    return result;
  }
  if (!due || m_upgradeNoticeShown || !IsLowerVersion(ownVersion, announced.newest)) return 0;
  CUpgradeDlg notice(false, main);
  if (notice.DoModal() == framework::IDOK) {
    OpenUpgradePage();
    result = 1;
  }
  if (notice.m_dontShowAgain && m_settings) {
    m_settings->SetUpgradePrompt(0);
    m_settings->SetUpgradePromptDate(static_cast<uint32_t>(std::time(nullptr)));
  }
  m_upgradeNoticeShown = true;
  return result;
}

}  // namespace app
