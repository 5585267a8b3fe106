// The player engine, its listener and its document in one process: the media factory by
// extension, every engine error's message, an error whose media object is gone by the time it
// is shown, pause, seek and stop, track lists stepping and shuffling.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/player_doc.h"
#include "net/server_track_player.h"
#include "engine/media_kinds.h"
#include "engine/media_node.h"
#include "framework/doc_template.h"
#include "media/mp3_player.h"
#include "media/song_list.h"
#include "media/track_player.h"
#include "media/wav_media.h"
#include "tests/app/player_fixture.h"
#include "tests/app/song_lists.h"
#include "tests/support/file_bytes.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new apptest::QtEnvironment());
using apptest::InProcessPlayer;

// A 16-bit stereo WAV file at 44100 Hz: seconds of a ramp that tells every frame apart.
std::vector<uint8_t> WriteRampWav(const std::string& path, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
  std::vector<uint8_t> data(frames * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const uint16_t left = static_cast<uint16_t>(i * 7), right = static_cast<uint16_t>(~i);
    data[4 * i] = left & 0xFF, data[4 * i + 1] = left >> 8, data[4 * i + 2] = right & 0xFF, data[4 * i + 3] = right >> 8;
  }
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::ofstream out(path, std::ios::binary);
  out << "RIFF" << le32(36 + static_cast<uint32_t>(data.size())) << "WAVEfmt " << le32(16);
  out << std::string{1, 0, 2, 0} << le32(44100) << le32(44100 * 4) << std::string{4, 0, 16, 0};
  out << "data" << le32(static_cast<uint32_t>(data.size()));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return data;
}

using testsupport::WavData;

using PlayerEngineTest = InProcessPlayer;

TEST_F(PlayerEngineTest, TheFactoryChoosesByTheLastExtensionInAnyCase) {
  const struct {
    const char* path;
    const char* kind;
  } cases[] = {
      {"/m/a.VqT", "track"},       {"/m/b.qv1", "track"},          {"/m/c.vqm", "track"},
      {"/m/d.Wav", "wav"},         {"/m/e.MP3", "mp3"},            {"qvv://host:80/7/name.mp3", "mp3"},
      {"qvv://host:80/7/name", "server"}, {"/m/noextension", "server"}, {"/m/list.qsl", "server"},
  };
  for (const auto& c : cases) {
    engine::CMediaObject* media = nullptr;
    ASSERT_EQ(Listener().AddChild(&media, c.path), 0) << c.path;
    std::string kind = dynamic_cast<media::CTrackPlayer*>(media)  ? "track"
                       : dynamic_cast<media::CWavMedia*>(media)   ? "wav"
                       : dynamic_cast<media::CMp3Player*>(media)  ? "mp3"
                       : dynamic_cast<CServerTrackPlayer*>(media) ? "server"
                                                                        : "other";
    EXPECT_EQ(kind, c.kind) << c.path;
    Listener().RemoveChild(media);
  }
}

