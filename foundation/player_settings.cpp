/*
 * Moves the player's settings between CPlayerPrefs fields and the profile's "Settings" section.
 * Load reads each value with its load default and records most of them in m_saved; IsChanged
 * compares fields with m_saved one by one; Save writes all fields back. The download folder is
 * resolved during Load: an entry the code page cannot hold whole keeps its stored form in
 * m_downloadPathNotHeld, and Save writes that form back while the Tracks fallback stays in use.
 */
#include "foundation/player_settings.h"

#include <new>

#include "foundation/program_folders.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace {

// Profile value names.
constexpr const char* kStreamingBandwidth = "Streaming Bandwidth";
constexpr const char* kDownloadPath = "Download Path";
constexpr const char* kProxyName = "Proxy Name";
constexpr const char* kUseProxy = "Use Proxy";
constexpr const char* kProtocol = "Protocol";
constexpr const char* kUdpPort = "UDP Port";
constexpr const char* kProxyPort = "Proxy Port";
constexpr const char* kBufferMs = "Buffer MS";
constexpr const char* kPerformanceTradeoff = "Performance Tradeoff";
constexpr const char* kViewMode = "viewMode";
constexpr const char* kDemoMode = "demoMode";
constexpr const char* kUpgradePrompt = "Upgrade Prompt";
constexpr const char* kUpgradePromptDate = "Upgrade Prompt Date";
constexpr const char* kContinuousPlay = "Continuous Play";
constexpr const char* kShufflePlay = "Shuffle Play";

// An unset text and an empty one both mean "nothing stored"; they compare equal.
bool SameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Example: unset against "" is no change.
  return a.value_or(std::string()) == b.value_or(std::string());
}

// Returns whether value differed, copying it into saved so the same difference is not reported
// twice.
template <typename T>
bool TakeIfChanged(const T& value, T& saved) {
  if (value == saved) return false;
  saved = value;
  return true;
}

bool TakeIfChanged(const std::optional<std::string>& value, std::optional<std::string>& saved) {
  if (SameText(value, saved)) return false;
  try {
    // On failed allocation saved is left unset, and the call still reports the change.
    saved = value;
  } catch (const std::bad_alloc&) {
    saved.reset();
  }
  return true;
}

}  // namespace

namespace {

std::string UserFolder() {
  std::string folder;
  foundation::GetUserDir(folder);
  return folder;
}

}  // namespace

// Delegates to the profile-taking constructor with the program's profile and user folder.
CPlayerSettings::CPlayerSettings() : CPlayerSettings(CAppProfile::Program(), UserFolder()) {}

// The trailing separator lets TracksFolder and the "FacePlates" path be built by plain appending.
CPlayerSettings::CPlayerSettings(CAppProfile& profile, std::string userFolder)
    : m_profile(profile), m_userFolder(platform::WithTrailingSeparator(std::move(userFolder))) {}

int CPlayerSettings::ReadInt(const char* entry, int loadDefault) const {
  return m_profile.GetProfileInt(kSettingsSection, entry, loadDefault);
}

CPlayerPrefs::Text CPlayerSettings::ReadText(const char* entry, const std::string& loadDefault) const {
  Text text;
  // The profile returns a string for every entry, missing ones as loadDefault, so the text is set
  // unless allocation fails.
  StoreText(text, m_profile.GetProfileString(kSettingsSection, entry, loadDefault.c_str()).c_str());
  return text;
}

std::string CPlayerSettings::TracksFolder() const { return m_userFolder + "Tracks"; }

bool CPlayerSettings::Load() {
  // These four have no saved copy, so IsChanged never reports them; Save still writes them.
  m_demoMode = ReadInt(kDemoMode, 0);
  m_continuousPlay = ReadInt(kContinuousPlay, 0);
  m_shufflePlay = ReadInt(kShufflePlay, 0);
  m_upgradePrompt = ReadInt(kUpgradePrompt, 1);

  m_saved.streamingBandwidth = m_streamingBandwidth = ReadInt(kStreamingBandwidth, 20);
  m_saved.useProxy = m_useProxy = ReadInt(kUseProxy, 0);
  m_saved.proxyPort = m_proxyPort = ReadInt(kProxyPort, 18888);
  m_saved.udpPort = m_udpPort = ReadInt(kUdpPort, 18888);
  m_saved.bufferMs = m_bufferMs = ReadInt(kBufferMs, 2000);
  m_saved.performanceTradeoff = m_performanceTradeoff = ReadInt(kPerformanceTradeoff, 1);
  m_saved.protocol = m_protocol = ReadInt(kProtocol, 2);
  m_saved.viewMode = m_viewMode = ReadInt(kViewMode, 2);
  // The stored integer is taken as unsigned seconds; Save casts it back to int.
  m_saved.upgradePromptDate = m_upgradePromptDate = static_cast<uint32_t>(ReadInt(kUpgradePromptDate, 0));
  m_saved.promptFaceplateDownload = m_promptFaceplateDownload = ReadInt(kPromptFaceplateDownload, 1);

  // Both folders exist before the download path is chosen, so the Tracks fallback below can be
  // entered.
  platform::CreateFolderTree(TracksFolder());
  platform::CreateFolderTree(m_userFolder + "FacePlates");

  // Downloads go to the stored folder while it can be entered; the current folder follows it.
  // A folder with letters the code page lacks reads with '?' for them, which names another
  // folder or none: the Tracks folder stands in, and the stored one is kept for Save.
  m_downloadPath = ReadText(kDownloadPath, TracksFolder());
  // Kept only when the stored form does not read back whole; otherwise it is reset on the next
  // line.
  m_downloadPathNotHeld = m_profile.GetProfileStoredString(kSettingsSection, kDownloadPath);
  if (m_downloadPathNotHeld && platform::StoredTextReadsWhole(*m_downloadPathNotHeld)) m_downloadPathNotHeld.reset();
  // Any of three cases switches to Tracks: no text, a stored form not held whole, or a folder that
  // cannot be entered. Entering it also changes the process's current folder.
  if (!m_downloadPath || m_downloadPathNotHeld || !platform::SetCurrentFolder(*m_downloadPath)) {
    platform::SetCurrentFolder(TracksFolder());
    StoreText(m_downloadPath, TracksFolder().c_str());
  }
  // Taken after the fallback, so the Tracks substitution alone does not count as a user change.
  m_saved.downloadPath = m_downloadPath;

  m_saved.proxyName = m_proxyName = ReadText(kProxyName, "");
  m_saved.cdrSimWriteSetting = m_cdrSimWriteSetting = ReadInt(kCdrSimWriteSetting, 0);
  m_saved.cdImagePath = m_cdImagePath = ReadText(kCdImagePath, "");
  return true;
}

