// Test program: an organizer on its Track Lists page with one track in the pool and one list.
// It presses on the track's row, pulls it over the list's tree item and holds it there, the
// row's drag image in flight. The image it expects to see (the row drawn as a drag image, and
// its mask) goes to FOLDER/drag.png and FOLDER/mask.png; then it prints "ready X Y", the
// image's top-left corner on the screen, and runs until it is ended.
//
// drag_image_window FOLDER TRACK
#include <QApplication>
#include <QImage>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/image_list.h"
#include "framework/resource/resource_module.h"
#include "framework/win_app.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_lists_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer_test_program.h"
#include "platform/qt_message_pump.h"
#include "resources/player_resources.h"

using namespace framework;

using organizertest::PumpUntilTrue;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string folder = argv[1], track = argv[2];
  QApplication application(argc, argv);
  organizertest::OrganizerTestProgram program;
  if (!program.Started()) return 3;
  CWnd& player = program.Player();

  organizer::TrackListPtr mix;
  std::unique_ptr<COrganizerSheet> sheet = program.OpenOrganizer(folder, track, mix);
  if (!sheet) return 4;
  if (!sheet->ShowPage(kTrackListsPage, &player)) return 6;
  sheet->MoveWindow(CRect{40, 40, 40 + 640, 40 + 440});
  auto* page = dynamic_cast<organizer::CTrackListsPage*>(sheet->GetPage(kTrackListsPage));
  if (!page) return 7;
  organizer::CTrackListCtrl& view = page->ListView();
  organizer::CTrackTreeCtrl& tree = page->Tree();
  if (!PumpUntilTrue([&] {
        return !page->IsTreeFilling() && !page->IsLoading() && view.GetItemCount() == 1 && tree.GetRootItem() != nullptr;
      }))
    return 8;

  // The image the drag shows: the row in its plain colours.
  view.DeselectItem(-1);
  std::unique_ptr<CImageList> expected(view.CreateDragImage(0));
  if (!expected) return 9;
  expected->ImagePixels(0).save(QString::fromStdString(folder + "drag.png"));
  expected->MaskPixels(0).save(QString::fromStdString(folder + "mask.png"));

  CRect row, item;
  view.GetItemRect(0, &row, LVIR_LABEL);
  const CPoint press{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  view.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  view.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 12, press.y + 3));
  if (!page->IsDragging()) return 10;
  tree.GetItemRect(tree.GetRootItem(), &item, true);
  CPoint over{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  tree.ClientToScreen(over);
  page->ScreenToClient(over);
  page->SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
  if (!PumpUntilTrue([] { return CImageList::GetDragState().shown; })) return 11;
  const CImageList::DragState state = CImageList::GetDragState();
  std::printf("ready %d %d\n", state.screenTopLeft.x, state.screenTopLeft.y);
  std::fflush(stdout);
  return platform::RunMessageLoop();
}
