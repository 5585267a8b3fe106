#pragma once
// The Download File dialog: one line per download entry the media object offers, the entry a
// CD-rate line or below preselected; OK takes the selected entry.
#include "framework/dialog.h"

namespace engine {
class CMediaNode;
}

namespace app {

class CDownloadFileDlg : public framework::CDialog {
 public:
  CDownloadFileDlg(engine::CMediaNode* media, framework::CWnd* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  // The entry chosen with OK, or -1.
  int GetChosenIndex() const { return m_chosen; }

 private:
  engine::CMediaNode* m_media;
  int m_chosen = -1;
};

}  // namespace app