// Writes every field from the current values; m_saved is left as it is.
bool CPlayerSettings::Save() {
  const struct {
    const char* entry;
    int value;
  } integers[] = {
      {kStreamingBandwidth, m_streamingBandwidth},
      {kUseProxy, m_useProxy},
      {kProxyPort, m_proxyPort},
      {kUdpPort, m_udpPort},
      {kBufferMs, m_bufferMs},
      {kPerformanceTradeoff, m_performanceTradeoff},
      {kProtocol, m_protocol},
      {kViewMode, m_viewMode},
      {kDemoMode, m_demoMode},
      {kUpgradePrompt, m_upgradePrompt},
      {kUpgradePromptDate, static_cast<int>(m_upgradePromptDate)},
      {kPromptFaceplateDownload, m_promptFaceplateDownload},
      {kContinuousPlay, m_continuousPlay},
      {kShufflePlay, m_shufflePlay},
      {kCdrSimWriteSetting, m_cdrSimWriteSetting},
  };
  // Integers are written without the flag that the folder paths below pass as true.
  for (const auto& item : integers) m_profile.WriteProfileIntFlush(kSettingsSection, item.entry, item.value, false);
  // The folders are flushed at once: a crash must not send downloads or CD images elsewhere.
  if (m_cdImagePath) m_profile.WriteProfileStringFlush(kSettingsSection, kCdImagePath, m_cdImagePath->c_str(), true);
  // While the path still equals the Tracks fallback, the original stored form is written back so
  // the user's folder is not lost; once the user picks another folder, that one is written.
  if (m_downloadPathNotHeld && m_downloadPath == TracksFolder()) {
    m_profile.WriteProfileStoredStringFlush(kSettingsSection, kDownloadPath, *m_downloadPathNotHeld, true);
  } else if (m_downloadPath) {
    m_profile.WriteProfileStringFlush(kSettingsSection, kDownloadPath, m_downloadPath->c_str(), true);
  }
  // An unset proxy name or CD image path writes nothing, so the profile keeps whatever it held.
  if (m_proxyName) m_profile.WriteProfileStringFlush(kSettingsSection, kProxyName, m_proxyName->c_str(), false);
  return true;
}

// The || chain stops at the first difference, so one call takes only one value. Example: bandwidth
// and proxy both changed: first call takes bandwidth, second takes proxy, third returns false.
bool CPlayerSettings::IsChanged() {
  return TakeIfChanged(m_streamingBandwidth, m_saved.streamingBandwidth) ||
         TakeIfChanged(m_downloadPath, m_saved.downloadPath) || TakeIfChanged(m_proxyName, m_saved.proxyName) ||
         TakeIfChanged(m_useProxy, m_saved.useProxy) || TakeIfChanged(m_protocol, m_saved.protocol) ||
         TakeIfChanged(m_udpPort, m_saved.udpPort) || TakeIfChanged(m_proxyPort, m_saved.proxyPort) ||
         TakeIfChanged(m_bufferMs, m_saved.bufferMs) ||
         TakeIfChanged(m_performanceTradeoff, m_saved.performanceTradeoff) ||
         TakeIfChanged(m_viewMode, m_saved.viewMode) ||
         TakeIfChanged(m_promptFaceplateDownload, m_saved.promptFaceplateDownload) ||
         TakeIfChanged(m_upgradePromptDate, m_saved.upgradePromptDate) ||
         TakeIfChanged(m_cdrSimWriteSetting, m_saved.cdrSimWriteSetting) ||
         TakeIfChanged(m_cdImagePath, m_saved.cdImagePath);
}

void CPlayerSettings::TakeStoredPromptFaceplateDownload(int value) {
  // Setting both leaves no difference for IsChanged, while a later change by the user still shows.
  m_saved.promptFaceplateDownload = m_promptFaceplateDownload = value;
}

// Moves to the next level below the current value. Examples: 30 becomes 20, 100 becomes 56, 56
// becomes 40, 15 becomes 14, and anything above 112 becomes 112.
bool CPlayerSettings::LowerStreamingRate() {
  const int v = m_streamingBandwidth;
  if (v <= 14) return false;
  if (v <= 18) m_streamingBandwidth = 14;
  else if (v <= 20) m_streamingBandwidth = 18;
  else if (v <= 40) m_streamingBandwidth = 20;
  else if (v <= 56) m_streamingBandwidth = 40;
  else if (v <= 112) m_streamingBandwidth = 56;
  else m_streamingBandwidth = 112;
  return true;
}
