// What the player opens joins the Music Organizer: a track file opened joins the track pool and
// a track list opened joins the track lists, once each however often they are opened, and both
// are on disk in the catalogue's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "media/song_list.h"
#include "organizer/window/organizer_sheet.h"
#include "player_fixture.h"
#include "song_lists.h"
#include "support/wav_file_bytes.h"

namespace {

class OrganizerOpenedItemsTest : public apptest::InProcessPlayer {
 protected:
  // The rest of the program's tests expect an empty catalogue.
  void TearDown() override {
    InProcessPlayer::TearDown();
    for (std::string file : m_catalogue) media::CSongList().Save(&file);
  }
  std::vector<std::string> m_catalogue;
};

// How often path's bytes stand in a catalogue file: once for each entry that names it.
int Occurrences(const std::string& file, const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int found = 0;
  for (size_t at = bytes.find(path); at != std::string::npos; at = bytes.find(path, at + 1)) ++found;
  return found;
}

TEST_F(OrganizerOpenedItemsTest, AnOpenedTrackJoinsThePoolAndAnOpenedListJoinsTheListsOnce) {
  auto* frame = dynamic_cast<app::CMainFrame*>(framework::AfxGetMainWnd());
  ASSERT_NE(frame, nullptr);
  COrganizerSheet* organizer = frame->GetOrganizer();
  ASSERT_NE(organizer, nullptr);
  m_catalogue = {organizer->GetPoolFilePath(), organizer->GetListsFilePath()};
  // The organizer loads its pool and lists, as once the first run's timer came.
  frame->KillTimer(app::CMainFrame::kOrganizerStartTimer);
  frame->ShowOrganizer(0);
  ASSERT_TRUE(PumpUntil([&] { return !organizer->IsTrackScanPending() && !organizer->IsListScanPending(); }));

  const std::string track = File("opened track.wav"), list = File("opened list.qsl");
  {
    const std::vector<uint8_t> bytes = testsupport::WavFileBytes(1, 2, 44100, 16, std::vector<uint8_t>(44100 / 10 * 4));
    std::ofstream(track, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_EQ(apptest::WriteLocalList(list, {track}), 0);
  ASSERT_EQ(organizer->FindPoolTrack(track), nullptr);
  ASSERT_FALSE(organizer->FindTrackList(list, nullptr));

  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time == 0 ? "first open" : "opened again");
    ASSERT_EQ(Engine().OpenItem(track), 0);
    EXPECT_NE(organizer->FindPoolTrack(track), nullptr);
    EXPECT_EQ(Occurrences(organizer->GetPoolFilePath(), track), 1);
    ASSERT_EQ(Engine().OpenItem(list), 0);
    EXPECT_TRUE(organizer->FindTrackList(list, nullptr));
    EXPECT_EQ(Occurrences(organizer->GetListsFilePath(), list), 1);
  }
  Engine().CloseMedia();
}

}  // namespace
