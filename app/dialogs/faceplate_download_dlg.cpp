#include "app/dialogs/faceplate_download_dlg.h"

#include "faceplate/faceplate_file.h"
#include "foundation/http_download.h"
#include "foundation/percent_encode.h"
#include "framework/message_box.h"
#include "framework/progress_ctrl.h"
#include "framework/resource/resource_module.h"
#include "platform/window_messages.h"
#include "resources/player_dialog_ids.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

constexpr char kFaceplateSuffix[] = ".fpt";
// A cancelled transfer ends within a moment (its connection is shut); this bounds the wait.
constexpr int64_t kStopWaitMs = 5000;

}  // namespace

// What the worker needs, shared so that a worker that outlives its wait still has it.
struct CFaceplateDownloadDlg::Transfer {
  platform::HWND dialog = nullptr;
  foundation::DownloadRequest request;
  platform::HttpCancel cancel;
};

CFaceplateDownloadDlg::CFaceplateDownloadDlg(framework::CWnd* parent) : CDialog(IDD_FACEPLATE_DOWNLOAD, parent) {}

CFaceplateDownloadDlg::~CFaceplateDownloadDlg() { StopTransfer(); }

const framework::MessageMap* CFaceplateDownloadDlg::GetMessageMap() const {
  using D = CFaceplateDownloadDlg;
  static const framework::MessageMap map(framework::CDialog::StaticMap(), {
      framework::MapMessage<D>(platform::WM_TIMER, &D::OnTimer),
      framework::MapMessage<D>(kProgressMessage, &D::OnProgress),
      framework::MapMessage<D>(kFinishedMessage, &D::OnFinished),
  });
  return &map;
}

void CFaceplateDownloadDlg::SetParams(const std::string& server, const std::string& folder, const std::string& name) {
  m_server = server;
  m_folder = folder;
  m_name = name;
}

bool CFaceplateDownloadDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(kStartTimer, kStartDelayMs);
  return true;
}

platform::LRESULT CFaceplateDownloadDlg::OnTimer(platform::WPARAM id, platform::LPARAM) {
  if (id != kStartTimer) return 0;
  KillTimer(kStartTimer);
  if (!m_transfer && !IsEnded()) StartTransfer();
  return 0;
}

void CFaceplateDownloadDlg::StartTransfer() {
  auto transfer = std::make_shared<Transfer>();
  transfer->dialog = m_hWnd;
  transfer->request.url = m_server + foundation::PercentEncode(m_name);
  transfer->request.folder = m_folder;
  transfer->request.localName = m_name + kFaceplateSuffix;
  transfer->request.maxBytes = kMaxFaceplateBytes;
  transfer->request.cancel = &transfer->cancel;
  // Only a file the player can open as a faceplate, with all of its images, takes the name: a
  // server's file may be cut short although its length was as announced.
  transfer->request.accept = [](const std::string& path) {
    CFaceplateFile file;
    return file.Open(path, false) && file.EntriesLieInFile();
  };
  m_transfer = transfer;
  const bool started = m_thread.Start([transfer] {
    platform::NameCurrentThread("faceplate get");
    const foundation::DownloadOutcome outcome = foundation::HttpDownloadTo(transfer->request, FaceplateDownloadProgress, transfer.get());
    platform::PostMessage(transfer->dialog, kFinishedMessage, static_cast<platform::WPARAM>(outcome), 0);
  });
  if (!started) {
    m_transfer.reset();
    OnFinished(static_cast<platform::WPARAM>(foundation::DownloadOutcome::kFailed), 0);
  }
}

void CFaceplateDownloadDlg::StopTransfer() {
  if (!m_transfer) return;
  m_transfer->cancel.Cancel();
  // The worker has its own share of the transfer: when it does not end in time it is left to end
  // by itself.
  if (!m_thread.Join(kStopWaitMs)) m_thread.Detach();
  m_transfer.reset();
}

void FaceplateDownloadProgress(int64_t done, int64_t total, void* context) {
  const auto* transfer = static_cast<const CFaceplateDownloadDlg::Transfer*>(context);
  platform::PostMessage(transfer->dialog, CFaceplateDownloadDlg::kProgressMessage, static_cast<platform::WPARAM>(done),
                        static_cast<platform::LPARAM>(total));
}

platform::LRESULT CFaceplateDownloadDlg::OnProgress(platform::WPARAM done, platform::LPARAM total) {
  if (IsEnded()) return 0;
  ShowProgress(static_cast<int64_t>(done), static_cast<int64_t>(total));
  PressScriptedAnswer();
  return 0;
}

void CFaceplateDownloadDlg::ShowProgress(int64_t done, int64_t total) {
  framework::CProgressCtrl bar(GetDlgItem(IDC_FACEPLATE_PROGRESS));
  if (done < 0 && total < 0) {
    std::string text;
    framework::LoadString(IDS_FACEPLATE_WAIT, text);
    SetDlgItemText(IDC_FACEPLATE_STATUS, text);
    return;
  }
  if (done == 0) {
    m_total = total;
    bar.SetRange(0, static_cast<int>(total / 100));
    return;
  }
  bar.SetPos(static_cast<int>(done / 100));
  SetDlgItemText(IDC_FACEPLATE_STATUS, framework::FormatString(IDS_FACEPLATE_RECEIVED, std::to_string(done), std::to_string(m_total)));
}

platform::LRESULT CFaceplateDownloadDlg::OnFinished(platform::WPARAM outcome, platform::LPARAM) {
  if (IsEnded()) return 0;
  // The worker has posted its last message: it ends at once.
  if (m_transfer && !m_thread.Join(kStopWaitMs)) m_thread.Detach();
  m_transfer.reset();
  switch (static_cast<foundation::DownloadOutcome>(outcome)) {
    case foundation::DownloadOutcome::kDone: EndDialog(framework::IDOK); return 0;
    case foundation::DownloadOutcome::kCancelled: EndDialog(framework::IDCANCEL); return 0;
    case foundation::DownloadOutcome::kFolderFailed:
      framework::MessageBoxFormatted(IDS_FACEPLATE_FOLDER_FAILED, framework::MB_OK, m_folder);
      break;
    case foundation::DownloadOutcome::kFailed: break;
  }
  framework::AfxMessageBox(IDS_FACEPLATE_DOWNLOAD_FAILED);
  EndDialog(0);
  return 0;
}

void CFaceplateDownloadDlg::OnCancel() {
  StopTransfer();
  EndDialog(framework::IDCANCEL);
}

}  // namespace app
