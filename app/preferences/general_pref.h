#pragma once
// The General page: the faceplate and download folders, faceplate downloading and whether the
// player opens in its expanded view. The folders are shown shortened to their fields; a field
// left as it was shown keeps the full path behind it.
#include <string>

#include "app/preferences/preference_page.h"

class CPlayerSettings;

namespace app {

class CGeneralPref : public CPreferencePage {
 public:
  explicit CGeneralPref(CPlayerSettings* settings);
  const framework::MessageMap* GetMessageMap() const override;

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
  // A typed download folder that is no existing folder.
  std::optional<PageRefusal> FindRefusal() override;
  void OnOK() override;

  void OnBrowseDownload();
  void OnBrowseFaceplate();

 private:
  // The path shortened to the field's width.
  std::string Shortened(unsigned field, const std::string& path);
  // The folder picker's choice, starting in start, or nothing when the user chose none.
  std::optional<std::string> PickFolder(const std::string& start);
  bool DownloadTextTyped() const { return m_downloadText != m_downloadShown; }

  CPlayerSettings* m_settings;
  std::string m_downloadText;  // what field 1038 holds
  std::string m_downloadPath;
  std::string m_downloadShown;  // the text the field was given, to tell a typed change
  std::string m_faceplateFolder;
  std::string m_faceplateAtOpening;
  std::string m_faceplateShown;
  int m_faceplateDownloading = 1;
  int m_expandedView = 1;
};

}  // namespace app
