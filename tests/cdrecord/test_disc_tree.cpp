// The disc tree over a scripted recorder and a real tree control: the time account each disc
// shows, the drops it takes and refuses with their messages, Remove, Record and Finalize.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cdrdevice/cd_image_fixture.h"
#include "cdrecord/demo_cd_recorder.h"
#include "cdrecord/disc_time.h"
#include "cdrecord/disc_tree.h"
#include "cdrecord/record_tracks_buttons.h"
#include "cdrecord/recorder_ui_double.h"
#include "foundation/cd_recorder_factory.h"
#include "framework/control_host.h"
#include "media/text_field.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_state.h"
#include "support/registry_sandbox.h"

namespace {

using cdrecord::CDiscTree;
using cdrecord::DiscTime;
using framework::HTREEITEM;

// What the scripted drive holds.
struct ScriptedDisc {
  // When false, GetDiscInfo fails and IsDiscWritable is false.
  bool present = true;
  // With no capacity passed, FreeDiscTime takes the disc size from these flags.
  int flags = cdrecord::kDisc120mm;
  std::vector<_trkTime> tracks;  // as recorded: each its own length and start
};

// A recorder whose one drive holds the scripted disc; it writes nothing and counts the calls.
class ScriptedRecorder : public cdrecord::CDemoCDRecorder {
 public:
  // The disc is borrowed from the fixture. Edits made after MakeTree reach the recorder at its
  // next query.
  ScriptedRecorder(platform::HWND owner, ScriptedDisc* disc) : CDemoCDRecorder(owner), m_disc(disc) {}
  // Each call hands the caller a newly allocated array.
  bool GetDeviceList(platform::CStringArray** list) override {
    *list = new platform::CStringArray;
    (*list)->Add("Scripted Writer");
    return true;
  }
  bool LoadDevice(bool) override { return true; }
  bool SelectDevice(int index) override { return index == 0; }
  void GetDeviceName(std::string& name) override { name = "Scripted Writer"; }
  // The times buffer must hold tracks.size() entries. For example, FillDisc(1, 1, 0) gives used =
  // 0 + 60 * 75 = 4500 blocks. With capacity 0 the flags' size applies, and 73:00 is left, as the
  // Remove test's labels show.
  bool GetDiscInfo(int* flags, int* count, _trkTime* times, DiscTime* free) override {
    if (!m_disc->present) return false;
    *flags = m_disc->flags;
    *count = static_cast<int>(m_disc->tracks.size());
    for (size_t i = 0; i < m_disc->tracks.size(); ++i) times[i] = m_disc->tracks[i];
    // What the drive reports: a 74-minute disc used up to where its last track ends.
    const unsigned long used = m_disc->tracks.empty() ? 0
        : m_disc->tracks.back().startBlock + (m_disc->tracks.back().minutes * 60ul + m_disc->tracks.back().seconds) * 75;
    *free = cdrecord::FreeDiscTime(*flags, 0, used);
    return true;
  }
  // Closing the script through CloseDisc makes this false.
  bool IsDiscWritable() override { return m_disc->present && cdrecord::IsWritableDisc(m_disc->flags); }
  // Writes nothing and only counts. The static count is reset in SetUp and again by cases that
  // need it.
  bool RecordTrackList() override {
    ++recordings;
    return true;
  }
  bool CloseDisc() override {
    // The next GetDiscInfo reports the disc as closed.
    m_disc->flags |= cdrecord::kDiscClosed;
    return true;
  }
  static inline int recordings = 0;