TEST_F(PlayerEngineTest, EveryEngineErrorCodeMapsToItsMessage) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {-70, "You cannot download and record at the same time,\nplease exit the make CD dialog to download. "},
      {-69, "Can't connect to HTTP proxy server.\nContact the site administrator of the web site that you are attempting to access."},
      {-68, "You are attempting to play a song format that this player does not understand.\nChoose \"Upgrade Player\" from the File menu to check if a newer player is available,"},
      {-55, "You are attempting to play a Tavoro Master file.\nTavoro Master files cannot be played by this player."},
      {-51, "Could not open the audio device.\nMake sure that it is not in use by another application."},
      {-50, "This version of the Tavoro Player is obsolete.\nPlease update it to the latest version."},
      {-49, "Server Error #19: Network error.\n\nPlease try again later."},
      {-48, "Server Error #18: Operation aborted by client."},
      {-47, "Server Error #15: Invalid image ID."},
      {-46, "Server Error #13: Server cannot handle request."},
      {-45, "Server Error #12: Bad media name."},
      {-44, "Server Error #11: Bad media file."},
      {-43, "Server Error #10: Delivery service already connected."},
      {-42, "Server Error #9: Access Denied."},
      {-41, "Server Error #8:  Invalid request sent by the player to the server."},
      {-40, "Server Error #7: Internal server error."},
      {-39, "Server Error #6: Invalid voucher."},
      {-38, "Server Error #5: Delivery service not available.\n\nIf you have enabled the Proxy under the Preferences panel,\nplease check that Host Name and Port are set correctly."},
      {-37, "Server Error #4: Media not Found."},
      {-36, "Server Error #3: Invalid Media ID."},
      {-35, "Server Error #2:  Can't communicate with the server.\nPerhaps you need to install a new version\nof this program?"},
      {-34, "File download was canceled. \nTo restart the download you must click on the web page download link again."},
      {-33, "Sorry, all of the audio streams that are available for this item\nexceed your current Internet bandwidth setting.\n\nCheck your network settings in the Preferences dialog."},
      {-31, "A previous download is still in progress.\nPlease try again in a minute."},
      {-29, "Obsolete or unknown file version.\nThis file is not supported by this version of the player."},
      {-24, "This file does not contain any audio data."},
      // A download's file that the disk takes no more of.
      {-20, "There is not enough space available on the selected volume to save this file."},
      {-14, "Windows socket error.\nCheck your network settings in the Preferences dialog.\nAlso make sure that you are using a 32-bit version of the Windows Socket DLL."},
      {-7, "Invalid file type.\nThis file is not supported by this player."},
      {-6, "An error occured while attemping to open a file."},
      {-4, "Out of Memory.\nThere was not enough memory to complete the requested operation."},
      // Codes without a message of their own.
      {-5, "Error # -5"}, {-8, "Error # -8"}, {-17, "Error # -17"}, {-53, "Error # -53"},
      {-57, "Error # -57"}, {-63, "Error # -63"}, {-1003, "Error # -1003"},
  };
  for (const auto& c : cases) {
    char buffer[512];
    EXPECT_EQ(Listener().GetErrorText(c.code, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, c.text) << c.code;
  }
  char small[8];
  Listener().GetErrorText(-6, small, sizeof small);
  EXPECT_STREQ(small, "An erro");
}

TEST_F(PlayerEngineTest, AnErrorOfAMediaObjectClosedAtOnceIsShownWithoutIt) {
  WriteAnswers("box:1384 1\nbox:1382 1\n");
  engine::CMediaObject* media = nullptr;
  ASSERT_EQ(Listener().AddChild(&media, File("gone.wav")), 0);
  // Reported from another thread, then closed and destroyed before the window thread runs.
  std::thread reporter([&] { Listener().OnError(media, -6); });
  reporter.join();
  media->Close();
  Listener().RemoveChild(media);
  // The report was posted before the join: delivering what waits shows it, which takes the
  // box's scripted answer.
  platform::PumpWaitingMessages();
  EXPECT_FALSE(framework::TestAnswers::Take("box:1384").has_value());
  EXPECT_TRUE(framework::TestAnswers::Take("box:1382").has_value());
}

TEST_F(PlayerEngineTest, PauseSeekAndStopMoveThePosition) {
  const std::string wav = File("ramp.wav");
  WriteRampWav(wav, 4.0);
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  ASSERT_TRUE(Engine().IsPlaying());
  EXPECT_EQ(Engine().GetStatusText(), "Playing");
  Engine().Pause();
  EXPECT_TRUE(Engine().IsPaused());
  EXPECT_EQ(Engine().GetStatusText(), "Paused");
  const uint32_t paused = Engine().GetMedia()->GetPosition();
  Engine().Pause();
  EXPECT_FALSE(Engine().IsPaused());
  EXPECT_EQ(Engine().GetStatusText(), "Playing");
  Engine().SeekTo(3000);
  const uint32_t sought = Engine().GetMedia()->GetPosition();
  EXPECT_GE(sought, 3000u);
  EXPECT_LT(sought, 3500u);
  EXPECT_TRUE(Engine().IsPlaying());
  EXPECT_LT(paused, 3000u);
  Engine().Stop();
  EXPECT_FALSE(Engine().IsPlaying());
  EXPECT_EQ(Engine().GetMedia()->GetPosition(), 0u);
  EXPECT_EQ(Engine().GetStatusText(), "Ready");
  EXPECT_EQ(Engine().OnSpaceKey(32), 1);
  EXPECT_TRUE(Engine().IsPlaying());
  EXPECT_EQ(Engine().OnSpaceKey(32), 1);
  EXPECT_FALSE(Engine().IsPlaying());
  EXPECT_EQ(Engine().OnSpaceKey('A'), 0);
}

TEST_F(PlayerEngineTest, APausedPositionIsResumedWhenThePathOpensAgain) {
  const std::string wav = File("ramp.wav");
  WriteRampWav(wav, 4.0);
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  Engine().SeekTo(2500);
  Engine().Pause();
  const uint32_t kept = Engine().GetMedia()->GetPosition();
  Engine().CloseMedia();
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  // The clock reports whole output chunks (20 ms), so the resumed position may read one chunk
  // before the kept one.
  EXPECT_GE(Engine().GetMedia()->GetPosition() + 20, kept);
  EXPECT_TRUE(Engine().IsPlaying());
  // Playing forgot it: a third open starts at the beginning.
  Engine().CloseMedia();
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  EXPECT_LT(Engine().GetMedia()->GetPosition(), 1000u);
}

