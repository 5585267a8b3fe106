#pragma once
// The progress windows of the organizer's walks, modeless: "Scanning Drives..." while a scan
// walks and "Searching..." while a missing track is looked for. Cancel does not close them: it
// asks the organizer to cancel (any thread may be walking), and the walk's owner destroys the
// window when the walk has stopped. User-interface thread, like their windows.
#include <functional>
#include <string>

#include "framework/dialog.h"

namespace organizer {

// Runs the organizer's cancel request.
using CancelRequest = std::function<void()>;

class CScanDrivesDlg : public framework::CDialog {
 public:
  explicit CScanDrivesDlg(CancelRequest cancel, framework::CWnd* parent = nullptr);
  // The text of static 1181; before or after the window is made.
  void SetMessage(const std::string& text);
  void OnCancel() override;
  bool OnInitDialog() override;

 private:
  CancelRequest m_cancel;
  std::string m_message;  // empty keeps the template's
};

class CSearchingDlg : public framework::CDialog {
 public:
  explicit CSearchingDlg(CancelRequest cancel, framework::CWnd* parent = nullptr);
  // "Searching for track 'NAME'...".
  void SetTrackName(const std::string& name);
  void OnCancel() override;
  bool OnInitDialog() override;

 private:
  CancelRequest m_cancel;
  std::string m_text;
};

// Moves dialog so that its centre falls on the centre of over's rectangle.
void CenterOver(framework::CWnd* dialog, framework::CWnd* over);

}  // namespace organizer