 private:
  ScriptedDisc* m_disc;
};

// A label of the page: a plain window whose text the tree sets.
class ValueLabel : public framework::CWnd {
 public:
  explicit ValueLabel(framework::CWnd* parent) { Create("", framework::WS_CHILD, framework::CRect{0, 0, 50, 10}, parent, 0); }
};

class DiscTreeTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The tree control is shared by every MakeTree in a test. Cases clear its items before
    // building a new tree.
    ASSERT_TRUE(tree.Create("", framework::WS_CHILD | framework::WS_VISIBLE, framework::CRect{0, 0, 250, 200}, &host, 1203));
    // Each recorder the tree makes reads the fixture's disc. TearDown removes the maker so that no
    // later test gets it.
    foundation::SetCdRecorderMaker([this](platform::HWND owner) { return std::make_unique<ScriptedRecorder>(owner, &disc); });
    ScriptedRecorder::recordings = 0;
    // Files that open as what their names say: a WAV, and one with a lower-case MP3 name.
    wav = folder.Path() + "song.wav";
    // Four blocks of samples with seed 3.
    dravtest::WriteWav(wav, dravtest::Samples(4 * dravtest::kBlock, 3));
    mp3 = folder.Path() + "song.mp3";
    // The name is lower case; the letter-case test copies it under other cases.
    std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m1_44k_128.mp3", mp3);
  }
  void TearDown() override { foundation::SetCdRecorderMaker(nullptr); }

  // The tree over the scripted drive, its labels attached.
  std::unique_ptr<CDiscTree> MakeTree(bool demo = false) {
    // catalogue stays null except in the track-list test, which sets it before calling.
    auto made = std::make_unique<CDiscTree>(nullptr, &tree, catalogue.get());
    // The labels are attached before Init. The tests then read from them the account Init leaves.
    for (int i = 0; i < CDiscTree::kLabelCount; ++i) made->SetLabel(static_cast<CDiscTree::Label>(i), labels[i].get());
    // EXPECT rather than ASSERT, because this helper returns a value.
    EXPECT_TRUE(made->Init(demo));
    return made;
  }
  // The state is stored with store(), as the pool record's field is read back with load().
  organizer::PoolRecordPtr Record(const std::string& path, int durationMs, const std::string& title = "Song", int state = -1) {
    auto record = std::make_shared<organizer::PoolRecord>();
    record->entry.kind = media::kEntryLocal;
    record->entry.path = path;
    record->entry.title = title;
    record->entry.duration = durationMs;
    record->state.store(state);
    return record;
  }
  // Collects the texts of the item's direct children in tree order.
  std::vector<std::string> Children(HTREEITEM parent) const {
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) texts.push_back(tree.GetItemText(item));
    return texts;
  }
  std::string Label(CDiscTree::Label label) const { return labels[label]->GetWindowText(); }
  std::vector<std::string> Labels() const {
    return {Label(CDiscTree::kTrackCountLabel), Label(CDiscTree::kTotalTimeLabel), Label(CDiscTree::kBurnTimeLabel),
            Label(CDiscTree::kAvailableTimeLabel)};
  }
  // The scripted disc holds count tracks of minutes:seconds each, a 2-second pause before each
  // but the first.
  void FillDisc(int count, unsigned minutes, unsigned seconds) {
    disc.tracks.clear();
    unsigned start = 0;
    // Each start moves on by the track's length plus its 2-second pause, at 75 blocks per second.
    // For example, 3:00 tracks start (180 + 2) * 75 = 13650 blocks apart.
    for (int i = 0; i < count; ++i) {
      disc.tracks.push_back(_trkTime{minutes, seconds, start});
      start += (minutes * 60 + seconds + 2) * 75;
    }
  }

  testsupport::RegistrySandbox registry;
  testsupport::TempFolder folder;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  // One label for each CDiscTree::Label, indexed by that enum's value.
  std::unique_ptr<ValueLabel> labels[CDiscTree::kLabelCount] = {std::make_unique<ValueLabel>(&host), std::make_unique<ValueLabel>(&host),
                                                                std::make_unique<ValueLabel>(&host), std::make_unique<ValueLabel>(&host)};
  std::unique_ptr<organizer::COrganizerCatalogue> catalogue;
  ScriptedDisc disc;
  cdrtest::RecorderUiDouble ui;
  std::string wav, mp3;
};

