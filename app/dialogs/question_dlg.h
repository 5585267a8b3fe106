#pragma once
// A Yes/No question with the question icon (dialog 651): the caller sets the question and the
// caption, runs it modally and takes IDOK as Yes and IDCANCEL as No. An empty caption keeps
// the template's empty title.
#include <string>

#include "framework/dialog.h"

class CQuestionDlg : public framework::CDialog {
 public:
  explicit CQuestionDlg(framework::CWnd* parent = nullptr);

  std::string m_strQuestion;
  std::string m_strCaption;

  bool OnInitDialog() override;
  void DoDataExchange(framework::CDataExchange* pDX) override;
};