// The file was replaced by a shorter one of the same name: its kept position lies past the new
// end, and the track plays whole from its start instead of ending at once.
TEST_F(PlayerEngineTest, APositionPastTheEndOfAShorterFileOfThatNamePlaysItFromTheStart) {
  const std::string wav = File("ramp.wav");
  WriteRampWav(wav, 4.0);
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  Engine().SeekTo(2500);
  Engine().Pause();
  Engine().CloseMedia();
  const std::vector<uint8_t> data = WriteRampWav(wav, 1.0);
  const std::string played = File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  ASSERT_TRUE(PumpUntilStopped());
  EXPECT_EQ(WavData(played), data);
}

TEST_F(PlayerEngineTest, ASeekBeforePlayingPlaysFromThatExactFrame) {
  const std::string wav = File("ramp.wav");
  const std::vector<uint8_t> data = WriteRampWav(wav, 2.0);
  const std::string played = File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  ASSERT_TRUE(PumpUntilStopped());
  EXPECT_EQ(WavData(played), data);
  Engine().SeekTo(1000);
  ASSERT_EQ(Engine().Play(), 0);
  ASSERT_TRUE(PumpUntilStopped());
  EXPECT_EQ(WavData(played), std::vector<uint8_t>(data.begin() + 44100 * 4, data.end()));
}

TEST_F(PlayerEngineTest, AListPlaysToItsEndAndStopsOnTheLastEntry) {
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> data;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(File("entry" + std::to_string(i) + ".wav"));
    data.push_back(WriteRampWav(paths.back(), 0.2 + 0.1 * i));
  }
  paths.insert(paths.begin() + 1, File("missing.wav"));
  const std::string played = File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  auto list = std::make_unique<media::CSongList>();
  apptest::FillLocalList(*list, paths);
  ASSERT_EQ(Engine().PlayTrackList(std::move(list)), 0);
  ASSERT_TRUE(PumpUntil([this] { return Engine().GetCurrentIndex() == 3 && EndHandled(); }));
  EXPECT_EQ(Engine().GetStatusText(), "Ready");
  EXPECT_EQ(WavData(played), data[2]);
  EXPECT_EQ(Engine().GetTotalDuration(), 1000 + 2000 + 3000 + 4000);
}

