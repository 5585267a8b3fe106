#pragma once
// "Select An Audio Image" (dialog 502): lists a track's song files by data rate and kind of
// coding, preselects the one of the highest bit rate, and lets the user choose it and whether
// the entire song or the clip within it plays. The media object is not owned and must outlive
// the dialog; the engine runs it modally and waits meanwhile.
#include <string>

#include "framework/dialog.h"

namespace engine {
class CMediaNode;
class CMediaFormat;
}  // namespace engine

namespace app {

// One list line: the data-rate name of bitRateKbps, " - ", and "Uncompressed" for linear PCM,
// else "Compressed".
std::string SongFileLine(uint32_t bitRateKbps, uint32_t codecType);

class CSelectAudioImageDlg : public framework::CDialog {
 public:
  CSelectAudioImageDlg(engine::CMediaNode* media, framework::CWnd* parent);

  // Both meaningful after IDOK.
  int GetSongFileIndex() const { return m_songFileIndex; }
  int GetClipFlag() const { return m_clipFlag; }

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // Checks "clip" alone (and disables "entire song") for a clip, else "entire song".
  void ShowKind(uint32_t songKind);
  // LBN_SELCHANGE shows the chosen song file's kind; LBN_DBLCLK is OK.
  void OnListNotification(unsigned code);
  bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

  engine::CMediaNode* m_media;
  int m_songFileIndex = 0;
  int m_clipFlag = 0;
};

}  // namespace app
