// The organizer's Properties of a track reach the main frame, which shows Song Properties over
// that track; without a track nothing is shown.
#include <gtest/gtest.h>

#include <string>

#include "app/main_frame.h"
#include "media/song_list.h"
#include "organizer/pages/page_messages.h"
#include "tests/app/player_fixture.h"

namespace {

class OrganizerTrackPropertiesTest : public apptest::InProcessPlayer {};

TEST_F(OrganizerTrackPropertiesTest, TheFrameShowsSongPropertiesForTheTrackItIsSent) {
  auto* frame = dynamic_cast<app::CMainFrame*>(m_app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  media::CSongList list;
  ASSERT_EQ(list.InsertPath(0, std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav"), 0);
  media::songlist_entry entry{};
  ASSERT_EQ(list.GetEntry(0, entry), 1);

  // A modal sheet answered headless says so on standard error.
  const std::string shown = "answer sheet:Song Properties";
  for (const bool withTrack : {false, true}) {
    SCOPED_TRACE(withTrack ? "a track" : "no track");
    testing::internal::CaptureStderr();
    frame->SendMessage(organizer::WM_SHOW_TRACK_PROPERTIES, 0, withTrack ? reinterpret_cast<platform::LPARAM>(&entry) : 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find(shown) != std::string::npos, withTrack) << said;
  }
}

}  // namespace