// A list of long recordings adds up past 2^31 ms (596 hours); its total must not wrap.
TEST_F(PlayerEngineTest, AListsTotalTimePassesTwoToTheThirtyOneMilliseconds) {
  const std::string wav = File("short.wav");
  WriteRampWav(wav, 0.1);
  setenv("TAVORO_AUDIO", "null", 1);
  auto list = std::make_unique<media::CSongList>();
  for (int i = 0; i < 3; ++i) {
    const media::songlist_entry entry = apptest::LocalEntry(wav, "Mix " + std::to_string(i), 1'000'000'000);
    list->InsertEntry(i, &entry);
  }
  ASSERT_EQ(Engine().PlayTrackList(std::move(list)), 0);
  EXPECT_EQ(Engine().GetTotalDuration(), int64_t{3'000'000'000});
}

// A track list of the oldest kind ("slst": {u32 length, path} records) plays, and opening it
// leaves its file as it was: the player only reads what the user opens.
TEST_F(PlayerEngineTest, AnOldestKindOfTrackListPlaysAndItsFileIsLeftAsItWas) {
  const std::string track = File("old list entry.wav");
  const std::vector<uint8_t> data = WriteRampWav(track, 0.2);
  std::string bytes(40, '\0');
  bytes.replace(0, 3, "old");
  bytes += "slst";
  auto le32 = [&](uint32_t v) { bytes += std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  le32(1);
  le32(static_cast<uint32_t>(track.size()));
  bytes += track;
  const std::string list = File("old.qsl");
  std::ofstream(list, std::ios::binary) << bytes;
  const auto written = std::filesystem::last_write_time(list);

  const std::string played = File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  ASSERT_EQ(Engine().OpenItem(list), 0);
  ASSERT_TRUE(PumpUntilStopped());
  EXPECT_EQ(WavData(played), data);
  EXPECT_EQ(testsupport::ReadFileText(list), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(list), written);
}

// Song-list bytes as the file layout gives them, written here apart from the player's writer:
// the 40-byte name, the magic, a u32 count, then for "slst" {u32 length, path} records, and for
// "sls5" the counted lengths and the counted entry texts (one-byte text lengths).
std::string HandWrittenList(const std::string& magic, const std::vector<std::string>& paths) {
  auto le16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto field = [](const std::string& text) { return std::to_string(text.size()) + "|" + text + "|"; };
  std::string bytes = "by hand" + std::string(33, '\0') + magic + le32(static_cast<uint32_t>(paths.size()));
  if (magic == "slst") {
    for (const std::string& path : paths) bytes += le32(static_cast<uint32_t>(path.size())) + path;
    return bytes;
  }
  std::vector<std::string> texts;
  for (const std::string& path : paths)
    texts.push_back("local|" + field(path) + field("Title") + field("Artist") + field("Album") + "1000|" + field("Genre") +
                    field("stream") + field("0") + "0|0||0");
  bytes += le16(static_cast<uint32_t>(texts.size()));
  for (const std::string& text : texts) bytes += le16(static_cast<uint32_t>(text.size()));
  bytes += le16(static_cast<uint32_t>(texts.size()));
  for (const std::string& text : texts) bytes += std::string(1, static_cast<char>(text.size())) + text;
  return bytes;
}

// A track list whose entries are written relative to it (made by hand or by a script beside its
// tracks) plays the files beside the list, whatever the player's current folder; an absolute
// entry plays as written; the list's file is only read.
TEST_F(PlayerEngineTest, RelativeEntriesOfATrackListPlayTheFilesBesideTheList) {
  std::filesystem::create_directories(File("lists/sub"));
  const std::vector<uint8_t> beside = WriteRampWav(File("lists/beside.wav"), 0.2);
  const std::vector<uint8_t> below = WriteRampWav(File("lists/sub/below.wav"), 0.3);
  const std::vector<uint8_t> above = WriteRampWav(File("above.wav"), 0.25);
  const struct {
    const char* label;
    std::string entry;
    const std::vector<uint8_t>& played;
  } cases[] = {
      {"a bare name", "beside.wav", beside},
      {"a sub-folder", "sub/below.wav", below},
      {"dot parts", "./sub/../sub/below.wav", below},
      {"the folder above", "../above.wav", above},
      {"absolute", File("lists/sub/below.wav"), below},
  };
  const std::string played = File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  int n = 0;
  for (const char* magic : {"sls5", "slst"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(magic) + ", " + c.label);
      const std::string list = File("lists/list" + std::to_string(++n) + ".qsl");
      const std::string bytes = HandWrittenList(magic, {c.entry});
      std::ofstream(list, std::ios::binary) << bytes;
      std::filesystem::remove(played);
      ASSERT_EQ(Engine().OpenItem(list), 0);
      ASSERT_NE(Engine().GetMedia(), nullptr) << "nothing was opened";
      ASSERT_TRUE(PumpUntilStopped());
      EXPECT_EQ(WavData(played), c.played);
      EXPECT_EQ(testsupport::ReadFileText(list), bytes);
    }
  }
}

TEST_F(PlayerEngineTest, ShuffleReordersWithoutRepeatsAndKeepsTheTotal) {
  media::CSongList list;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back("/music/" + std::to_string(i) + ".wav");
  apptest::FillLocalList(list, paths);
  std::set<std::vector<std::string>> orders;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    Engine().SeedShuffle(seed);
    ASSERT_EQ(Engine().ShuffleTrackList(&list), 1);
    std::vector<std::string> order;
    int total = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
      media::songlist_entry entry {};
      ASSERT_TRUE(list.GetEntry(i, entry));
      order.push_back(entry.path);
      total += entry.duration;
    }
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), paths.size());
    EXPECT_EQ(total, 78000);
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1u);
  EXPECT_EQ(Engine().ShuffleTrackList(nullptr), 0);
}

TEST_F(PlayerEngineTest, OnlyTracksSoundFilesAndTrackListsEnterTheRecentFiles) {
  m_app->LoadStdProfileSettings(4);
  for (const char* path : {"/m/a.QV1", "/m/b.vqt", "/m/c.Wav", "/m/d.qsl", "/m/e.mp3", "/m/f.M3U", "/m/g.txt", "/m/noext"})
    m_app->AddToRecentFileList(path);
  EXPECT_EQ(m_app->RecentFiles(), (std::vector<std::string>{"/m/e.mp3", "/m/d.qsl", "/m/c.Wav", "/m/b.vqt"}));
}

