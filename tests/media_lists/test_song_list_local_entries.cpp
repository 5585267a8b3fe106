// Entries built from files on disk: tracks written by trackgen and WAV files, whatever the case
// of their extensions; downloads in progress; the organizer's list; and the conversion of
// version-3 lists, which must keep what it cannot rebuild.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "foundation/file_walk.h"
#include "local_entry_fixtures.h"
#include "media/file_probes.h"
#include "media/organizer_song_list.h"
#include "media/song_list.h"
#include "song_list_bytes.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "platform/ansi_text.h"
#include "support/scoped_locale.h"

namespace {

using entrytest::Data;
using entrytest::Trackgen;
using entrytest::WriteBytes;

class LocalEntryTest : public ::testing::Test {
 protected:
  // Paths as the player holds them, in its code page (Windows-1252 here); the tools that make
  // the files are given the names the disk holds (UTF-8).
  std::string PathOf(const std::string& name) const { return folder.Path() + name; }

  // A finished track of the WAV fixture with every text an entry shows.
  std::string MakeTrack(const std::string& name, const std::string& extra = "Extra") {
    // The texts set here come back as the entry's title, album, artist, genre and extra, as the
    // cases below check; the song is the stereo WAV fixture, so the track lasts as long as that
    // WAV.
    const std::string path = PathOf(name);
    EXPECT_TRUE(Trackgen("--text '5=Le Titre' --text 6=Album --text 7=Artiste --text 19=Jazz --text '82=" + extra +
                             "' --song " + Data("wav/sine_s16_stereo_44100.wav"),
                         platform::FileSystemPath(path)));
    return path;
  }
  std::string MakePartial(const std::string& name, const std::string& locator) {
    const std::string path = PathOf(name);
    // The partial track carries the locator it downloads from, which IsPartialDownloadOf and
    // IsResumableEntry later compare.
    EXPECT_TRUE(Trackgen("--text 5=Pending --partial '" + locator + "' --song " + Data("aac/sine_mono_8000.aac"), path));
    return path;
  }
  std::string CopyWav(const std::string& name) { return CopyFixture("wav/sine_s16_mono_11025.wav", name); }
  std::string CopyMp3(const std::string& name, const std::string& fixture = "cbr_m1_44k_128") {
    return CopyFixture("mp3file/" + fixture + ".mp3", name);
  }
  std::string CopyFixture(const std::string& fixture, const std::string& name) {
    const std::string path = PathOf(name);
    // The fixture's bytes are written under the disk's form of the path; the player's form is
    // returned.
    WriteBytes(platform::FileSystemPath(path), testsupport::ReadFileText(Data(fixture)));
    return path;
  }

