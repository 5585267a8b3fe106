// Test program: panel_labels_window FOLDER PAGE TRACK. The Music Organizer window on the display
// (its catalogue in FOLDER) with TRACK in the pool and in the track list "Mix", on its Track
// Pool page (PAGE 0) or Track Lists page (PAGE 1). Once the page's fills have ended, the track's
// details and (on the Track Lists page) the list's totals are shown and the page has reached the
// screen, it prints "label ID LEFT TOP RIGHT BOTTOM TEXT" for each label (its rectangle on the
// screen and the text the page reads back from it), then "ready", and runs until ended.
#include <QApplication>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework_screen/virtual_display.h"
#include "organizer/pages/track_lists_page.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer_test_program.h"
#include "platform/qt_message_pump.h"
#include "resources/organizer_ids.h"

using organizertest::PumpUntilTrue;

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string folder = argv[1], track = argv[3];
  const bool listsPage = std::string(argv[2]) == "1";
  QApplication application(argc, argv);
  organizertest::OrganizerTestProgram program;
  if (!program.Started()) return 3;
  framework::CWnd& player = program.Player();
  organizer::TrackListPtr mix;
  std::unique_ptr<COrganizerSheet> sheet = program.OpenOrganizer(folder, track, mix);
  if (!sheet) return 4;
  mix->InsertPath(0, track);
  if (!mix->SaveFile()) return 6;
  if (!sheet->ShowPage(listsPage ? kTrackListsPage : kTrackPoolPage, &player)) return 7;
  sheet->MoveWindow(framework::CRect{20, 20, 20 + 700, 20 + 500});

  std::vector<unsigned> labels;
  std::function<bool()> filled;
  organizer::COrganizerPage* page = nullptr;
  if (listsPage) {
    auto* lists = dynamic_cast<organizer::CTrackListsPage*>(sheet->GetPage(kTrackListsPage));
    if (!lists) return 8;
    page = lists;
    labels = {IDC_TRACK_LISTS_TITLE,     IDC_TRACK_LISTS_ARTIST,      IDC_TRACK_LISTS_ALBUM,     IDC_TRACK_LISTS_PATH,
              IDC_TRACK_LISTS_LIST_NAME, IDC_TRACK_LISTS_TRACK_COUNT, IDC_TRACK_LISTS_TOTAL_TIME};
    filled = [lists] {
      return !lists->IsTreeFilling() && !lists->IsLoading() && !lists->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME).empty() &&
             !lists->GetDlgItemText(IDC_TRACK_LISTS_ARTIST).empty();
    };
  } else {
    auto* pool = dynamic_cast<organizer::CTrackPoolPage*>(sheet->GetPage(kTrackPoolPage));
    if (!pool) return 8;
    page = pool;
    labels = {IDC_TRACK_POOL_TITLE, IDC_TRACK_POOL_ARTIST, IDC_TRACK_POOL_ALBUM, IDC_TRACK_POOL_PATH};
    filled = [pool] { return !pool->IsLoading() && !pool->GetDlgItemText(IDC_TRACK_POOL_ARTIST).empty(); };
  }
  if (!PumpUntilTrue(filled)) return 9;
  if (!PumpUntilTrue([page] { return screentest::PaintedOnScreen(*page); })) return 10;
  // Paints that the fills' last texts asked for reach the screen too.
  for (int round = 0; round < 20; ++round) platform::WaitAndPumpMessages(5);
  if (!screentest::PaintedOnScreen(*page)) return 11;

  for (const unsigned id : labels) {
    framework::CRect rect;
    page->GetDlgItem(id)->GetWindowRect(rect);
    std::printf("label %u %d %d %d %d %s\n", id, rect.left, rect.top, rect.right, rect.bottom, page->GetDlgItemText(id).c_str());
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const int result = platform::RunMessageLoop();
  sheet->DestroyWindow();
  return result;
}
