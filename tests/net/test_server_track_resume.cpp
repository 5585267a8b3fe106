// The server-track player's side of resuming: which partial file it continues, and what it
// answers for files that name no locator.
#include <gtest/gtest.h>

#include "engine/media_node.h"
#include "media/track_file_source.h"
#include "net/server_track_player.h"
#include "support/file_bytes.h"
#include "tests/net/download_fixtures.h"

namespace {

using namespace downloadtest;

TEST(ServerTrackResume, NoPartialFileUntilOneIsFound) {
  CServerTrackPlayer player(nullptr);
  std::string path = "left over";
  EXPECT_EQ(player.GetResumeFilePath(&path), engine::kErrNoResumeFile);
  EXPECT_TRUE(path.empty());
  // Through the media object's own operation as the download manager calls it.
  engine::CMediaNode& node = player;
  EXPECT_EQ(node.GetResumeFilePath(&path), engine::kErrNoResumeFile);
}

TEST(ServerTrackResume, FilesWithoutALocatorAnswerWithTheReadersResult) {
  Folder folder("server_track_resume");
  CServerTrackPlayer player(nullptr);
  EXPECT_EQ(player.OpenFromTrackFile(folder.File("missing.vqt")), engine::kErrFileOpenFailed);
  testsupport::WriteFileBytes(folder.File("junk.vqt"), Pattern(100));
  EXPECT_EQ(player.OpenFromTrackFile(folder.File("junk.vqt")), engine::kErrInvalidFile);
  std::string path;
  EXPECT_EQ(player.GetResumeFilePath(&path), engine::kErrNoResumeFile);
}

}  // namespace