  // Declared before folder, the locale is in force before the folder is made and until after it is
  // destroyed.
  testsupport::ScopedLocale locale{"en_US"};
  testsupport::TempFolder folder;
};

TEST_F(LocalEntryTest, TracksMp3AndWavFilesOfEveryExtensionCaseBecomeEntries) {
  const int64_t trackMs = entrytest::WavDurationMs(Data("wav/sine_s16_stereo_44100.wav"));
  const int64_t wavMs = entrytest::WavDurationMs(Data("wav/sine_s16_mono_11025.wav"));
  const int64_t mp3Ms = entrytest::Mp3DurationMs("cbr_m1_44k_128");
  const int64_t vbrMs = entrytest::Mp3DurationMs("vbr_m1_44k_xing");
  // A zero duration would make the one-millisecond tolerance below meaningless, so the WAV
  // fixtures must report one.
  ASSERT_GT(trackMs, 0);
  ASSERT_GT(wavMs, 0);
  struct Case {
    std::string path;
    const char *title, *artist, *album, *genre, *extra;
    int64_t durationMs;
  };
  // Within each kind the extensions differ only in case. WAV files give placeholder texts; the
  // constant-rate MP3 fixture gives title, artist and album but no genre; the VBR fixture gives
  // none.
  const Case cases[] = {
      {MakeTrack("a.qv1"), "Le Titre", "Artiste", "Album", "Jazz", "Extra", trackMs},
      {MakeTrack("b.VQT"), "Le Titre", "Artiste", "Album", "Jazz", "Extra", trackMs},
      {MakeTrack("with space and \xFC.Qv1"), "Le Titre", "Artiste", "Album", "Jazz", "Extra", trackMs},
      {CopyWav("c.wav"), "Title Unknown", "Artist Unknown", "Album Unknown", "Genre Unknown", "0", wavMs},
      {CopyWav("d.WAV"), "Title Unknown", "Artist Unknown", "Album Unknown", "Genre Unknown", "0", wavMs},
      {CopyWav("e.Wav"), "Title Unknown", "Artist Unknown", "Album Unknown", "Genre Unknown", "0", wavMs},
      {CopyMp3("f.mp3"), "Title", "Artist", "Album", "Genre Unknown", "0", mp3Ms},
      {CopyMp3("g.MP3"), "Title", "Artist", "Album", "Genre Unknown", "0", mp3Ms},
      {CopyMp3("h i.Mp3"), "Title", "Artist", "Album", "Genre Unknown", "0", mp3Ms},
      {CopyMp3("vbr.mp3", "vbr_m1_44k_xing"), "Title Unknown", "Artist Unknown", "Album Unknown", "Genre Unknown", "0",
       vbrMs},
  };
  media::CSongList list;
  // Inserting at GetCount appends, so entry i matches cases[i].
  for (const Case& c : cases) ASSERT_EQ(list.InsertPath(list.GetCount(), c.path), 0) << c.path;
  ASSERT_EQ(list.GetCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < list.GetCount(); ++i) {
    const Case& c = cases[i];
    media::songlist_entry e;
    ASSERT_EQ(list.GetEntry(i, e), 1) << c.path;
    EXPECT_EQ(e.kind, media::kEntryLocal);
    EXPECT_EQ(std::string(e.path), c.path);
    EXPECT_STREQ(e.title, c.title) << c.path;
    EXPECT_STREQ(e.artist, c.artist) << c.path;
    EXPECT_STREQ(e.album, c.album) << c.path;
    EXPECT_STREQ(e.genre, c.genre) << c.path;
    EXPECT_STREQ(e.action, "stream");
    EXPECT_STREQ(e.extra, c.extra) << c.path;
    // The track's song file is the WAV's samples; whole milliseconds either way. MP3 files give
    // whole seconds of their decoded length.
    EXPECT_NEAR(e.duration, c.durationMs, 1) << c.path;
    // A file-built entry ends with a blob count of zero and its bar.
    EXPECT_EQ(list.GetEntryText(i).substr(list.GetEntryText(i).size() - 2), "0|") << "a file's entry ends in 0|";
  }
}

TEST_F(LocalEntryTest, AListMadeFromAFolderWalkHoldsEveryTrackWithItsDuration) {
  // The folder as a user's library might hold it: nested folders, names with spaces and
  // non-ASCII characters, files that are no tracks.
  ASSERT_TRUE(platform::CreateFolder(PathOf("Album Eins")));
  // The nested folder's name holds a Windows-1252 byte, as the player holds paths in its code
  // page.
  ASSERT_TRUE(platform::CreateFolder(PathOf("Album Eins/Zugabe \xD6")));
  std::map<std::string, int64_t> expected = {
      {MakeTrack("Album Eins/01 Anfang.qv1"), entrytest::WavDurationMs(Data("wav/sine_s16_stereo_44100.wav"))},
      {CopyWav("Album Eins/Zugabe \xD6/Stille.WAV"), entrytest::WavDurationMs(Data("wav/sine_s16_mono_11025.wav"))},
  };
  for (const char* mp3 : {"cbr_m25_11k", "vbr_m1_44k_noheader", "vbr_m25_8k_xing", "lyrics3_v2"}) {
    // Each MP3 fixture is copied under its own name, and its expected duration is stored by that
    // path.
    expected[CopyMp3(std::string("Album Eins/Zugabe \xD6/") + mp3 + ".mp3", mp3)] = entrytest::Mp3DurationMs(mp3);
  }
  // The text file must be the only path the list refuses.
  WriteBytes(PathOf("Album Eins/cover notes.txt"), "no track here");

  media::CSongList list;
  std::vector<std::string> refused;
  foundation::SearchFilesRecursive(
      folder.Path() + "*",
      [&](const std::string& path) {
        // Every path the walk reports that exists is appended; the ones InsertPath refuses are
        // collected and checked below.
        if (platform::FileExists(path) && list.InsertPath(list.GetCount(), path) != 0) refused.push_back(path);
        return 1;
      },
      true, true, false);
  EXPECT_EQ(refused, std::vector<std::string>{PathOf("Album Eins/cover notes.txt")});
  // The walk's order is not fixed, so entries are looked up in the map by path rather than
  // compared by index.
  ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry e;
    ASSERT_EQ(list.GetEntry(i, e), 1);
    ASSERT_EQ(expected.count(e.path), 1u) << e.path;
    EXPECT_NEAR(e.duration, expected[e.path], 1) << e.path;
  }

