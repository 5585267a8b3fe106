// Test program: the "Scan for Tracks" dialog on the display, offering the drives "/home/ann/" and
// "/" and the default folder "/tracks/". Once it has reached the screen it prints
// "ready UNITX UNITY" (its base units), then "control ID LEFT TOP RIGHT BOTTOM" on the screen for
// each button and the combo, and runs until it is ended.
#include <QApplication>
#include <cstdio>

#include "framework/message_box.h"
#include "framework/win_app.h"
#include "framework_screen/virtual_display.h"
#include "organizer/window/scan_tracks_dlg.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/organizer_scan_ids.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  testsupport::AppResourceModuleScope program(testsupport::CompiledModule(resources::TavoroPlayer()));
  organizer::CScanTracksDlg dialog({"/home/ann/", "/"});
  dialog.m_strDefaultFolder = "/tracks/";
  if (!dialog.CreateFromTemplate()) return 1;
  dialog.ShowWindow(framework::SW_SHOW);
  while (!screentest::PaintedOnScreen(dialog)) {
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
  }
  std::printf("ready %d %d\n", dialog.BaseUnits().cx, dialog.BaseUnits().cy);
  for (const unsigned id : {static_cast<unsigned>(framework::IDOK), static_cast<unsigned>(framework::IDCANCEL), unsigned{IDC_SCAN_BROWSE},
                            unsigned{IDC_SCAN_FOLDER_COMBO}}) {
    framework::CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(rect);
    std::printf("control %u %d %d %d %d\n", id, rect.left, rect.top, rect.right, rect.bottom);
  }
  framework::CPoint client{0, 0};
  dialog.ClientToScreen(client);
  std::printf("client %d %d\n", client.x, client.y);
  std::fflush(stdout);
  return platform::RunMessageLoop();
}
