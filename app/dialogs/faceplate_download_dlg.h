#pragma once
// "Downloading Faceplate" (dialog 536): half a second after it opens (timer 1008) it fetches
// "<server address><name, percent-encoded>" into "<faceplate folder><name>.fpt" on a worker
// thread, which posts its progress and its end to the dialog. The dialog ends with IDOK once the
// file is in place and reads as a faceplate, with 0 after string 1390 when the download failed,
// and with IDCANCEL at Cancel, which stops the transfer and leaves no file. A failure never
// touches a faceplate file already there. In a headless run the download runs as on screen, and
// a scripted answer is pressed at the first progress report.
//
// Threads: the worker runs the transfer and only posts to the dialog's window; everything else
// runs on the user-interface thread.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/dialog.h"
#include "platform/thread.h"

namespace app {

class CFaceplateDownloadDlg : public framework::CDialog {
 public:
  static constexpr platform::UINT kStartTimer = 1008;
  static constexpr platform::UINT kStartDelayMs = 500;
  // No faceplate is larger; a longer reply fails before its body is read.
  static constexpr uint64_t kMaxFaceplateBytes = uint64_t{64} << 20;
  // The worker's reports: wParam done, lParam total (both -1: one read); wParam the outcome.
  static constexpr platform::UINT kProgressMessage = platform::WM_APP + 0x60;
  static constexpr platform::UINT kFinishedMessage = platform::WM_APP + 0x61;

  explicit CFaceplateDownloadDlg(framework::CWnd* parent = nullptr);
  // Stops a transfer that still runs and waits (bounded) for its thread.
  ~CFaceplateDownloadDlg() override;
  const framework::MessageMap* GetMessageMap() const override;

  // The address the name is appended to, the faceplate folder and the faceplate's name.
  void SetParams(const std::string& server, const std::string& folder, const std::string& name);

  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM);
  platform::LRESULT OnProgress(platform::WPARAM done, platform::LPARAM total);
  platform::LRESULT OnFinished(platform::WPARAM outcome, platform::LPARAM);

 protected:
  // Shows one report in the bar and the status text.
  virtual void ShowProgress(int64_t done, int64_t total);
  bool RunsWhileHeadless() const override { return true; }

 private:
  struct Transfer;
  friend void FaceplateDownloadProgress(int64_t done, int64_t total, void* context);
  void StartTransfer();
  void StopTransfer();

  std::string m_server;
  std::string m_folder;
  std::string m_name;
  int64_t m_total = 0;
  std::shared_ptr<Transfer> m_transfer;
  platform::Thread m_thread;
};

// The transfer's progress callback: posts (done, total) to the dialog of the transfer (context).
void FaceplateDownloadProgress(int64_t done, int64_t total, void* context);

}  // namespace app