  // Every kind of entry survives a save and a load: texts byte for byte, records found again.
  media::songlist_entry remote{};
  remote.kind = media::kEntryRemote;
  std::strcpy(remote.path, "qvvs://server:5555/7/Song");
  std::strcpy(remote.title, "Remote");
  remote.blob_count = 1;
  std::strcpy(remote.blob, "dhttp://px/gate</proxy>server:5555|7|Song");
  ASSERT_EQ(list.InsertEntry(list.GetCount(), &remote), 0);
  ASSERT_EQ(list.InsertPath(list.GetCount(), MakePartial("pending.vqt", "qvvs://s:1/2/p")), 0);
  ASSERT_EQ(list.InsertPath(list.GetCount(), PathOf("gone.qv1")), 0);
  const std::string saved = PathOf("library.qsl");
  ASSERT_EQ(list.Save(&saved), 0);
  media::CSongList reloaded;
  ASSERT_EQ(reloaded.Load(saved), 0);
  ASSERT_EQ(reloaded.GetCount(), list.GetCount());
  for (int i = 0; i < list.GetCount(); ++i) {
    EXPECT_EQ(reloaded.GetEntryText(i), list.GetEntryText(i)) << i;
    media::songlist_entry record;
    list.GetEntry(i, record);
    // FindEntry on the reloaded list finds each record at its own index, so each reloaded text
    // unpacks to a record that matches the original.
    EXPECT_EQ(reloaded.FindEntry(record), i);
  }
}

TEST_F(LocalEntryTest, VersionFourEntriesCarryAVolumeNameAndNoExtra) {
  media::CSongList list;
  // The version is set before inserting, so the entry is built in the version-4 grammar with a
  // volume name.
  list.SetVersion(4);
  ASSERT_EQ(list.InsertPath(0, MakeTrack("v4.qv1")), 0);
  media::songlist_entry e;
  ASSERT_EQ(list.GetEntry(0, e), 1);
  EXPECT_STREQ(e.title, "Le Titre");
  // The label util-linux reports for the file system that holds the folder.
  std::string label;
  // findmnt prints the label of the file system holding the folder, or nothing when it has none;
  // its errors are discarded.
  FILE* pipe = popen(("findmnt -n -o LABEL --target '" + folder.Path() + "' 2>/dev/null").c_str(), "r");
  char line[256] = {};
  if (pipe && std::fgets(line, sizeof line, pipe)) label = line;
  if (pipe) pclose(pipe);
  while (!label.empty() && (label.back() == '\n' || label.back() == ' ')) label.pop_back();
  EXPECT_EQ(std::string(e.volume_name), label.empty() ? "Volume Name Unknown" : label);
  // Version 4 has no extra field, so it stays empty.
  EXPECT_STREQ(e.extra, "");
}