TEST_F(PlayerEngineTest, OpeningAMissingFileShowsItsMessageAndLeavesNoMedia) {
  WriteAnswers("box:3051 1\n");
  auto* document = dynamic_cast<app::CTavoroMusicPlayerDoc*>(m_app->GetDocTemplate()->GetDocument());
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(document->OnOpenDocument(File("nothing.wav")));
  EXPECT_FALSE(framework::TestAnswers::Take("box:3051").has_value());
  EXPECT_EQ(Engine().GetMedia(), nullptr);
  EXPECT_EQ(Engine().GetTitle(), "Untitled");
  EXPECT_FALSE(document->OnOpenDocument(""));
}

// In a list download, the server's refusal of an entry's voucher (-39) gives that entry up and
// the list goes on with the next one.
TEST_F(PlayerEngineTest, AnInvalidVoucherInAListDownloadRemovesTheEntryAndGoesOn) {
  auto list = std::make_unique<media::CSongList>();
  for (int i = 0; i < 3; ++i) {
    // Nothing listens on port 1: each open fails, and the test decides what the server said.
    media::songlist_entry entry = apptest::LocalEntry("qvvs://127.0.0.1:1/" + std::to_string(i + 1) + "/track", "Track");
    entry.kind = media::kEntryRemote;
    std::strncpy(entry.action, "download", sizeof entry.action - 1);
    list->InsertEntry(i, &entry);
  }
  Engine().PlayTrackList(std::move(list));
  platform::PumpWaitingMessages();
  ASSERT_TRUE(Engine().IsListDownload());
  ASSERT_EQ(Engine().GetDownloadListCount(), 3);
  Engine().OnMediaError(Engine().GetMedia(), -39);
  EXPECT_EQ(Engine().GetDownloadListCount(), 2);
  EXPECT_TRUE(Engine().IsListDownload());
  // Outside a list download the error is only shown.
  Engine().ClearTrackList();
  Engine().OnMediaError(Engine().GetMedia(), -39);
  EXPECT_EQ(Engine().GetDownloadListCount(), 0);
}

// The status indicator blinks while something is under way and stands still in a settled state,
// whatever the words: a busy text that happens to begin with "Ready" blinks, a settled text in
// another language does not.
TEST_F(PlayerEngineTest, TheStatusIndicatorBlinksForWorkUnderWayWhateverTheWords) {
  const struct {
    const char* name;
    int state;  // a media state report, or 0 for the text below
    const char* text;
    engine::StatusKind kind;
    bool blinks;
  } cases[] = {
      {"contacting the server", 7, nullptr, engine::StatusKind::kBusy, true},
      {"playing", 2, nullptr, engine::StatusKind::kBusy, false},
      {"rebuffering", 6, nullptr, engine::StatusKind::kBusy, true},
      {"ready", 4, nullptr, engine::StatusKind::kBusy, false},
      {"a busy text beginning with Ready", 0, "Ready to collect audio", engine::StatusKind::kBusy, true},
      {"a settled text in other words", 0, "Bereit", engine::StatusKind::kSettled, false},
      {"a busy text beginning with Playing", 0, "Playing soon: buffering", engine::StatusKind::kBusy, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Engine().GetStatusText();
    if (c.state != 0) Listener().OnStateChange(nullptr, c.state, 0);
    else Listener().OnStatusText(nullptr, c.text, c.kind);
    ASSERT_TRUE(PumpUntil([&] { return Engine().GetStatusText() != before; }));
    if (c.text) {
      EXPECT_EQ(Engine().GetStatusText(), c.text);
    }
    EXPECT_EQ(Engine().IsStatusBlinking(), c.blinks);
  }
}

}  // namespace

namespace {

// In demo mode Free Download stops, runs the demo dialog and plays the track again from its start.
TEST_F(PlayerEngineTest, DemoFreeDownloadRunsTheDemoDialogBetweenStopAndPlay) {
  const std::string wav = File("demo.wav");
  WriteRampWav(wav, 4.0);
  ASSERT_EQ(Engine().OpenItem(wav), 0);
  Engine().SeekTo(3000);
  m_app->GetSettings()->SetDemoMode(1);
  WriteAnswers("dlg:517 2\n");
  testing::internal::CaptureStderr();
  Engine().OnFreeDownload();
  const std::string asked = testing::internal::GetCapturedStderr();
  m_app->GetSettings()->SetDemoMode(0);
  EXPECT_NE(asked.find("answer dlg:517 2"), std::string::npos) << asked;
  EXPECT_TRUE(Engine().IsPlaying());
  EXPECT_LT(Engine().GetMedia()->GetPosition(), 3000u);
}

}  // namespace