// Sums and differences come back with seconds normalized. For example, 10:59 + 3:63 = 10:59 + 4:03
// = 15:02. A difference may be negative and is printed with a minus sign. Its seconds field still
// stays within 0 to 59, while DiscSeconds matches the difference of the totals: 120 − 303 = −183.
TEST(DiscTimeArithmetic, AccountsCarryAndBorrowIntoWholeMinutes) {
  struct Case {
    const char* name;
    DiscTime a, b;
    const char* sum;
    const char* difference;
  };
  const Case cases[] = {
      {"no carry", {3, 10}, {1, 20}, "04:30", "01:50"},
      {"seconds reach 60", {3, 58}, {0, 2}, "04:00", "03:56"},
      {"a queued track's 63 seconds", {10, 59}, {3, 63}, "15:02", "06:56"},
      {"overdrawn by ten seconds", {0, 30}, {0, 40}, "01:10", "-00:10"},
      {"overdrawn by minutes", {2, 0}, {4, 63}, "07:03", "-03:03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cdrecord::DiscTimeText(cdrecord::AddDiscTime(c.a, c.b)), c.sum);
    const DiscTime difference = cdrecord::SubtractDiscTime(c.a, c.b);
    EXPECT_EQ(cdrecord::DiscTimeText(difference), c.difference);
    EXPECT_GE(difference.seconds, 0);
    EXPECT_LT(difference.seconds, 60);
    EXPECT_EQ(cdrecord::DiscSeconds(difference), cdrecord::DiscSeconds(c.a) - cdrecord::DiscSeconds(c.b));
  }
}

// The text drops the part of a second: 238999 ms shows 03:58. The cost here drops it as well: 238
// seconds, or 240 with a pause. A negative duration costs nothing but the pause. Minutes are not
// wrapped at 60.
TEST(DiscTimeArithmetic, AQueuedTrackShowsItsWholeSecondsAndCountsThePauseAfterAnother) {
  struct Case {
    int durationMs;
    const char* text;
    long long seconds;  // on the disc after another track
  };
  const Case cases[] = {{238000, "03:58", 240}, {238999, "03:58", 240}, {0, "00:00", 2}, {-5000, "00:00", 2},
                        {59999, "00:59", 61},   {12000, "00:12", 14},   {3600000, "60:00", 3602}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.durationMs);
    EXPECT_EQ(cdrecord::QueuedTrackTimeText(c.durationMs), c.text);
    EXPECT_EQ(cdrecord::DiscSeconds(cdrecord::QueuedTrackCost(c.durationMs, true)), c.seconds);
    EXPECT_EQ(cdrecord::DiscSeconds(cdrecord::QueuedTrackCost(c.durationMs, false)), c.seconds - 2) << "the first track has no pause";
  }
}

TEST_F(DiscTreeTest, ADiscShowsItsTracksAndCountsThePausesBetweenThem) {
  // The tenth track ends at 9 * 13650 + 180 * 75 = 136350 blocks, which is 1818 seconds.
  FillDisc(10, 3, 0);  // 30:00 of audio and nine pauses: 30:18
  const auto discs = MakeTree();
  ASSERT_EQ(discs->Nodes().size(), 1u);
  const HTREEITEM device = discs->SelectedDiscItem();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(tree.GetItemText(device), "Scripted Writer");
  const auto items = Children(device);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front(), "Track 01 (03:00)");
  EXPECT_EQ(items.back(), "Track 10 (03:00)");
  // The labels are count, total, burn and available. 74:00 − 30:18 = 43:42. Nothing is queued, so
  // burn is 00:00.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"10", "30:18", "00:00", "43:42"}));
  EXPECT_EQ(discs->FindDeviceIndex(), 0);
}

