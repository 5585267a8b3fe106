/*
 * Supplies the player's CRecorderUi, which answers the recorders through the framework's message
 * boxes, modal dialogs and folder picker, and the switch that lets another implementation replace
 * it. RecorderUi reads an atomic pointer and falls back to a single function-local player
 * instance, so a null pointer always yields the player's. The message shorthands pass through
 * RecorderUi, so they follow whichever implementation is installed when they are called.
 */
#include "cdrecord/recorder_ui.h"

#include <atomic>
#include <cstdlib>

#include "framework/browse_for_folder.h"
#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/window_registry.h"

namespace cdrecord {

namespace {

// A modal dialog of a template that notes which of its controls other than OK and Cancel were
// clicked, in order, for the caller to act on.
class CClickRecordingDialog : public framework::CDialog {
 public:
  CClickRecordingDialog(unsigned templateId, std::vector<int>& clicks) : CDialog(templateId), m_clicks(clicks) {}

 protected:
  bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override {
    const unsigned id = framework::LOWORD(wParam);
    // OK and Cancel are not recorded because they close the dialog, and DoModal's result already
    // reports them.
    if (id != framework::IDOK && id != framework::IDCANCEL) m_clicks.push_back(static_cast<int>(id));
    return CDialog::OnCommand(wParam, lParam);
  }

 private:
  std::vector<int>& m_clicks;
};

// The framework's window of a handle; null for none or one that is gone.
framework::CWnd* WindowOf(platform::HWND handle) {
  // A handle that no longer names a window yields null before any lookup is tried.
  if (!handle || !platform::IsWindow(handle)) return nullptr;
  // The cast gives null when the handle's procedure object is not a framework window.
  return dynamic_cast<framework::CWnd*>(platform::WindowProcedureOf(handle));
}

class CPlayerRecorderUi : public CRecorderUi {
 public:
  int Message(platform::HWND owner, unsigned stringId, uint32_t type, const std::string& argument) override {
    return framework::MessageBoxFormattedOver(WindowOf(owner), stringId, type, argument);
  }

  // A headless run answers the dialog from its script (framework/test_answers.h).
  int Dialog(unsigned templateId, int defaultButton, std::vector<int>& clicks) override {
    CClickRecordingDialog dialog(templateId, clicks);
    const int button = dialog.DoModal();
    // A negative result from DoModal is replaced by defaultButton, as if that button had closed
    // the dialog.
    return button < 0 ? defaultButton : button;
  }

  bool ChooseFolder(std::string& folder) override {
    // Any nonzero result from the picker counts as a chosen folder.
    return framework::BrowseForFolder(nullptr, folder, std::string()) != 0;
  }

  void EnableOwner(platform::HWND owner, bool enable) override {
    if (framework::CWnd* window = WindowOf(owner)) window->EnableWindow(enable);
  }

  bool CancelsPhase(unsigned templateId) override {
    if (!framework::TestAnswers::Active()) return false;
    // Each progress template has its own scripted key, for example "dlg:377" for template 377.
    const std::string key = "dlg:" + std::to_string(templateId);
    // Take consumes the answer, so each scripted answer applies to one phase only.
    const std::optional<std::string> answer = framework::TestAnswers::Take(key);
    if (!answer) return false;
    framework::TestAnswers::Report(key, *answer);
    // The answer text is parsed with atoi, so text that is not a number reads as 0.
    return std::atoi(answer->c_str()) == framework::IDCANCEL;
  }
};

// Atomic, so SetRecorderUi and RecorderUi need no lock between them.
std::atomic<CRecorderUi*> g_installed{nullptr};

}  // namespace

CRecorderUi& PlayerRecorderUi() {
  static CPlayerRecorderUi ui;
  return ui;
}

CRecorderUi& RecorderUi() {
  CRecorderUi* installed = g_installed.load();
  return installed ? *installed : PlayerRecorderUi();
}

void SetRecorderUi(CRecorderUi* ui) { g_installed.store(ui); }

int RecorderMessage(unsigned stringId, uint32_t type, const std::string& argument) {
  return RecorderMessageOver(nullptr, stringId, type, argument);
}

int RecorderMessageOver(platform::HWND owner, unsigned stringId, uint32_t type, const std::string& argument) {
  return RecorderUi().Message(owner, stringId, type, argument);
}

}  // namespace cdrecord
