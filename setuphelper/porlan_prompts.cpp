#include "setuphelper/porlan_prompts.h"

#include <cstdio>

#include "framework/control.h"
#include "framework/dialog.h"
#include "framework/gui_toolkit.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/screen_depth.h"
#include "platform/mutex.h"
#include "platform/registry.h"
#include "platform/window_messages.h"
#include "resources/porlan_resource.h"
#include "resources/porlan_resources.h"
#include "setuphelper/browser_probe.h"
#include "setuphelper/display_warning.h"
#include "setuphelper/previous_install.h"

namespace setuphelper {

namespace {

constexpr const char* kSettingsKey = "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings";
constexpr const char* kStreamingBandwidth = "Streaming Bandwidth";
constexpr int kBackResult = 12;

struct RateChoice {
  platform::UINT radio;
  uint32_t kbps;
};
constexpr RateChoice kRateChoices[] = {{IDC_RATE_14K, 14},   {IDC_RATE_28K, 20},    {IDC_RATE_56K, 40},
                                       {IDC_RATE_ISDN1, 56}, {IDC_RATE_ISDN2, 112}, {IDC_RATE_T1, 1534}};

// The last rate chosen while the library is loaded; 24 until Next was pressed once.
platform::Mutex g_rateMutex;
uint32_t g_chosenRate GUARDED_BY(g_rateMutex) = 24;

// Porlan's dialogs centre themselves and stay above the setup's windows. The setup's window
// belongs to another module, so the screen stands for its client area.
class CPorlanDialog : public framework::CDialog {
 public:
  explicit CPorlanDialog(platform::UINT templateId) : CDialog(templateId) {}
  bool OnInitDialog() override {
    const framework::CRect client = framework::ScreenRect();
    framework::CRect own;
    GetWindowRect(own);
    MoveWindow(client.left + (client.Width() - own.Width()) / 2, client.top + (client.Height() - own.Height()) / 2,
               own.Width(), own.Height());
    SetTopmost();
    return true;
  }
};

class CDataRateDlg : public CPorlanDialog {
 public:
  CDataRateDlg() : CPorlanDialog(IDD_DATA_RATE) {}

  bool OnInitDialog() override {
    CPorlanDialog::OnInitDialog();
    CheckDlgButton(IDC_RATE_28K, framework::BST_CHECKED);
    return true;
  }
  void OnOK() override {
    for (const RateChoice& choice : kRateChoices) {
      if (IsDlgButtonChecked(choice.radio) == framework::BST_CHECKED) {
        platform::MutexLock guard(g_rateMutex);
        g_chosenRate = choice.kbps;
        break;
      }
    }
    EndDialog(1);
  }
  void OnCancel() override { EndDialog(kBackResult); }
};

// The caller's windows go on handling their messages while files are moved.
void PumpCallerMessages() {
  platform::MSG message;
  while (platform::PeekMessage(message, nullptr, true)) platform::DispatchMessage(message);
}

}  // namespace

void UsePorlanResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::string error;
    auto module = framework::ResourceModule::FromCompiled(resources::Porlan(), error);
    if (module)
      framework::SetAppResourceModule(std::move(module));
    else
      std::fprintf(stderr, "porlan resources: %s\n", error.c_str());
  });
}

int CheckBrowserRunningWithAlert() {
  const auto name = DefaultBrowserName();
  if (!name) return 1;
  if (!IsBrowserRunning(*name)) return 0;
  framework::GuiApplicationScope gui;
  // Without a display the user cannot be asked, and a browser is not closed unasked.
  if (!gui.Ready()) return 1;
  CPorlanDialog alert(IDD_BROWSER_ALERT);
  if (alert.DoModal() != framework::IDOK) return 1;
  AskBrowserToQuit(*name);
  return 0;
}

unsigned char PromptForDataRate() {
  framework::GuiApplicationScope gui;
  // Without a display the dialog cannot be made, which counts as a dialog that failed.
  int result = -1;
  if (gui.Ready()) {
    CDataRateDlg dialog;
    result = dialog.DoModal();
  }
  if (result != 0) {
    uint32_t rate;
    {
      platform::MutexLock guard(g_rateMutex);
      rate = g_chosenRate;
    }
    if (auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kSettingsKey)) {
      key->SetDword(kStreamingBandwidth, rate);
      key->Flush();
    }
  }
  return static_cast<unsigned char>(result);
}

bool PromptLess16BitDisplay() {
  // The screen's depth is known only once the toolkit has reached the display.
  framework::GuiApplicationScope gui;
  const auto warning = DisplayDepthWarning(framework::ScreenDepth());
  if (!warning) return true;
  // On a palette screen the box would stay blank, waiting for a key nobody knows to press.
  if (framework::UndrawableScreenDepth())
    std::fprintf(stderr, "%s\n", warning->c_str());
  else
    framework::MessageBoxWithCaption(*warning, "Alert", framework::MB_OK);
  return true;
}

unsigned char CheckForPreviousInstallWithQuestions(const std::string& folder, uint32_t editionType, bool quiet) {
  PreviousInstallCalls calls;
  calls.ask = [](uint32_t stringId) {
    framework::GuiApplicationScope gui;
    return framework::MessageBoxWithCaption(framework::LoadText(stringId), "Warning!",
                                            framework::MB_YESNO | framework::MB_ICONQUESTION | framework::MB_TOPMOST,
                                            stringId) == framework::IDYES;
  };
  calls.pump = PumpCallerMessages;
  // A count that is no number lists nothing; a name that does not load is passed over.
  uint32_t count = 0;
  try {
    count = static_cast<uint32_t>(std::stoul(framework::LoadText(IDS_OLD_FILE_COUNT)));
  } catch (const std::exception&) {
  }
  for (uint32_t i = 0; i < count && i < 1000; ++i) {
    const std::string name = framework::LoadText(IDS_OLD_FILE_FIRST + i);
    if (!name.empty()) calls.listedFiles.push_back(name);
  }
  return CheckForPreviousInstall(folder, editionType, quiet, calls);
}

}  // namespace setuphelper