// On a blank disc the first queued track takes no pause.
TEST_F(DiscTreeTest, ADroppedTrackIsQueuedWithItsTimeAndAfterTheTrackItWasDroppedOn) {
  const auto discs = MakeTree();
  const HTREEITEM device = discs->SelectedDiscItem();
  discs->DropTrack(device, Record(wav, 238000, "First"));
  EXPECT_EQ(Children(device), (std::vector<std::string>{"First (03:58)"}));
  // 74:00 − 03:58 = 70:02.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "03:58", "03:58", "70:02"}));
  discs->DropTrack(device, Record(mp3, 60000, "Last"));
  // Dropped on the first queued track: right after it.
  discs->DropTrack(tree.GetChildItem(device), Record(wav, 1000, "Middle"));
  // Each track after the first takes its pause too.
  EXPECT_EQ(Children(device), (std::vector<std::string>{"First (03:58)", "Middle (00:01)", "Last (01:00)"}));
  // 3:58 + (0:01 + 2 s) + (1:00 + 2 s) = 5:03. 74:00 − 5:03 = 68:57. With the disc blank, total
  // equals burn.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"3", "05:03", "05:03", "68:57"}));
  EXPECT_TRUE(ui.asked.empty());
  const auto& node = *discs->Nodes().front();
  ASSERT_EQ(node.queued.GetCount(), 3);
  media::songlist_entry entry{};
  node.queued.GetEntry(1, entry);
  EXPECT_EQ(media::FieldText(entry.title), "Middle");
}

// Each case builds a new tree over a fresh script, then drops one record and compares the
// messages, the queue and the available label.
TEST_F(DiscTreeTest, DropsThatCannotBeWrittenAreRefusedWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<organizer::PoolRecordPtr(DiscTreeTest&)> record;
    std::function<void(ScriptedDisc&)> disc;
    std::vector<std::string> asked;
    const char* available;  // after the drop
    int queued = 0;
  };
  auto plain = [](ScriptedDisc&) {};
  const Case cases[] = {
      {"a stream address", [](DiscTreeTest& t) { return t.Record("http://host/a.mp3", 1000, "S", organizer::kStateStream); }, plain, {"message 1083"}, "74:00"},
      {"a file that is gone", [](DiscTreeTest& t) { return t.Record(t.folder.Path() + "gone.wav", 1000); }, plain, {"message 1083"}, "74:00"},
      {"a WAV that no longer opens, its state cached", [](DiscTreeTest& t) { return t.Record(t.folder.Path() + "gone.wav", 56000, "W", organizer::kStateWavFile); },
       plain, {"message 1063"}, "73:04"},
      {"a track file that no longer opens", [](DiscTreeTest& t) { return t.Record(t.folder.Path() + "gone.qv1", 56000, "T", organizer::kStateTrackFile); },
       plain, {"message 1044"}, "73:04"},
      // 2:04 left: a track and its pause must fit.
      {"longer than the time left", [](DiscTreeTest& t) { return t.Record(t.wav, 123000); }, [](ScriptedDisc& d) { d.tracks.assign(1, _trkTime{71, 56, 0}); },
       {"message 1085"}, "02:04"},
      // Record counts a part of a second whole: so does the drop.
      {"a part of a second over", [](DiscTreeTest& t) { return t.Record(t.wav, 122001); },
       [](ScriptedDisc& d) { d.tracks.assign(1, _trkTime{71, 56, 0}); }, {"message 1085"}, "02:04"},
      {"exactly the time left", [](DiscTreeTest& t) { return t.Record(t.wav, 122000); },
       [](ScriptedDisc& d) { d.tracks.assign(1, _trkTime{71, 56, 0}); }, {}, "00:00", 1},
      {"a closed disc", [](DiscTreeTest& t) { return t.Record(t.wav, 1000); }, [](ScriptedDisc& d) { d.flags |= cdrecord::kDiscClosed; },
       {"message 1026"}, "00:00"},
      {"no disc", [](DiscTreeTest& t) { return t.Record(t.wav, 1000); }, [](ScriptedDisc& d) { d.present = false; }, {"message 1029"}, "00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's items would otherwise stay in the shared control.
    tree.DeleteAllItems();
    // Reset before the case edits the script, and before MakeTree, so that Init sees the edited
    // disc.
    disc = ScriptedDisc{};
    c.disc(disc);
    const auto discs = MakeTree();
    // Only what the drop asks is compared, not what Init asked.
    ui.asked.clear();
    discs->DropTrack(discs->SelectedDiscItem(), c.record(*this));
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), c.queued);
    EXPECT_EQ(Label(CDiscTree::kAvailableTimeLabel), c.available);
  }
}

