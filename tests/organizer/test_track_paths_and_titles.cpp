// Which files the catalogue takes, when two paths are one track, when a file is gone for good,
// and the titles tracks are shown with.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "organizer/track_paths.h"
#include "organizer/track_title.h"
#include "platform/file_system.h"
#include "catalogue_fixture.h"

namespace {

using catalogue_test::WriteBytes;

TEST(TrackPaths, ExtensionsInAnyLetterCase) {
  struct Case {
    const char* path;
    bool scanRunning;
    bool track;
    bool list;
  } const cases[] = {
      {"/m/song.mp3", false, true, false},   {"/m/SONG.MP3", false, true, false},  {"/m/Song.Mp3", false, true, false},
      {"/m/a.qv1", false, true, false},      {"/m/a.VQT", false, true, false},     {"/m/a.wav", false, true, false},
      {"/m/SONG.wav", true, false, false},   {"/m/a.WAV", true, false, false},     {"/m/a.mp3", true, true, false},
      {"/m/README", false, false, false},    {"/m/a.mp3.txt", false, false, false}, {"/m.mp3/readme", false, false, false},
      {"/m/Party.qsl", false, false, true},  {"/m/Party.QSL", false, false, true}, {"/m/qsl", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(organizer::IsTrackFileName(c.path, c.scanRunning), c.track) << c.path;
    EXPECT_EQ(organizer::IsTrackListFileName(c.path), c.list) << c.path;
  }
}

TEST(TrackPaths, PathsOfAnotherLetterCaseAreOneTrackOnlyForTheSameFile) {
  testsupport::TempFolder folder;
  const std::string upper = folder.Path() + "A.wav";
  const std::string lower = folder.Path() + "a.wav";
  WriteBytes(upper, "one");
  WriteBytes(lower, "two");
  EXPECT_FALSE(organizer::IsSamePath(upper, lower));  // two files on a file system that tells case
  EXPECT_TRUE(organizer::IsSamePath(upper, upper));

  // A second name of one file, as a file system that ignores case shows it.
  const std::string song = folder.Path() + "Song.wav";
  const std::string alias = folder.Path() + "SONG.WAV";
  WriteBytes(song, "three");
  ASSERT_EQ(link(song.c_str(), alias.c_str()), 0);
  EXPECT_TRUE(organizer::IsSamePath(song, alias));
  // A link of another spelling is no match: only letter case may differ.
  const std::string other = folder.Path() + "other.wav";
  ASSERT_EQ(link(song.c_str(), other.c_str()), 0);
  EXPECT_FALSE(organizer::IsSamePath(song, other));
  EXPECT_FALSE(organizer::IsSamePath(folder.Path() + "x.wav", folder.Path() + "X.wav"));  // neither exists
}

// A music folder after a tour: an album deleted, two folders renamed; an emptied mount point
// that an unmounted drive left; a removable-media root whose user folder held two drives, one
// of them unplugged (its mount point gone with it).
TEST(TrackPaths, AFileIsGoneForGoodWhenItsFolderWasDeletedOrRenamedButNotWhenItsDriveIsAway) {
  testsupport::TempFolder folder;
  const std::string root = folder.Path();
  const std::string media = root + "media/";
  WriteBytes(root + "Music/kept.wav", "x");
  WriteBytes(root + "Music/tagged_renamed/a.wav", "x");
  WriteBytes(root + "Music/deep/level1/levelX/b.wav", "x");
  WriteBytes(media + "user/OTHER/c.wav", "x");
  std::filesystem::create_directories(root + "mnt-music");
  const std::string noSuchTopFolder = "/" + std::filesystem::path(root.substr(0, root.size() - 1)).filename().string() + "-none/";
  ASSERT_FALSE(std::filesystem::exists(noSuchTopFolder));
  struct Case {
    std::string path;
    bool gone;
    const char* what;
  } const cases[] = {
      {root + "Music/kept.wav", false, "there"},
      {root + "Music/gone.wav", true, "deleted from its folder"},
      {root + "Music/\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC/x.wav", true, "its album folder deleted"},
      {root + "Music/tagged/a.wav", true, "its folder renamed"},
      {root + "Music/deep/level1/level2/b.wav", true, "a folder above renamed"},
      {root + "Gone/Album/x.wav", true, "a folder deleted two levels up"},
      {root + "mnt-music/x.wav", false, "a drive unmounted, its mount point left empty"},
      {root + "mnt-music/Album/x.wav", false, "the same, deeper"},
      {media + "user/LABEL/Album/x.wav", false, "a drive unplugged, its mount point gone"},
      {media + "other-user/LABEL/x.wav", false, "the user folder gone too"},
      {media + "user/OTHER/gone.wav", true, "deleted from a drive that is there"},
      {media + "user/OTHER/Album/x.wav", false, "a folder of the media root's own file system"},
      {noSuchTopFolder + "Music/x.wav", false, "at the root of a file system"},
  };
  const std::string_view roots[] = {media};
  for (const Case& c : cases) EXPECT_EQ(organizer::IsFileGoneForGood(c.path, roots), c.gone) << c.what << ": " << c.path;
  if (geteuid() != 0) {
    const std::string locked = root + "locked/";
    WriteBytes(locked + "other.wav", "x");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_FALSE(organizer::IsFileGoneForGood(locked + "gone.wav", roots));  // cannot be listed
    EXPECT_FALSE(organizer::IsFileGoneForGood(locked + "Album/gone.wav", roots));
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
}

// A drive mounted under a removable-media root now: a folder deleted on it is deleted. The drive
// is a folder of another file system, reached through a link where its mount point would be.
TEST(TrackPaths, AFolderDeletedOnADriveMountedNowIsGoneForGood) {
  testsupport::TempFolder folder;
  const std::string media = folder.Path() + "media/";
  std::string drive = "/dev/shm/tavoro-drive-XXXXXX";
  if (!std::filesystem::is_directory("/dev/shm") || !mkdtemp(drive.data())) GTEST_SKIP() << "no /dev/shm";
  const std::string_view roots[] = {media};
  std::filesystem::create_directories(media + "user");
  std::filesystem::create_directory_symlink(drive, media + "user/STICK");
  WriteBytes(drive + "/Artist/kept.wav", "x");
  const std::string stick = media + "user/STICK/";
  const bool anotherFileSystem = platform::GetFileIdentity(stick)->device != platform::GetFileIdentity(media)->device;
  if (anotherFileSystem) {
    EXPECT_TRUE(organizer::IsFileGoneForGood(stick + "Artist/Album/x.wav", roots));
    EXPECT_TRUE(organizer::IsFileGoneForGood(stick + "Album/x.wav", roots));  // at the drive's top
  }
  std::filesystem::remove_all(drive);
  if (!anotherFileSystem) GTEST_SKIP() << "/dev/shm lies on the temporary folder's file system";
}

TEST(TrackTitles, StoredTitleOrFileName) {
  struct Case {
    const char* path;
    const char* stored;
    const char* shown;
  } const cases[] = {
      {"/Music/Live.Set.mp3", "Title Unknown", "Live"},
      {"/Music/Live.Set.mp3", "title unknown", "Live"},
      {"/Music/README", "TITLE UNKNOWN", ""},
      {"/Music/x.mp3", "Song  \t ", "Song"},
      {"/Music/x.mp3", "Title Unknown ", "Title Unknown"},  // compared as stored
      {"Loose.wav", "Title Unknown", "Loose"},
      {"/Music/dir.d/Take.wav", "Title Unknown", "Take"},
      {"/Music/x.mp3", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(organizer::MakeTrackTitle(c.path, c.stored), c.shown) << c.path << " / " << c.stored;

  organizer::PoolRecord record;
  record.entry = organizer::PoolEntry::FromRecord(catalogue_test::Entry("/m/Intro.Part.qv1", "Title Unknown"));
  EXPECT_EQ(organizer::MakeTrackTitleFromRecord(record), "Intro");
}

}  // namespace
