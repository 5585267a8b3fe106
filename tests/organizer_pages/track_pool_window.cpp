// Test program: track_pool_window FOLDER. The Music Organizer window on the display with its
// Track Pool page (the catalogue kept in FOLDER, holding the tracks given after it). Once the
// page's load has ended and the page has reached the screen it prints "ready UNITX UNITY" (the
// page's base units), "control ID LEFT TOP RIGHT BOTTOM" on the screen for each of its
// controls, then "client X Y" (the page's client origin on the screen), and runs until ended.
#include <QApplication>
#include <cstdio>
#include <string>

#include "framework_screen/virtual_display.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer_test_program.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/organizer_ids.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  QApplication application(argc, argv);
  organizertest::OrganizerTestProgram program;
  if (!program.Started()) return 1;
  framework::CWnd& player = program.Player();
  const std::unique_ptr<COrganizerSheet> loaded = program.LoadOrganizer(argv[1]);
  COrganizerSheet& sheet = *loaded;
  for (int i = 2; i < argc; ++i) sheet.AddTrackFile(argv[i]);
  organizer::CTrackPoolPage* page = organizertest::ShowLoadedTrackPool(sheet, player);
  if (!page) return 1;
  std::printf("ready %d %d\n", page->BaseUnits().cx, page->BaseUnits().cy);
  for (const unsigned id : {IDC_TRACK_POOL_LIST, IDC_TRACK_POOL_PLAY, IDC_TRACK_POOL_SCAN, IDC_TRACK_POOL_DELETE, IDC_TRACK_POOL_FILTER,
                            IDC_TRACK_POOL_ART_FRAME, IDC_TRACK_POOL_TITLE, IDC_TRACK_POOL_PATH}) {
    framework::CRect rect;
    page->GetDlgItem(id)->GetWindowRect(rect);
    std::printf("control %u %d %d %d %d\n", id, rect.left, rect.top, rect.right, rect.bottom);
  }
  framework::CPoint client{0, 0};
  page->ClientToScreen(client);
  std::printf("client %d %d\n", client.x, client.y);
  std::fflush(stdout);
  const int result = platform::RunMessageLoop();
  sheet.DestroyWindow();
  return result;
}