// Either letter case of .mp3 or .wav is accepted. The drop records the file's state in the pool
// record: MP3 for both MP3 names, WAV for Song.Wav.
TEST_F(DiscTreeTest, EitherLetterCaseOfAnMp3OrWavNameIsRecordable) {
  const std::string upper = folder.Path() + "LOUD.MP3", mixed = folder.Path() + "Song.Wav";
  std::filesystem::copy_file(mp3, upper);
  std::filesystem::copy_file(wav, mixed);
  const auto discs = MakeTree();
  for (const std::string& path : {mp3, upper, mixed}) discs->DropTrack(discs->SelectedDiscItem(), Record(path, 1000));
  EXPECT_TRUE(ui.asked.empty());
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 3);
  std::vector<int> states;
  for (const auto& record : discs->Nodes().front()->queuedRecords) states.push_back(record->state.load());
  EXPECT_EQ(states, (std::vector<int>{organizer::kStateMp3File, organizer::kStateMp3File, organizer::kStateWavFile}));
}

// 45 one-second tracks on the disc, so the 99-track limit bites before time does. 99 − 45 = 54
// drops are queued, and each of the other 6 asks 1086.
TEST_F(DiscTreeTest, ADiscTakesNinetyNineTracksAndRecordsThem) {
  FillDisc(45, 0, 1);
  const auto discs = MakeTree();
  const HTREEITEM device = discs->SelectedDiscItem();
  for (int i = 0; i < 60; ++i) discs->DropTrack(device, Record(wav, 1000));
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 54);
  EXPECT_EQ(ui.asked, std::vector<std::string>(6, "message 1086"));
  EXPECT_EQ(Label(CDiscTree::kTrackCountLabel), "99");
  ui.asked.clear();
  // A successful Record makes one recording and empties the queue.
  EXPECT_TRUE(discs->Record());
  EXPECT_EQ(ScriptedRecorder::recordings, 1);
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 0);
}

// The pool is saved as MASTER.QSI and loaded through the catalogue. The list's leading MP3 is not
// in the pool and is left out. Of its 60 WAVs, 54 fit, and a whole-list drop asks 1086 only once.
TEST_F(DiscTreeTest, ATrackListStopsAtTheNinetyNinthTrackAndLeavesOutWhatThePoolDoesNotKnow) {
  // The pool knows the WAV; the list names it 60 times and one file the pool never had.
  const std::string songLists = folder.Path() + "SongList/";
  std::filesystem::create_directories(songLists);
  media::CSongList pool;
  pool.InsertPath(0, wav);
  const std::string poolFile = songLists + "MASTER.QSI";
  ASSERT_EQ(pool.Save(&poolFile), 0);
  catalogue = std::make_unique<organizer::COrganizerCatalogue>(songLists);
  catalogue->LoadTrackPool();
  ASSERT_NE(catalogue->FindPoolTrack(wav), nullptr);
  media::CSongList list;
  list.InsertPath(0, mp3);
  for (int i = 0; i < 60; ++i) list.InsertPath(list.GetCount(), wav);

  FillDisc(45, 0, 1);
  const auto discs = MakeTree();
  discs->DropTrackList(discs->SelectedDiscItem(), list);
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 54);
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1086"}));
}

