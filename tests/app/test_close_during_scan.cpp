// The player closed (its close box, a logout's SIGTERM) while the organizer's Scan walks a
// folder: the walk dispatches this thread's messages, so the close comes in the middle of it. The
// close cancels the walk and waits for it to end before the organizer goes; the walk wrote into
// the freed organizer before.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <string>

#include "app/main_frame.h"
#include "foundation/program_folders.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/file_lock.h"
#include "player_fixture.h"

namespace {

class CloseDuringScanTest : public apptest::InProcessPlayer {};

TEST_F(CloseDuringScanTest, ACloseDuringTheWalkCancelsItAndWaitsForItsEnd) {
  auto* frame = dynamic_cast<app::CMainFrame*>(framework::AfxGetMainWnd());
  ASSERT_NE(frame, nullptr);
  COrganizerSheet* organizer = frame->GetOrganizer();
  ASSERT_NE(organizer, nullptr);
  const std::string music = File("music/");
  std::filesystem::create_directories(music);
  for (const char* name : {"one.mp3", "two.mp3", "three.mp3"})
    std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_44k_switched_blocks.mp3", music + name);

  organizer->ScanForTracks(0, nullptr);  // the pool's first load, before the lock is held
  // The catalogue's folder lock is held here, so the walk's save waits for it: the walk is still
  // under way when the close comes, whatever this machine's speed.
  const std::filesystem::path pool = organizer->GetPoolFilePath();
  platform::FileLock held;
  ASSERT_TRUE(held.Acquire((pool.parent_path() / foundation::kCatalogueLockFileName).string(), false));
  bool closeAsked = false;
  QTimer::singleShot(0, [&] {
    frame->SendMessage(platform::WM_CLOSE);
    closeAsked = true;
    held.Release();
  });
  organizer->ScanForTracks(1, music.c_str());
  EXPECT_TRUE(closeAsked) << "the walk ended before the close came";
  // The close comes again once the walk is over, and the player's window goes.
  EXPECT_TRUE(PumpUntil([] {
    framework::CWnd* main = framework::AfxGetMainWnd();
    return main == nullptr || main->GetSafeHwnd() == nullptr;
  }));
}

}  // namespace
