#pragma once
// The player's settings: the preferences record read from and written to section "Settings" of
// the application's profile, with a saved copy of most values to tell whether the user changed
// something. One object lives in the application; media objects reach it through their owner.
// Not synchronised: the user-interface thread loads, changes and saves it.
#include <string>

#include "foundation/app_profile.h"
#include "foundation/player_prefs.h"

inline constexpr const char* kSettingsSection = "Settings";
// Values of the section that CD recording reads as well.
inline constexpr const char* kCdrSimWriteSetting = "CDR_SIM_WRITE_SETTING";
inline constexpr const char* kCdImagePath = "CD image path";
// Non-zero (the default, 1): a track's missing faceplate is offered for download.
inline constexpr const char* kPromptFaceplateDownload = "Prompt Faceplate download";

class CPlayerSettings : public CPlayerPrefs {
 public:
  // Works on the program's profile and looks for "Tracks" and "FacePlates" in the program's
  // folder.
  CPlayerSettings();
  // Works on the given profile, with programFolder (ending in a separator) as the program's
  // folder.
  CPlayerSettings(CAppProfile& profile, std::string userFolder);

  // Reads every value, missing ones with their load defaults, and takes them as the saved copy.
  // Creates the "Tracks" and "FacePlates" folders and makes the download folder the current
  // folder (the user's "Tracks" folder when the stored one cannot be entered, or has letters the
  // code page lacks: the path as read names no folder of the user's).
  bool Load();
  // Writes every value; the folder paths are flushed to disk at once. The saved copy stays. A
  // download folder the code page could not hold stays stored as it was while the "Tracks"
  // folder that stood in for it is still the download path.
  bool Save();
  // True when some value differs from its saved copy; that one value (the first in a fixed
  // order) is then taken as saved, so a later call finds any further changed value.
  bool IsChanged();
  // "Prompt Faceplate download" as the faceplate prompt wrote it into the profile itself: the
  // value and its saved copy both, so that the user's later change back is seen and saved.
  void TakeStoredPromptFaceplateDownload(int value);

  // Steps "Streaming Bandwidth" down one level (112, 56, 40, 20, 18, 14); false when it was
  // already 14 or below.
  bool LowerStreamingRate();

 private:
  struct SavedCopy {
    int streamingBandwidth = 0;
    Text downloadPath;
    Text proxyName;
    int useProxy = 0;
    int protocol = 0;
    int udpPort = 0;
    int proxyPort = 0;
    int bufferMs = 0;
    int performanceTradeoff = 0;
    int viewMode = 0;
    int promptFaceplateDownload = 0;
    uint32_t upgradePromptDate = 0;
    int cdrSimWriteSetting = 0;
    Text cdImagePath;
  };

  int ReadInt(const char* entry, int loadDefault) const;
  Text ReadText(const char* entry, const std::string& loadDefault) const;
  std::string TracksFolder() const;

  CAppProfile& m_profile;
  std::string m_userFolder;
  SavedCopy m_saved;
  // The stored "Download Path" that Load could not read whole, in its stored form.
  std::optional<std::string> m_downloadPathNotHeld;
};