// Each step selects an item and removes it. Only the queued track goes away. The device item asks
// nothing, and a recorded track asks 1049 and stays.
TEST_F(DiscTreeTest, RemoveTakesOnlyQueuedTracksBackAndReturnsTheirTime) {
  FillDisc(1, 1, 0);
  const auto discs = MakeTree();
  const HTREEITEM device = discs->SelectedDiscItem();
  discs->DropTrack(device, Record(wav, 56000, "Queued"));
  ASSERT_EQ(Children(device), (std::vector<std::string>{"Track 01 (01:00)", "Queued (00:56)"}));
  struct Step {
    const char* name;
    HTREEITEM item;
    std::vector<std::string> asked;
    std::vector<std::string> children;
  };
  const HTREEITEM discTrack = tree.GetChildItem(device);
  const Step steps[] = {
      {"the device", device, {}, {"Track 01 (01:00)", "Queued (00:56)"}},
      {"a track on the disc", discTrack, {"message 1049"}, {"Track 01 (01:00)", "Queued (00:56)"}},
      {"the queued track", tree.GetNextSiblingItem(discTrack), {}, {"Track 01 (01:00)"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ui.asked.clear();
    tree.SelectItem(step.item);
    discs->RemoveSelected();
    EXPECT_EQ(ui.asked, step.asked);
    EXPECT_EQ(Children(device), step.children);
  }
  // One recorded minute is left: 74:00 − 1:00 = 73:00.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "01:00", "00:00", "73:00"}));
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 0);

  // RefreshDiscs(true) makes the tree read the closed script. Removing a recorded track then asks
  // 1047 instead.
  disc.flags |= cdrecord::kDiscClosed;
  discs->RefreshDiscs(true);
  ui.asked.clear();
  tree.SelectItem(tree.GetChildItem(device));
  discs->RemoveSelected();
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1047"}));
}

// The doomed file exists when it is dropped and is deleted before Record. The first answer goes to
// message 1380, which names the path, and the second to 1381.
TEST_F(DiscTreeTest, RecordAsksAboutTracksWhoseFilesAreGoneAndKeepsThemQueued) {
  const std::string doomed = folder.Path() + "doomed.wav";
  struct Case {
    const char* name;
    int answer;        // to "record the others?"
    bool recorded;     // Record's result
    int recordings;
    std::vector<std::string> queuedAfter;
  };
  const Case cases[] = {
      {"Yes records the others", framework::IDYES, true, 1, {"Doomed (00:01)"}},
      {"No stops before anything is written", framework::IDNO, false, 0, {"Doomed (00:01)", "Kept (00:01)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.DeleteAllItems();
    ScriptedRecorder::recordings = 0;
    // Each case starts with the doomed file present again, so its drop is accepted.
    std::filesystem::copy_file(wav, doomed, std::filesystem::copy_options::overwrite_existing);
    const auto discs = MakeTree();
    const HTREEITEM device = discs->SelectedDiscItem();
    discs->DropTrack(device, Record(doomed, 1000, "Doomed"));
    discs->DropTrack(device, Record(wav, 1000, "Kept"));
    std::filesystem::remove(doomed);
    ui.asked.clear();
    ui.answers = {framework::IDOK, c.answer};
    EXPECT_EQ(discs->Record(), c.recorded);
    EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1380 " + doomed, "message 1381"}));
    EXPECT_EQ(ScriptedRecorder::recordings, c.recordings);
    EXPECT_EQ(Children(device), c.queuedAfter);
    if (c.recorded) {
      // The recorder was handed only the track whose file still exists.
      const auto& recorded = discs->Recorder()->GetTrackList();
      ASSERT_EQ(recorded.GetCount(), 1);
      media::songlist_entry entry{};
      recorded.GetEntry(0, entry);
      EXPECT_EQ(media::FieldText(entry.path), wav);

      // Nothing left to record: nothing is written, and the track stays queued.
      ui.asked.clear();
      // With only the missing file queued, Record asks the same two messages, returns false and
      // makes no recording.
      EXPECT_FALSE(discs->Record());
      EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1380 " + doomed, "message 1381"}));
      EXPECT_EQ(ScriptedRecorder::recordings, 1);
      EXPECT_EQ(Children(device), c.queuedAfter);
    }
  }
}

// An empty queue asks 1244 and records nothing.
TEST_F(DiscTreeTest, RecordWithNothingQueuedSaysSo) {
  const auto discs = MakeTree();
  ui.asked.clear();
  EXPECT_FALSE(discs->Record());
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1244"}));
  EXPECT_EQ(ScriptedRecorder::recordings, 0);
}

TEST_F(DiscTreeTest, FinalizeAsksFirstAndClosesOnlyOnYes) {
  {
    // A blank disc has no session to close.
    const auto blank = MakeTree();
    // The disc is blank: FinalizeDisc asks 1245, returns false and leaves the script open.
    blank->DropTrack(blank->SelectedDiscItem(), Record(wav, 1000));
    ui.asked.clear();
    EXPECT_FALSE(blank->FinalizeDisc());
    EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1245"}));
    EXPECT_FALSE(disc.flags & cdrecord::kDiscClosed);
  }
  tree.DeleteAllItems();
  FillDisc(1, 1, 0);
  const auto discs = MakeTree();
  discs->DropTrack(discs->SelectedDiscItem(), Record(wav, 1000));
  // After No the disc stays open and the queued track stays. The next call closes the disc, marks
  // the node closed and empties its queue.
  ui.answers = {framework::IDNO};
  ui.asked.clear();
  EXPECT_FALSE(discs->FinalizeDisc());
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1066"}));
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 1);
  EXPECT_TRUE(discs->FinalizeDisc());
  EXPECT_TRUE(disc.flags & cdrecord::kDiscClosed);
  EXPECT_EQ(discs->Nodes().front()->closed, 1);
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 0);
  ui.asked.clear();
  // Finalizing a closed disc asks 1026.
  EXPECT_FALSE(discs->FinalizeDisc());
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1026"}));
}

// Without a disc, the device item's text gets a suffix. In demo mode the tree has a recorder but
// no item at all, and Record returns true.
TEST_F(DiscTreeTest, WithoutADiscTheDeviceSaysSoAndInDemoModeThereIsNoDevice) {
  disc.present = false;
  {
    const auto discs = MakeTree();
    EXPECT_EQ(tree.GetItemText(discs->SelectedDiscItem()), "Scripted Writer (No Valid Disc)");
  }
  tree.DeleteAllItems();
  const auto demo = MakeTree(true);
  EXPECT_TRUE(demo->HasRecorder());
  EXPECT_EQ(tree.GetRootItem(), nullptr);
  EXPECT_EQ(demo->SelectedDiscItem(), nullptr);
  EXPECT_TRUE(demo->Record());
}

// A queued track moved or copied inside the device tree (as the page's drag inserts it): the
// queue follows the items, and a copy that the disc cannot take is taken back.
TEST_F(DiscTreeTest, AQueuedTrackCopiedInsideTheTreeCountsAndMustFit) {
  // 74:00 − 70:00 leaves 4:00. One costs 22 s and Two 118 s, 140 s in all, so 1:40 is left.
  FillDisc(1, 70, 0);  // 70:00 recorded, 4:00 left
  const auto discs = MakeTree();
  const HTREEITEM device = discs->SelectedDiscItem();
  discs->DropTrack(device, Record(wav, 20000, "One"));
  discs->DropTrack(device, Record(wav, 116000, "Two"));
  ASSERT_EQ(Children(device), (std::vector<std::string>{"Track 01 (70:00)", "One (00:20)", "Two (01:56)"}));
  ASSERT_EQ(Label(CDiscTree::kAvailableTimeLabel), "01:40");
  auto copyAfter = [&](HTREEITEM item, HTREEITEM after) {
    // The copy carries the original's item data, which OnDropOnDisc reads to find the queued
    // track.
    return tree.InsertItem(framework::TVIF_TEXT | framework::TVIF_PARAM, tree.GetItemText(item), 0, 0, 0, 0, tree.GetItemData(item), device, after);
  };
  const HTREEITEM one = tree.GetNextSiblingItem(tree.GetChildItem(device));
  const HTREEITEM two = tree.GetNextSiblingItem(one);
  discs->OnDropOnDisc(copyAfter(one, one));
  EXPECT_TRUE(ui.asked.empty());
  const std::vector<std::string> withCopy{"Track 01 (70:00)", "One (00:20)", "One (00:20)", "Two (01:56)"};
  EXPECT_EQ(Children(device), withCopy);
  // A second One adds 22 s: burn 02:42, available 1:40 − 0:22 = 1:18.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"4", "72:42", "02:42", "01:18"}));
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 3);

  // Two more minutes do not fit: the copy goes again and the account stands.
  discs->OnDropOnDisc(copyAfter(two, two));
  // Two's 118 s exceed the 78 s left, so the copy is removed, 1085 is asked and the labels stay as
  // they were.
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"message 1085"}));
  EXPECT_EQ(Children(device), withCopy);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"4", "72:42", "02:42", "01:18"}));
  EXPECT_EQ(discs->Nodes().front()->queued.GetCount(), 3);
}