TEST_F(LocalEntryTest, FilesThatAreNoTracksAreRefusedAndTheOrganizerKeepsTheirPaths) {
  const std::string notATrack = PathOf("notes.qv1");
  WriteBytes(notATrack, "just some text, no track");
  const std::string notAWav = PathOf("fake.WAV");
  // The file starts like a WAV but holds nothing a WAV reader can use.
  WriteBytes(notAWav, "RIFF....WAVEjunk");
  media::CSongList list;
  media::COrganizerSongList organizer;
  for (const std::string& path : {notATrack, notAWav}) {
    // Each file is refused by the song list, and BuildEntryFromFile reports 0 with no text, while
    // the organizer still accepts the path.
    EXPECT_EQ(list.InsertPath(0, path), 1) << path;
    std::string text;
    EXPECT_EQ(list.BuildEntryFromFile(path, text), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(organizer.InsertPath(organizer.GetCount(), path), 0) << path;
  }
  EXPECT_EQ(list.GetCount(), 0);
  // The organizer stores a bare entry: the kind and the path, with no fields.
  EXPECT_EQ(organizer.GetEntryText(0), "local|" + notATrack);
  // The organizer refuses a locator, since it names no file.
  EXPECT_EQ(organizer.InsertPath(0, "qvv://host:1/2/x"), 1);
  // SetPath: the bare fallback in place, and a real rebuild once the file is a track.
  ASSERT_EQ(organizer.SetPath(1, notATrack), 0);
  EXPECT_EQ(organizer.GetEntryText(1), "local|" + notATrack);
  // Once the path names a real track, SetPath builds the full entry, so GetEntry succeeds and
  // gives its title.
  ASSERT_EQ(organizer.SetPath(1, MakeTrack("real.qv1")), 0);
  media::songlist_entry e;
  ASSERT_EQ(organizer.GetEntry(1, e), 1);
  EXPECT_STREQ(e.title, "Le Titre");
}

TEST_F(LocalEntryTest, ResumableEntriesAreDownloadLocatorsAndDownloadsInProgress) {
  const std::string partial = MakePartial("pending.qv1", "qvvs://server:5555/7/Song");
  const std::string finished = MakeTrack("done.qv1");
  media::CSongList list;
  ASSERT_EQ(list.InsertPath(0, finished), 0);
  ASSERT_EQ(list.InsertPath(1, partial), 0);
  struct Remote {
    const char* locator;
    bool resumable;
  };
  const Remote remotes[] = {{"qvvs://s:1/2/a", true}, {"DHTTP://proxy:8/s:1/2/a", true}, {"qvv://s:1/2/a", false},
                            {"http://proxy:8/s:1/2/a", false}};
  for (const Remote& r : remotes) {
    media::songlist_entry e{};
    e.kind = media::kEntryRemote;
    std::strcpy(e.path, r.locator);
    std::strcpy(e.title, "T");
    ASSERT_EQ(list.InsertEntry(list.GetCount(), &e), 0);
  }
  // In list order: the finished track, the partial download, then the qvvs, DHTTP, qvv and http
  // locators. Only the partial download and the qvvs and DHTTP locators are resumable.
  const bool expected[] = {false, true, true, true, false, false};
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.IsResumableEntry(i), expected[i]) << i;
  // Indices outside the list are reported as not resumable.
  EXPECT_FALSE(list.IsResumableEntry(-1));
  EXPECT_FALSE(list.IsResumableEntry(list.GetCount()));
  // Three of the six entries are resumable, matching the true values above.
  EXPECT_EQ(list.CountResumableEntries(), 3);

  // The pending track's entry has its texts although it cannot be played yet.
  media::songlist_entry e;
  list.GetEntry(1, e);
  EXPECT_STREQ(e.title, "Pending");
}

