// Test program: the "Scan for Tracks" dialog on the display, offering the drives "/home/ann/" and
// "/" and the default folder "/tracks/". Once it has reached the screen it prints
// "ready UNITX UNITY" (its base units), then "control ID LEFT TOP RIGHT BOTTOM" on the screen for
// each button and the combo, and runs until it is ended.
// With the arguments "missing PATH" it shows the Missing Track dialog for PATH instead and, once
// on the screen, prints "dialog LEFT TOP RIGHT BOTTOM", "control ID LEFT TOP RIGHT BOTTOM" for
// the missing text, "ink LEFT RIGHT BOTTOM in WIDTH HEIGHT" (where its label's lines put ink, in
// its text room of that size: testsupport::InkReachOf), "line TEXT" for each line and "ready".
#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <string>

#include "framework/message_box.h"
#include "framework/win_app.h"
#include "framework_screen/virtual_display.h"
#include "organizer/window/missing_track_dlg.h"
#include "organizer/window/scan_tracks_dlg.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/organizer_scan_ids.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/label_lines.h"

namespace {

void AwaitOnScreen(framework::CWnd& window) {
  while (!screentest::PaintedOnScreen(window)) {
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
  }
}

int ShowMissingTrack(const std::string& path) {
  organizer::CMissingTrackDlg dialog;
  dialog.m_strText = path;
  if (!dialog.CreateFromTemplate()) return 1;
  dialog.ShowWindow(framework::SW_SHOW);
  AwaitOnScreen(dialog);
  framework::CRect rect;
  dialog.GetWindowRect(rect);
  std::printf("dialog %d %d %d %d\n", rect.left, rect.top, rect.right, rect.bottom);
  framework::CWnd* text = dialog.GetDlgItem(IDC_MISSING_TEXT);
  text->GetWindowRect(rect);
  std::printf("control %u %d %d %d %d\n", unsigned{IDC_MISSING_TEXT}, rect.left, rect.top, rect.right, rect.bottom);
  const QLabel& label = *qobject_cast<QLabel*>(text->Widget());
  const testsupport::InkReach ink = testsupport::InkReachOf(label);
  std::printf("ink %d %d %d in %d %d\n", ink.left, ink.right, ink.bottom, label.contentsRect().width(), label.contentsRect().height());
  for (const QString& line : testsupport::LaidOutLines(label)) std::printf("line %s\n", line.toStdString().c_str());
  std::printf("ready\n");
  std::fflush(stdout);
  return platform::RunMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::CWinApp app("Tavoro MusicPlayer");
  app.SetRegistryKey("Tavoro Audio");
  testsupport::AppResourceModuleScope program(testsupport::CompiledModule(resources::TavoroPlayer()));
  if (argc > 2 && std::string(argv[1]) == "missing") return ShowMissingTrack(argv[2]);
  organizer::CScanTracksDlg dialog({"/home/ann/", "/"});
  dialog.m_strDefaultFolder = "/tracks/";
  if (!dialog.CreateFromTemplate()) return 1;
  dialog.ShowWindow(framework::SW_SHOW);
  AwaitOnScreen(dialog);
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