TEST_F(DiscTreeTest, ThePagesCommandsFollowTheRecorderTheDiscAndTheSelection) {
  using cdrecord::RecordTracksButtons;
  // With no tree, every button state has its default value.
  EXPECT_EQ(cdrecord::RecordTracksButtonStates(nullptr, tree), RecordTracksButtons{});
  struct Case {
    const char* name;
    std::function<void(ScriptedDisc&)> disc;
    bool selectQueued;
    RecordTracksButtons expected;
  };
  const Case cases[] = {
      // A blank disc has nothing to finalize.
      {"a blank disc, the device selected", [](ScriptedDisc&) {}, false, {true, true, false, false}},
      {"a blank disc, a queued track selected", [](ScriptedDisc&) {}, true, {true, true, false, true}},
      {"a disc with a track, the device selected", [](ScriptedDisc& d) { d.tracks.assign(1, _trkTime{1, 0, 0}); }, false, {true, true, true, false}},
      // Remove then says the disc is closed.
      {"a closed disc, a queued track selected", [](ScriptedDisc& d) { d.flags |= cdrecord::kDiscClosed; }, true, {false, true, false, true}},
      {"no disc", [](ScriptedDisc& d) { d.present = false; }, false, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.DeleteAllItems();
    disc = ScriptedDisc{};
    const auto discs = MakeTree();
    discs->DropTrack(discs->SelectedDiscItem(), Record(wav, 1000));
    // The script is changed after the drop. RefreshDiscs(true) then makes the tree re-read it
    // before the states are taken.
    c.disc(disc);
    discs->RefreshDiscs(true);
    const HTREEITEM device = discs->SelectedDiscItem();
    // Falls back to the device item when it has no child to select.
    tree.SelectItem(c.selectQueued && tree.GetChildItem(device) ? tree.GetChildItem(device) : device);
    EXPECT_EQ(cdrecord::RecordTracksButtonStates(discs.get(), tree), c.expected);
  }
  // Without a recorder nothing applies.
  foundation::SetCdRecorderMaker(nullptr);
  tree.DeleteAllItems();
  CDiscTree none(nullptr, &tree, nullptr);
  EXPECT_FALSE(none.Init(false));
  EXPECT_EQ(cdrecord::RecordTracksButtonStates(&none, tree), RecordTracksButtons{});
}

}  // namespace
