#pragma once
// The About box (dialog 100): the program's title, its version in the display form with
// "  Preview 1", and the picture 635 drawn through mask 599 at the corner of control 1284.
#include <cstddef>
#include <string>

#include "app/dialogs/masked_picture.h"
#include "framework/dialog.h"

namespace app {

class CAboutDlg : public framework::CDialog {
 public:
  explicit CAboutDlg(framework::CWnd* parent = nullptr);

  // The program's version "a.(b*256+c).d" into buffer (at most length - 1 characters and a
  // terminator); false, with nothing written, without a version text.
  static bool GetFileVersion(char* buffer, size_t length);

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;

 private:
  std::string m_title;
  std::string m_version;
  std::string m_extra;
  CMaskedPicture m_picture;
};

}  // namespace app
