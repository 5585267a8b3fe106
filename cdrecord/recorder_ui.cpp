#include "cdrecord/recorder_ui.h"

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "framework/browse_for_folder.h"
#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/window_registry.h"

namespace cdrecord {

namespace {

class CPlayerRecorderUi : public CRecorderUi {
 public:
  int Message(unsigned stringId, uint32_t type, const std::string& argument) override {
    return framework::MessageBoxFormatted(stringId, type, argument);
  }

  // The warnings have no window of their own yet: a headless run answers them from its script,
  // an interactive one takes their default button.
  int Dialog(unsigned templateId, int defaultButton, std::vector<int>& clicks) override {
    if (!framework::TestAnswers::Active()) return defaultButton;
    const std::string key = "dlg:" + std::to_string(templateId);
    const std::optional<std::string> answer = framework::TestAnswers::Take(key);
    if (!answer) {
      framework::TestAnswers::Report(key, "cancel");
      return framework::IDCANCEL;
    }
    framework::TestAnswers::Report(key, *answer);
    std::istringstream ids(*answer);
    for (int id; ids >> id;) clicks.push_back(id);
    if (clicks.empty()) return framework::IDCANCEL;
    const int button = clicks.back();
    clicks.pop_back();
    return button;
  }

  bool ChooseFolder(std::string& folder) override {
    return framework::BrowseForFolder(nullptr, folder, std::string()) != 0;
  }

  void EnableOwner(platform::HWND owner, bool enable) override {
    if (!owner || !platform::IsWindow(owner)) return;
    if (auto* window = dynamic_cast<framework::CWnd*>(platform::WindowProcedureOf(owner))) window->EnableWindow(enable);
  }

  bool CancelsPhase(unsigned templateId) override {
    if (!framework::TestAnswers::Active()) return false;
    const std::string key = "dlg:" + std::to_string(templateId);
    const std::optional<std::string> answer = framework::TestAnswers::Take(key);
    if (!answer) return false;
    framework::TestAnswers::Report(key, *answer);
    return std::atoi(answer->c_str()) == framework::IDCANCEL;
  }
};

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
  return RecorderUi().Message(stringId, type, argument);
}

}  // namespace cdrecord
