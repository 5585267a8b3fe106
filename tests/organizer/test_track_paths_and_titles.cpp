// Which files the catalogue takes, when two paths are one track, when a file is gone for good,
// and the titles tracks are shown with.
#include <unistd.h>

#include "organizer/track_paths.h"
#include "organizer/track_title.h"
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

TEST(TrackPaths, OnlyAFileMissingFromAListableNonEmptyFolderIsGoneForGood) {
  testsupport::TempFolder folder;
  const std::string full = folder.Path() + "full/";
  const std::string empty = folder.Path() + "empty/";
  WriteBytes(full + "kept.wav", "x");
  std::filesystem::create_directories(empty);
  EXPECT_TRUE(organizer::IsFileGoneForGood(full + "gone.wav"));
  EXPECT_FALSE(organizer::IsFileGoneForGood(full + "kept.wav"));
  EXPECT_FALSE(organizer::IsFileGoneForGood(empty + "gone.wav"));                  // an empty mount point
  EXPECT_FALSE(organizer::IsFileGoneForGood(folder.Path() + "unmounted/gone.wav"));  // no folder at all
  if (geteuid() != 0) {
    const std::string locked = folder.Path() + "locked/";
    WriteBytes(locked + "other.wav", "x");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_FALSE(organizer::IsFileGoneForGood(locked + "gone.wav"));  // cannot be listed
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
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