TEST_F(LocalEntryTest, PartialDownloadProbeAndFileClasses) {
  // The locator has an upper-case host, and the matching one below differs in the case of scheme,
  // host and last segment, so the match shows that case is ignored.
  const std::string partial = MakePartial("pending.qv1", "qvvs://Server:5555/7/Song");
  const std::string finished = MakeTrack("done.qv1");
  const std::string other = PathOf("other.txt");
  WriteBytes(other, "0123456789012345678901234567890123456789012345678901234567890");
  const std::string matching = "QVVS://server:5555/7/song";
  const std::string different = "qvvs://server:5555/7/Other";
  EXPECT_TRUE(media::IsPartialDownloadOf(partial));
  // Given a locator, the probe also requires the download's own locator to match it.
  EXPECT_TRUE(media::IsPartialDownloadOf(partial, &matching));
  EXPECT_FALSE(media::IsPartialDownloadOf(partial, &different));
  // A finished track and an absent file are no partial downloads.
  EXPECT_FALSE(media::IsPartialDownloadOf(finished));
  EXPECT_FALSE(media::IsPartialDownloadOf(PathOf("absent.qv1")));

  media::CSongList list;
  ASSERT_EQ(list.InsertPath(0, finished), 0);
  const std::string listPath = PathOf("list.qsl");
  ASSERT_EQ(list.Save(&listPath), 0);
  // ClassifyFile tells a saved list and a partial download apart from anything else; a finished
  // track counts as other.
  EXPECT_EQ(media::ClassifyFile(PathOf("list.qsl")), media::kFileSongList);
  EXPECT_EQ(media::ClassifyFile(partial), media::kFilePartialDownload);
  EXPECT_EQ(media::ClassifyFile(finished), media::kFileOther);
  EXPECT_EQ(media::ClassifyFile(other), media::kFileOther);
  // A path that does not exist loads as an empty song list, which creates it.
  EXPECT_EQ(media::ClassifyFile(PathOf("new.qsl")), media::kFileSongList);
  EXPECT_TRUE(platform::FileExists(PathOf("new.qsl")));
  // Told by its first bytes, a list is still one only when it loads: an empty file does, a
  // list cut behind its magic does not, nor a file that ends inside the magic.
  const std::string empty = PathOf("empty.qsl");
  WriteBytes(empty, "");
  EXPECT_EQ(media::ClassifyFile(empty), media::kFileSongList);
  std::ifstream in(listPath, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The saved list must be longer than 60 bytes, so a cut at 60 really drops data past the magic.
  ASSERT_GT(whole.size(), 60u);
  const std::string cut = PathOf("cut.qsl");
  WriteBytes(cut, whole.substr(0, 60));
  EXPECT_EQ(media::ClassifyFile(cut), media::kFileOther);
  // 42 bytes end two bytes into the magic at offset 40.
  WriteBytes(cut, whole.substr(0, 42));
  EXPECT_EQ(media::ClassifyFile(cut), media::kFileOther);
}

TEST_F(LocalEntryTest, VersionThreeConversionKeepsWhatItCannotRebuild) {
  using testsupport::EntryText;
  using testsupport::EntryTexts;
  // Four entries, each taking a different branch of the conversion; the remote one has no file to
  // rebuild from and keeps its texts and blob.
  EntryTexts remote;
  remote.kind = "remote";
  remote.path = "qvvs://server:5555/7/Song";
  remote.title = "Remote Title";
  remote.blobCount = 1;
  remote.blob = "http://proxy:8080/p</proxy>server:5555|7|Song";
  EntryTexts textFile;  // a local file that is no track
  textFile.path = PathOf("notes.qv1");
  textFile.title = "Kept Title";
  textFile.genre = "Kept Genre";
  WriteBytes(textFile.path, "not a track");
  EntryTexts unreadable;  // titled "Missing File", back on disk but still no track
  unreadable.path = PathOf("broken.vqt");
  unreadable.title = "Missing File";
  WriteBytes(unreadable.path, "still broken");
  EntryTexts track;  // rebuilt from its file
  // The old title is replaced by the track's own, Le Titre, which shows that the rebuild reads the
  // file.
  track.path = MakeTrack("real.qv1");
  track.title = "Old Title";

  const std::string path = PathOf("v3.qsl");
  WriteBytes(path, testsupport::SongListFile("sls3", "three", {EntryText(remote, 3), EntryText(textFile, 3),
                                                                EntryText(unreadable, 3), EntryText(track, 3)}));
  // The first pass converts the sls3 file and saves it as sls5; the second pass loads that file
  // and must give the same entries.
  for (int pass = 0; pass < 2; ++pass) {
    media::CSongList list;
    ASSERT_EQ(list.Load(path), 0) << pass;
    EXPECT_EQ(list.GetVersion(), 5);
    ASSERT_EQ(list.GetCount(), 4) << pass;
    media::songlist_entry e;
    ASSERT_EQ(list.GetEntry(0, e), 1);
    EXPECT_EQ(e.kind, media::kEntryRemote);
    EXPECT_STREQ(e.title, "Remote Title");
    EXPECT_EQ(e.blob_count, 1u);
    EXPECT_EQ(std::string(e.blob), remote.blob);
    ASSERT_EQ(list.GetEntry(1, e), 1);
    EXPECT_STREQ(e.title, "Kept Title");
    EXPECT_STREQ(e.genre, "Kept Genre");
    ASSERT_EQ(list.GetEntry(2, e), 1);
    EXPECT_STREQ(e.title, "Missing File");
    EXPECT_EQ(std::string(e.path), unreadable.path);
    ASSERT_EQ(list.GetEntry(3, e), 1);
    EXPECT_STREQ(e.title, "Le Titre") << "the entry after a kept one is still rebuilt";
    // The second pass reads what the first one saved.
    ASSERT_EQ(list.Save(), 0);
    EXPECT_EQ(testsupport::ReadFileText(path).substr(40, 4), "sls5");
  }
}

TEST_F(LocalEntryTest, MissingFileEntriesAreRebuiltWhenTheirFilesComeBack) {
  media::CSongList list;
  const std::string path = PathOf("later.qv1");
  // Neither path has a file yet, so both become missing-file entries before the save.
  ASSERT_EQ(list.InsertPath(0, path), 0);
  ASSERT_EQ(list.InsertPath(1, PathOf("never.qv1")), 0);
  const std::string listPath = PathOf("m.qsl");
  ASSERT_EQ(list.Save(&listPath), 0);
  // Only later.qv1 is made after the save, so only the first entry is rebuilt on reload.
  MakeTrack("later.qv1");
  media::CSongList reloaded;
  ASSERT_EQ(reloaded.Load(PathOf("m.qsl")), 0);
  media::songlist_entry e;
  ASSERT_EQ(reloaded.GetEntry(0, e), 1);
  EXPECT_STREQ(e.title, "Le Titre");
  ASSERT_EQ(reloaded.GetEntry(1, e), 1);
  EXPECT_STREQ(e.title, "Missing File");
}

TEST_F(LocalEntryTest, OrganizerFindersRemovalsAndTotals) {
  media::COrganizerSongList list;
  const std::string saved = PathOf("pool.qsi");
  // Saving first gives the organizer a path, which the removals below write to.
  ASSERT_EQ(list.Save(&saved), 0);
  const std::string a = MakeTrack("a.qv1"), b = MakeTrack("b.qv1");
  for (const std::string& p : {a, b, a, a}) ASSERT_EQ(list.InsertPath(list.GetCount(), p), 0);
  WriteBytes(PathOf("bare path.qv1"), "no track");
  ASSERT_EQ(list.InsertPath(list.GetCount(), PathOf("bare path.qv1")), 0);
  list.RecomputeTotalTime();
  media::songlist_entry first;
  list.GetEntry(0, first);
  // Three entries are a and one is b, made from the same fixture, so all four share first's
  // duration, and the bare entry adds nothing: 4 × duration.
  EXPECT_EQ(list.GetTotalTime(), int64_t{first.duration} * 4);

  media::songlist_entry quick;
  // GetEntryKind reads only the kind and path, so it works on a bare entry where GetEntry fails.
  ASSERT_EQ(list.GetEntryKind(4, quick), 1);
  EXPECT_EQ(quick.kind, media::kEntryLocal);
  EXPECT_EQ(std::string(quick.path), PathOf("bare path.qv1"));
  media::songlist_entry full;
  EXPECT_EQ(list.GetEntry(4, full), 0) << "a bare entry has no fields";
  // Index 5 is past the five entries.
  EXPECT_EQ(list.GetEntryKind(5, quick), 0);

  std::string upper = b;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // FindByPath ignores case: the upper-cased path of b finds index 1.
  EXPECT_EQ(list.FindByPath(upper), 1);
  EXPECT_EQ(list.FindByName(PathOf("BARE PATH.qv1")), 4);
  EXPECT_EQ(list.FindByName(""), -1);
  EXPECT_EQ(list.FindByPath(""), -1);
  EXPECT_EQ(list.FindByRecord(quick), 4);
  // Organizer removals return 1 when something was removed and 0 when nothing matched, unlike
  // CSongList::RemoveEntry.
  EXPECT_EQ(list.RemoveByPath(quick), 1);
  EXPECT_EQ(list.FindByRecord(quick), -1);
  WriteBytes(PathOf("bare path.qv1"), "no track");
  ASSERT_EQ(list.InsertPath(list.GetCount(), PathOf("bare path.qv1")), 0);

  // All three a entries go at once, leaving b and the bare entry; the total drops to b's duration,
  // which equals first's.
  EXPECT_EQ(list.RemoveAllMatching(a), 1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetTotalTime(), int64_t{first.duration});
  EXPECT_EQ(list.RemoveAllMatching(a), 0);
  EXPECT_EQ(list.RemoveByName(PathOf("bare path.qv1")), 1);
  media::songlist_entry bEntry;
  list.GetEntry(0, bEntry);
  EXPECT_EQ(list.RemoveEntryRecord(bEntry), 1);
  // The list is now empty, so the total is 0 and a second removal of the same record finds
  // nothing.
  EXPECT_EQ(list.GetTotalTime(), 0);
  EXPECT_EQ(list.RemoveEntryRecord(bEntry), 0);
  // Every removal saved the list to its file.
  media::CSongList onDisk;
  // Loading the file shows that the last removal was saved.
  ASSERT_EQ(onDisk.Load(saved), 0);
  EXPECT_EQ(onDisk.GetCount(), 0);
}

}  // namespace
