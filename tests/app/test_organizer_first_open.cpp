// The Music Organizer opened before the first run's timer came: its pages wait for the first
// run's load, and the timer that starts it waits for an idle queue, which a download's reports
// can keep busy until the download ends. Opening the organizer starts the first run at once, its
// question first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "foundation/program_folders.h"
#include "organizer/window/organizer_sheet.h"
#include "player_fixture.h"

namespace {

// The page the organizer is opened on: 0 Track Pool, 1 Track Lists, 2 Record Tracks.
class OrganizerFirstOpenTest : public apptest::InProcessPlayer, public testing::WithParamInterface<int> {
 protected:
  // The rest of the program's tests expect a player that has run before, with an empty catalogue.
  void TearDown() override {
    InProcessPlayer::TearDown();
    if (!m_track.empty()) std::filesystem::remove(m_track);
    for (std::string file : m_catalogue) media::CSongList().Save(&file);
  }
  std::string m_track;
  std::vector<std::string> m_catalogue;
};

TEST_P(OrganizerFirstOpenTest, TheOrganizerShownBeforeTheTimerStartsTheFirstRunItself) {
  auto* frame = dynamic_cast<app::CMainFrame*>(framework::AfxGetMainWnd());
  ASSERT_NE(frame, nullptr);
  COrganizerSheet* organizer = frame->GetOrganizer();
  ASSERT_NE(organizer, nullptr);
  // No message has been delivered since the frame was made, so timer 10 has not come.
  ASSERT_FALSE(organizer->IsScanThreadStarted());

  // A new user: no catalogue yet, one track in the Tracks folder.
  m_catalogue = {organizer->GetPoolFilePath(), organizer->GetListsFilePath()};
  for (const std::string& file : m_catalogue) std::filesystem::remove(file);
  std::string tracks;
  ASSERT_NE(foundation::GetTracksDir(tracks), 0);
  const std::string track = m_track = tracks + "first open.mp3";
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_44k_switched_blocks.mp3", track);
  // Yes to the tracks question, then Scan over the folder the dialog offers first.
  WriteAnswers("dlg:651 1\ndlg:588 1\n");

  // The timer is held back all through, as a busy start holds it: timers wait for an idle queue,
  // and a download's reports keep the queue busy until it ends.
  frame->KillTimer(app::CMainFrame::kOrganizerStartTimer);
  frame->ShowOrganizer(GetParam());
  EXPECT_TRUE(organizer->IsScanThreadStarted());
  EXPECT_TRUE(PumpUntil([&] { return !organizer->IsTrackScanPending() && !organizer->IsListScanPending(); }));
  EXPECT_TRUE(organizer->FindPoolTrack(track));
}

INSTANTIATE_TEST_SUITE_P(EachPage, OrganizerFirstOpenTest, testing::Values(0, 1, 2));

}  // namespace
