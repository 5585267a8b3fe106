// The Record Tracks page in a real organizer window over a simulated bus of two drives (the
// first records, the second starts without a disc): the device list and the track tree come in
// from the page's threads, tracks and a track list dragged with the page's mouse handling queue
// on the disc, Record writes what burnlist writes for the same files, Finalize closes the disc,
// Scan reads the drive again, Options names the selected drive, and without a recorder the page
// says "No devices" with its commands disabled.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cdrecord/burnlist_run.h"
#include "cdrecord/page/install_record_tracks_page.h"
#include "cdrecord/page/record_tracks_page.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_ui_double.h"
#include "framework/control_messages.h"
#include "framework/cursor.h"
#include "framework/menu.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "media/text_field.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/page_messages.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/event.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/record_tracks_ids.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "support/simulated_cd_bus.h"

using framework::CPoint;
using framework::CRect;
using framework::HTREEITEM;

namespace {

// The bus of every test here: the first drive records, the second is spare.
testsupport::SimulatedCdBus& Bus() {
  static testsupport::SimulatedCdBus bus("HP8100", "YamahaCRW4260");
  return bus;
}

bool PumpUntilTrue(const std::function<bool()>& done) {
  for (int round = 0; round < 20000; ++round) {
    platform::PumpWaitingMessages();
    if (done()) return true;
    platform::WaitMessage(1);
  }
  return done();
}

std::vector<std::string> ChildTexts(const framework::CTreeCtrl& tree, HTREEITEM parent) {
  std::vector<std::string> texts;
  for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item)) texts.push_back(tree.GetItemText(item));
  return texts;
}

HTREEITEM ChildNamed(const framework::CTreeCtrl& tree, HTREEITEM parent, const std::string& prefix) {
  for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
    if (tree.GetItemText(item).rfind(prefix, 0) == 0) return item;
  return nullptr;
}

std::string FileNameOf(std::string_view path) { return std::filesystem::path(path).filename().string(); }

// The player's main window: what the organizer asked of it, as "play:FILE", "list:FILE" or
// "properties:FILE".
class HeardPlayer : public framework::CWnd {
 public:
  const framework::MessageMap* GetMessageMap() const override {
    using framework::MapMessage;
    static const framework::MessageMap map(framework::CWnd::StaticMap(), {
        MapMessage<HeardPlayer>(organizer::WM_PLAY_TRACK_RECORD, &HeardPlayer::OnPlayRecord),
        MapMessage<HeardPlayer>(organizer::WM_PLAY_TRACK_LIST, &HeardPlayer::OnPlayList),
        MapMessage<HeardPlayer>(organizer::WM_SHOW_TRACK_PROPERTIES, &HeardPlayer::OnProperties)});
    return &map;
  }
  framework::LRESULT OnPlayRecord(framework::WPARAM, framework::LPARAM record) { return Heard("play:", record); }
  framework::LRESULT OnProperties(framework::WPARAM, framework::LPARAM record) { return Heard("properties:", record); }
  framework::LRESULT OnPlayList(framework::WPARAM, framework::LPARAM file) {
    heard.push_back("list:" + FileNameOf(reinterpret_cast<const char*>(file)));
    return 0;
  }
  std::vector<std::string> heard;

 private:
  framework::LRESULT Heard(const std::string& what, framework::LPARAM record) {
    heard.push_back(what + FileNameOf(media::FieldText(reinterpret_cast<const media::songlist_entry*>(record)->path)));
    return 0;
  }
};

class RecordTracksPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bus();
    std::ofstream(Bus().second + "/medium") << "disc none\n";
    m_app.SetRegistryKey("Tavoro Audio");
    std::filesystem::create_directories(SongLists());
    ASSERT_TRUE(m_player.Create("Tavoro Player", 0, CRect{100, 80, 400, 280}, nullptr, 0));
    m_app.m_pMainWnd = &m_player;
    organizer::InstallOrganizerPages();
    cdrecord::InstallRecordTracksPage();
    cdrecord::InstallRecorderMaker();
    // The drive's speeds count as tested: no speed test runs before a recording.
    cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  }
  void TearDown() override {
    if (m_sheet) m_sheet->DestroyWindow();
    m_sheet.reset();
    m_app.m_pMainWnd = nullptr;
    SetOrganizerPageMaker(nullptr);
    foundation::SetCdRecorderMaker(nullptr);
    cdrecord::SetRecordingOptionsOpener(nullptr);
  }
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  std::string Wav(const std::string& name, size_t bytes, uint32_t seed) {
    const std::string path = m_folder.Path() + name;
    dravtest::WriteWav(path, dravtest::Samples(bytes, seed));
    return path;
  }
  // The organizer with the tracks in its pool and a list "Mix" of mix, shown on this page.
  void Open(const std::vector<std::string>& tracks, const std::vector<std::string>& mix) {
    m_sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
    m_sheet->LoadTrackPool();
    m_sheet->LoadTrackLists();
    for (const std::string& track : tracks) ASSERT_TRUE(m_sheet->AddTrackFile(track)) << track;
    organizer::TrackListPtr list;
    ASSERT_EQ(m_sheet->LoadTrackListFile("Mix", &list), 1);
    for (const std::string& track : mix) list->InsertPath(list->GetCount(), track);
    ASSERT_TRUE(list->SaveFile());
    ASSERT_TRUE(m_sheet->ShowPage(kRecordTracksPage, &m_player));
    m_page = dynamic_cast<cdrecord::CRecordTracksPage*>(m_sheet->GetPage(kRecordTracksPage));
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(PumpUntilTrue([this] {
      return m_page->IsDeviceListReady() && !m_page->IsTrackTreeFilling() && m_sheet->GetBusyCount() == 0;
    }));
    platform::PumpWaitingMessages();
  }
  // The middle of an item's label, in the page's client coordinates.
  CPoint PagePointOf(framework::CTreeCtrl& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    CRect rect;
    EXPECT_TRUE(tree.GetItemRect(item, &rect, true));
    CPoint point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    tree.ClientToScreen(point);
    m_page->ScreenToClient(point);
    return point;
  }
  // A drag with the mouse from a track-tree item to a device-tree item, through the page's
  // mouse messages.
  bool DragToDevice(HTREEITEM from, HTREEITEM to) {
    if (!m_page->BeginTrackTreeDrag(from, PagePointOf(m_page->TrackTree(), from))) return false;
    const CPoint over = PagePointOf(m_page->DeviceTree(), to);
    const framework::LPARAM at = framework::MAKELPARAM(over.x, over.y);
    m_page->SendMessage(platform::WM_MOUSEMOVE, 0, at);
    m_page->SendMessage(platform::WM_LBUTTONUP, 0, at);
    return !m_page->IsTreeDragging();
  }
  // The control holds the keyboard of its window, made the active one.
  static bool GiveKeyboardTo(framework::CWnd& control) {
    QWidget* window = control.Widget()->window();
    control.SetForegroundWindow();
    if (!PumpUntilTrue([window] { return QApplication::activeWindow() == window; })) return false;
    control.SetFocus();
    return QApplication::focusWidget() == control.Widget();
  }
  bool Enabled(int id) { return m_page->GetDlgItem(static_cast<framework::UINT>(id))->IsWindowEnabled(); }
  void Press(int id) { m_page->SendMessage(platform::WM_COMMAND, static_cast<framework::WPARAM>(id), 0); }
  HTREEITEM FirstDevice() { return m_page->DeviceTree().GetRootItem(); }
  std::vector<std::string> Queued() {
    std::vector<std::string> titles;
    const cdrecord::CDiscTree& discs = *m_page->Discs();
    const media::CSongList& queued = discs.Nodes().front()->queued;
    for (int i = 0; i < queued.GetCount(); ++i) {
      media::songlist_entry entry{};
      queued.GetEntry(i, entry);
      titles.emplace_back(std::filesystem::path(entry.path).filename().string());
    }
    return titles;
  }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
  cdrtest::RecorderUiDouble m_ui;
  framework::CWinApp m_app;
  HeardPlayer m_player;
  std::unique_ptr<COrganizerSheet> m_sheet;
  cdrecord::CRecordTracksPage* m_page = nullptr;
};

TEST_F(RecordTracksPageTest, ShowsTheDrivesAndTheTracksAndQueuesDragsOnADiscAndAfterAQueuedTrack) {
  const std::string a = Wav("alpha.wav", 3 * dravtest::kChunk, 1), b = Wav("bravo.wav", dravtest::kChunk, 2),
                    c = Wav("charlie.wav", dravtest::kChunk + 7, 3);
  Open({a, b, c}, {b, c});

  // The device-list thread's recorder lists both drives; the first is selected and named.
  framework::CTreeCtrl& devices = m_page->DeviceTree();
  std::vector<std::string> shown;
  for (HTREEITEM item = devices.GetRootItem(); item; item = devices.GetNextSiblingItem(item)) shown.push_back(devices.GetItemText(item));
  EXPECT_EQ(shown, (std::vector<std::string>{"HP CD-Writer+ 8100", "YAMAHA CRW4260 (No Valid Disc)"}));
  EXPECT_EQ(m_page->StatusText(), "HP CD-Writer+ 8100");
  EXPECT_TRUE(Enabled(IDC_RECORD_RECORD));
  EXPECT_TRUE(Enabled(IDC_RECORD_SCAN));
  // A blank disc has nothing to finalize.
  EXPECT_FALSE(Enabled(IDC_RECORD_FINALIZE));
  EXPECT_FALSE(Enabled(IDC_RECORD_REMOVE));

  // The track-tree thread's tree: "All Tracks" with the pool sorted, then the list.
  organizer::CTrackTreeCtrl& tracks = m_page->TrackTree();
  const HTREEITEM all = m_page->AllTracksItem();
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(tracks.GetItemText(all), "All Tracks");
  EXPECT_EQ(ChildTexts(tracks, all).size(), 3u);
  const HTREEITEM mix = ChildNamed(tracks, nullptr, "Mix");
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(ChildTexts(tracks, mix).size(), 2u);
  EXPECT_EQ(m_page->MenuForTrackTreeItem(all), nullptr);

  // "All Tracks" itself carries nothing to drag.
  EXPECT_FALSE(m_page->BeginTrackTreeDrag(all, PagePointOf(tracks, all)));
  // alpha onto the disc, then the list onto alpha: its tracks follow alpha.
  ASSERT_TRUE(DragToDevice(ChildNamed(tracks, all, "alpha"), FirstDevice()));
  EXPECT_EQ(Queued(), (std::vector<std::string>{"alpha.wav"}));
  const HTREEITEM queuedAlpha = devices.GetChildItem(FirstDevice());
  ASSERT_NE(queuedAlpha, nullptr);
  ASSERT_TRUE(DragToDevice(mix, queuedAlpha));
  EXPECT_EQ(Queued(), (std::vector<std::string>{"alpha.wav", "bravo.wav", "charlie.wav"}));
  EXPECT_EQ(m_page->GetDlgItem(IDC_RECORD_TRACK_COUNT)->GetWindowText(), "3");
  EXPECT_TRUE(m_ui.asked.empty()) << testing::PrintToString(m_ui.asked);

  // A drop beside the device tree changes nothing; so does a drop on the drive without a disc,
  // which says so.
  const HTREEITEM bravo = ChildNamed(tracks, all, "bravo");
  ASSERT_TRUE(m_page->BeginTrackTreeDrag(bravo, PagePointOf(tracks, bravo)));
  const CPoint beside = PagePointOf(tracks, bravo);
  m_page->SendMessage(platform::WM_MOUSEMOVE, 0, framework::MAKELPARAM(beside.x, beside.y));
  m_page->SendMessage(platform::WM_LBUTTONUP, 0, framework::MAKELPARAM(beside.x, beside.y));
  EXPECT_FALSE(m_page->IsTreeDragging());
  ASSERT_TRUE(DragToDevice(bravo, devices.GetNextSiblingItem(FirstDevice())));
  EXPECT_EQ(Queued().size(), 3u);
  EXPECT_EQ(m_ui.asked, (std::vector<std::string>{"message 1029"}));

  // A queued track selected: Remove applies, and takes it back.
  devices.SelectItem(devices.GetChildItem(FirstDevice()));
  EXPECT_TRUE(Enabled(IDC_RECORD_REMOVE));
  Press(IDC_RECORD_REMOVE);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"bravo.wav", "charlie.wav"}));
}

TEST_F(RecordTracksPageTest, RecordWritesTheDiscBurnlistWritesFinalizeClosesItAndScanReadsItAgain) {
  const std::string byBurnlist = m_folder.Path() + "burnlist", burnlistTmp = m_folder.Path() + "tmp1", pageTmp = m_folder.Path() + "tmp2";
  for (const auto& dir : {byBurnlist, burnlistTmp, pageTmp}) std::filesystem::create_directory(dir);
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  const std::string one = Wav("one.wav", 2 * dravtest::kChunk + 333, 21), two = Wav("two.wav", dravtest::kChunk, 22);
  const std::string mp3 = std::string(TAVORO_TEST_DATA) + "/mp3file/cbr_m1_44k_128.mp3";
  ASSERT_EQ(cdrtest::Burnlist("HP8100", byBurnlist, burnlistTmp, {"--finalize", one, two, mp3}).exitCode, 0);

  testsupport::EnvironmentOverride tmp("TMPDIR", pageTmp.c_str());
  Open({one, two, mp3}, {});
  organizer::CTrackTreeCtrl& tracks = m_page->TrackTree();
  const HTREEITEM all = m_page->AllTracksItem();
  // The MP3 shows the title of its tag.
  for (const char* name : {"one", "two", "Title"}) {
    SCOPED_TRACE(name);
    const HTREEITEM item = ChildNamed(tracks, all, name);
    ASSERT_NE(item, nullptr) << testing::PrintToString(ChildTexts(tracks, all));
    // Each goes to the end of the disc's queue.
    ASSERT_TRUE(DragToDevice(item, FirstDevice()));
  }
  ASSERT_EQ(Queued(), (std::vector<std::string>{"one.wav", "two.wav", "cbr_m1_44k_128.mp3"}));

  std::vector<bool> playback;
  cdrecord::SetPlaybackGate([&playback](bool enabled) { playback.push_back(enabled); });
  Press(IDC_RECORD_RECORD);
  cdrecord::SetPlaybackGate(nullptr);
  EXPECT_EQ(playback, (std::vector<bool>{false, true}));
  EXPECT_EQ(Queued().size(), 0u);
  EXPECT_EQ(ChildTexts(m_page->DeviceTree(), FirstDevice()).size(), 3u);
  // A disc's own track offers Remove greyed.
  framework::CMenu* menu = m_page->MenuForDeviceTreeItem(m_page->DeviceTree().GetChildItem(FirstDevice()));
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->GetMenuState(ID_RECORD_REMOVE, framework::MF_BYCOMMAND) & framework::MF_GRAYED, 0u);

  Press(IDC_RECORD_FINALIZE);
  EXPECT_EQ(m_ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1243 3 tracks", "message 1066", "disable", "enable", "message 1067"}));
  // A closed disc takes nothing more: Record and Finalize go grey, Scan stays.
  EXPECT_FALSE(Enabled(IDC_RECORD_RECORD));
  EXPECT_FALSE(Enabled(IDC_RECORD_FINALIZE));
  EXPECT_TRUE(Enabled(IDC_RECORD_SCAN));
  Press(IDC_RECORD_SCAN);
  EXPECT_EQ(m_page->StatusText(), "HP CD-Writer+ 8100");
  EXPECT_EQ(ChildTexts(m_page->DeviceTree(), FirstDevice()).size(), 3u);

  // Let the recorder go before the disc is read.
  m_sheet->DestroyWindow();
  m_sheet.reset();
  const std::vector<std::string> written = dravtest::FilesIn(byBurnlist);
  EXPECT_EQ(written, dravtest::FilesIn(Bus().first));
  for (const std::string& name : written) {
    SCOPED_TRACE(name);
    if (name == "commands.log") {
      EXPECT_EQ(cdrtest::WritingCommands(Bus().first + "/" + name), cdrtest::WritingCommands(byBurnlist + "/" + name));
    } else {
      EXPECT_TRUE(dravtest::ReadWhole(Bus().first + "/" + name) == dravtest::ReadWhole(byBurnlist + "/" + name));
    }
  }
  EXPECT_NE(dravtest::ReadWhole(Bus().first + "/disc.cue").find("REM SESSION COMPLETE"), std::string::npos);
}

// A track taken out of the Track Pool is no track to record: it leaves the disc's queue, each
// time it was queued there, the disc's times are counted without it, and the details panel that
// showed it is emptied. Record then writes what is left.
TEST_F(RecordTracksPageTest, ATrackRemovedFromThePoolLeavesTheDiscsQueueAndItsTimes) {
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  // The image goes in a temporary folder of the test's own: a recording elsewhere on the
  // machine holds the user's shared one.
  const std::string pageTmp = m_folder.Path() + "tmp";
  std::filesystem::create_directory(pageTmp);
  testsupport::EnvironmentOverride tmp("TMPDIR", pageTmp.c_str());
  const std::string a = Wav("alpha.wav", 3 * dravtest::kChunk, 1), b = Wav("bravo.wav", 2 * dravtest::kChunk, 2);
  Open({a, b}, {});
  organizer::CTrackTreeCtrl& tracks = m_page->TrackTree();
  auto labels = [this] {
    std::vector<std::string> texts;
    for (int id : {IDC_RECORD_TRACK_COUNT, IDC_RECORD_TOTAL_TIME, IDC_RECORD_BURN_TIME, IDC_RECORD_AVAILABLE_TIME})
      texts.push_back(m_page->GetDlgItem(static_cast<framework::UINT>(id))->GetWindowText());
    return texts;
  };
  ASSERT_TRUE(DragToDevice(ChildNamed(tracks, m_page->AllTracksItem(), "alpha"), FirstDevice()));
  const std::vector<std::string> alphaAlone = labels();
  for (int drop = 0; drop < 2; ++drop) ASSERT_TRUE(DragToDevice(ChildNamed(tracks, m_page->AllTracksItem(), "bravo"), FirstDevice()));
  ASSERT_EQ(Queued(), (std::vector<std::string>{"alpha.wav", "bravo.wav", "bravo.wav"}));
  ASSERT_NE(labels(), alphaAlone);
  const organizer::PoolRecordPtr bravo = m_sheet->FindPoolTrack(b);
  ASSERT_NE(bravo, nullptr);
  m_page->ShowTrackDetails(bravo.get());
  ASSERT_NE(m_page->GetDlgItem(IDC_RECORD_PATH)->GetWindowText().find("bravo.wav"), std::string::npos);

  ASSERT_EQ(m_sheet->RemovePoolTrack(bravo), 1);
  platform::PumpWaitingMessages();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"alpha.wav"}));
  EXPECT_EQ(ChildTexts(m_page->DeviceTree(), FirstDevice()).size(), 1u);
  EXPECT_EQ(labels(), alphaAlone);
  EXPECT_EQ(m_page->GetDlgItem(IDC_RECORD_PATH)->GetWindowText(), "");

  Press(IDC_RECORD_RECORD);
  EXPECT_EQ(Queued().size(), 0u);
  EXPECT_EQ(ChildTexts(m_page->DeviceTree(), FirstDevice()).size(), 1u) << "the disc holds alpha alone";
  EXPECT_EQ(m_ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1243 1 track"}));
}

// A track that joins the pool while a removal is taken in at the same save (the removal makes the
// track tree again, with the new track, before the news of the addition arrives) shows once.
TEST_F(RecordTracksPageTest, ATrackThatJoinsAsARemovalIsTakenInShowsOnce) {
  const std::string a = Wav("alpha.wav", dravtest::kChunk, 1), b = Wav("bravo.wav", dravtest::kChunk, 2),
                    c = Wav("charlie.wav", dravtest::kChunk, 3);
  Open({a, b}, {});
  ASSERT_TRUE(m_sheet->AddTrackFile(c));
  ASSERT_EQ(m_sheet->RemovePoolTrack(m_sheet->FindPoolTrack(a)), 1);
  platform::PumpWaitingMessages();
  std::vector<std::string> shown = ChildTexts(m_page->TrackTree(), m_page->AllTracksItem());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"bravo", "charlie"}));
}

// A recording the user cancelled leaves nothing behind for the next Record in the same run of
// the program: the queue, left as it was, records whole.
TEST_F(RecordTracksPageTest, ARecordAfterACancelledOneRecords) {
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  const std::string pageTmp = m_folder.Path() + "tmp";
  std::filesystem::create_directory(pageTmp);
  testsupport::EnvironmentOverride tmp("TMPDIR", pageTmp.c_str());
  const std::vector<uint8_t> samples = dravtest::Samples(2 * dravtest::kChunk, 31);
  const std::string song = m_folder.Path() + "song.wav";
  dravtest::WriteWav(song, samples);
  Open({song}, {});
  const HTREEITEM item = ChildNamed(m_page->TrackTree(), m_page->AllTracksItem(), "song");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(DragToDevice(item, FirstDevice()));

  m_ui.cancelPhases = 1;
  Press(IDC_RECORD_RECORD);
  EXPECT_EQ(m_ui.asked, (std::vector<std::string>{"dialog 488", "disable", "message 1242 song", "enable"}));
  EXPECT_FALSE(std::filesystem::exists(Bus().first + "/track01.cdda"));
  ASSERT_EQ(Queued(), std::vector<std::string>{"song.wav"});

  m_ui.asked.clear();
  Press(IDC_RECORD_RECORD);
  EXPECT_EQ(m_ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1243 1 track"}));
  EXPECT_TRUE(dravtest::ReadWhole(Bus().first + "/track01.cdda") == dravtest::Padded(samples));
}

TEST_F(RecordTracksPageTest, OptionsOpensTheRecordingPreferencesForTheSelectedDrive) {
  std::vector<int> opened;
  cdrecord::SetRecordingOptionsOpener([&opened](int device) { opened.push_back(device); });
  Open({Wav("x.wav", dravtest::kChunk, 5)}, {});
  Press(ID_RECORD_OPTIONS);
  m_page->DeviceTree().SelectItem(m_page->DeviceTree().GetNextSiblingItem(FirstDevice()));
  EXPECT_EQ(m_page->StatusText(), "YAMAHA CRW4260 (No Valid Disc)");
  // A drive without a disc can only be scanned.
  EXPECT_FALSE(Enabled(IDC_RECORD_RECORD));
  EXPECT_TRUE(Enabled(IDC_RECORD_SCAN));
  Press(ID_RECORD_OPTIONS);
  EXPECT_EQ(opened, (std::vector<int>{0, 1}));
}

// The options page makes a recorder of its own over the device library the device-list thread
// is using: until the list is in, Options is greyed and does nothing. The list comes in only
// through this thread's messages, so it is not in before they are dispatched.
TEST_F(RecordTracksPageTest, OptionsWaitForTheDeviceList) {
  std::vector<int> opened;
  cdrecord::SetRecordingOptionsOpener([&opened](int device) { opened.push_back(device); });
  m_sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  ASSERT_TRUE(m_sheet->ShowPage(kRecordTracksPage, &m_player));
  m_page = dynamic_cast<cdrecord::CRecordTracksPage*>(m_sheet->GetPage(kRecordTracksPage));
  ASSERT_NE(m_page, nullptr);
  ASSERT_FALSE(m_page->IsDeviceListReady());
  auto optionsState = [this] { return m_page->MenuForDeviceTreeItem(nullptr)->GetMenuState(ID_RECORD_OPTIONS, framework::MF_BYCOMMAND); };
  EXPECT_TRUE(optionsState() & framework::MF_GRAYED);
  Press(ID_RECORD_OPTIONS);
  EXPECT_TRUE(opened.empty());
  ASSERT_TRUE(PumpUntilTrue([this] { return m_page->IsDeviceListReady() && !m_page->IsTrackTreeFilling(); }));
  EXPECT_FALSE(optionsState() & framework::MF_GRAYED);
  Press(ID_RECORD_OPTIONS);
  EXPECT_EQ(opened, std::vector<int>{0});
}

TEST_F(RecordTracksPageTest, AWindowMadeAgainListsEachDriveOnce) {
  Open({Wav("z.wav", dravtest::kChunk, 8)}, {});
  ASSERT_TRUE(m_sheet->DestroyWindow());
  ASSERT_TRUE(m_sheet->ShowPage(kRecordTracksPage, &m_player));
  ASSERT_TRUE(PumpUntilTrue([this] { return m_page->IsDeviceListReady() && !m_page->IsTrackTreeFilling() && m_sheet->GetBusyCount() == 0; }));
  EXPECT_EQ(m_page->Discs()->Nodes().size(), 2u);
  int roots = 0;
  for (HTREEITEM item = FirstDevice(); item; item = m_page->DeviceTree().GetNextSiblingItem(item)) ++roots;
  EXPECT_EQ(roots, 2);
  EXPECT_EQ(m_page->StatusText(), "HP CD-Writer+ 8100");
}

TEST_F(RecordTracksPageTest, WithoutARecorderThePageSaysNoDevicesAndKeepsItsCommandsDisabled) {
  // The maker of recorders that never load their library: the factory makes none.
  foundation::SetCdRecorderMaker(nullptr);
  Open({Wav("y.wav", dravtest::kChunk, 6)}, {});
  EXPECT_EQ(m_page->StatusText(), "No devices");
  EXPECT_EQ(m_page->DeviceTree().GetCount(), 0u);
  for (int id : {IDC_RECORD_RECORD, IDC_RECORD_SCAN, IDC_RECORD_FINALIZE, IDC_RECORD_REMOVE}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  // The track tree is there all the same.
  EXPECT_EQ(ChildTexts(m_page->TrackTree(), m_page->AllTracksItem()).size(), 1u);
}

TEST_F(RecordTracksPageTest, ClosingTheOrganizerAtOnceEndsBothThreadsAndGivesBackTheBusyCount) {
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back(Wav("t" + std::to_string(i) + ".wav", dravtest::kChunk, static_cast<uint32_t>(i)));
  m_sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &m_player, 0, SongLists());
  m_sheet->LoadTrackPool();
  m_sheet->LoadTrackLists();
  for (const std::string& track : many) ASSERT_TRUE(m_sheet->AddTrackFile(track));
  ASSERT_TRUE(m_sheet->ShowPage(kRecordTracksPage, &m_player));
  auto* page = dynamic_cast<cdrecord::CRecordTracksPage*>(m_sheet->GetPage(kRecordTracksPage));
  ASSERT_NE(page, nullptr);
  // Nothing of the page is asked while its threads may still run.
  EXPECT_TRUE(m_sheet->DestroyWindow());
  EXPECT_FALSE(page->IsTrackTreeFilling());
  EXPECT_EQ(m_sheet->GetBusyCount(), 0);
  EXPECT_EQ(platform::Event::OpenNamed(cdrecord::kRecordTreeEventName, true, true)->Wait(0), platform::WaitResult::Signaled);
}

}  // namespace

// A right click on a track of a list selects it and shows the track menu at the cursor; its
// "Remove Track" takes the track out of that list, which is saved at once.
TEST_F(RecordTracksPageTest, TheTrackMenuOfARightClickRemovesTheTrackFromItsList) {
  const std::string a = Wav("alpha.wav", dravtest::kChunk, 1), b = Wav("bravo.wav", dravtest::kChunk, 2);
  Open({a, b}, {a, b});
  organizer::CTrackTreeCtrl& tracks = m_page->TrackTree();
  const HTREEITEM mix = ChildNamed(tracks, nullptr, "Mix");
  ASSERT_NE(mix, nullptr);
  tracks.Expand(mix, framework::TVE_EXPAND);
  const HTREEITEM first = tracks.GetChildItem(mix);
  ASSERT_NE(first, nullptr);
  CRect rect;
  ASSERT_TRUE(tracks.GetItemRect(first, &rect, true));
  CPoint at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  CPoint screen = at;
  tracks.ClientToScreen(screen);
  framework::SetCursorPos(screen.x, screen.y);
  const std::string answers = m_folder.Path() + "answers";
  std::ofstream(answers) << "menu " << ID_RECORD_DELETE << "\n";
  testsupport::EnvironmentOverride scripted("TAVORO_TEST_ANSWERS", answers.c_str());
  framework::TestAnswers::Reset();
  tracks.SendMessage(platform::WM_RBUTTONDOWN, framework::MK_RBUTTON, framework::MAKELPARAM(at.x, at.y));
  tracks.SendMessage(platform::WM_RBUTTONUP, 0, framework::MAKELPARAM(at.x, at.y));
  platform::PumpWaitingMessages();
  framework::TestAnswers::Reset();
  EXPECT_EQ(ChildTexts(tracks, mix).size(), 1u);
  organizer::TrackListPtr list;
  ASSERT_TRUE(m_sheet->FindTrackList(SongLists() + "Mix.qsl", &list));
  EXPECT_EQ(list->GetCount(), 1);
}

// A queued track dragged onto another queued track moves there, or is copied there when Ctrl
// was held at the release: the button-up's own keys count, not the keyboard as it is when the
// page takes the message (a user lets Ctrl go right after the button).
TEST_F(RecordTracksPageTest, AQueuedTrackDroppedWithCtrlHeldAtTheReleaseIsCopiedElseMoved) {
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  const std::string a = Wav("alpha.wav", dravtest::kChunk, 1), b = Wav("bravo.wav", dravtest::kChunk, 2);
  Open({a, b}, {});
  organizer::CTrackTreeCtrl& tracks = m_page->TrackTree();
  organizer::CTrackTreeCtrl& devices = m_page->DeviceTree();
  ASSERT_TRUE(DragToDevice(ChildNamed(tracks, m_page->AllTracksItem(), "alpha"), FirstDevice()));
  ASSERT_TRUE(DragToDevice(ChildNamed(tracks, m_page->AllTracksItem(), "bravo"), devices.GetChildItem(FirstDevice())));
  ASSERT_EQ(Queued(), (std::vector<std::string>{"alpha.wav", "bravo.wav"}));
  const struct {
    const char* what;
    framework::WPARAM keys;
    std::vector<std::string> queued;
  } cases[] = {
      {"Ctrl held at the release", framework::MK_CONTROL, {"alpha.wav", "bravo.wav", "alpha.wav"}},
      {"no Ctrl", 0, {"bravo.wav", "alpha.wav", "alpha.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HTREEITEM first = devices.GetChildItem(FirstDevice());
    const HTREEITEM second = devices.GetNextSiblingItem(first);
    ASSERT_TRUE(m_page->BeginDeviceTreeDrag(first, PagePointOf(devices, first)));
    const CPoint over = PagePointOf(devices, second);
    const framework::LPARAM at = framework::MAKELPARAM(over.x, over.y);
    m_page->SendMessage(platform::WM_MOUSEMOVE, framework::MK_LBUTTON | c.keys, at);
    m_page->SendMessage(platform::WM_LBUTTONUP, c.keys, at);
    EXPECT_FALSE(m_page->IsTreeDragging());
    EXPECT_EQ(Queued(), c.queued);
  }
}

// A queued track dragged onto the other drive moves there when that disc can take it; when it
// cannot (here its 99 tracks are full), the user is told and the track stays queued where it was,
// not lost from both drives.
TEST_F(RecordTracksPageTest, AQueuedTrackMovedToADiscThatCannotTakeItStaysWhereItWas) {
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  std::ofstream(Bus().second + "/medium") << "disc cdr\n";
  std::vector<std::string> tracks, mix;
  for (int i = 0; i < 100; ++i) {
    const std::string name = (i < 10 ? "t0" : "t") + std::to_string(i) + ".wav";
    tracks.push_back(Wav(name, dravtest::kChunk, static_cast<uint32_t>(i + 1)));
    if (i < 98) mix.push_back(tracks.back());
  }
  Open(tracks, mix);
  organizer::CTrackTreeCtrl& trackTree = m_page->TrackTree();
  organizer::CTrackTreeCtrl& devices = m_page->DeviceTree();
  const HTREEITEM first = FirstDevice(), second = devices.GetNextSiblingItem(FirstDevice());
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(DragToDevice(ChildNamed(trackTree, nullptr, "Mix"), second));
  ASSERT_TRUE(DragToDevice(ChildNamed(trackTree, m_page->AllTracksItem(), "t98"), first));
  ASSERT_TRUE(DragToDevice(ChildNamed(trackTree, m_page->AllTracksItem(), "t99"), first));
  const auto queued = [this](size_t drive) { return m_page->Discs()->Nodes().at(drive)->queued.GetCount(); };
  ASSERT_EQ(queued(0), 2);
  ASSERT_EQ(queued(1), 98);
  const auto moveFirstQueuedTo = [&](HTREEITEM drive) {
    const HTREEITEM track = devices.GetChildItem(first);
    ASSERT_TRUE(m_page->BeginDeviceTreeDrag(track, PagePointOf(devices, track)));
    const CPoint over = PagePointOf(devices, drive);
    const framework::LPARAM at = framework::MAKELPARAM(over.x, over.y);
    m_page->SendMessage(platform::WM_MOUSEMOVE, framework::MK_LBUTTON, at);
    m_page->SendMessage(platform::WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(m_page->IsTreeDragging());
  };
  m_ui.asked.clear();
  moveFirstQueuedTo(second);
  EXPECT_TRUE(m_ui.asked.empty());
  ASSERT_EQ(ChildTexts(devices, first).size(), 1u);
  EXPECT_EQ(ChildTexts(devices, first).front().rfind("t99", 0), 0u);
  EXPECT_EQ(queued(0), 1) << "the track moved";
  EXPECT_EQ(queued(1), 99);

  moveFirstQueuedTo(second);
  EXPECT_EQ(m_ui.asked, (std::vector<std::string>{"message 1086"}));
  EXPECT_EQ(queued(0), 1) << "the refused track is gone from its drive";
  EXPECT_EQ(queued(1), 99);
  ASSERT_EQ(ChildTexts(devices, first).size(), 1u);
  EXPECT_EQ(ChildTexts(devices, first).front().rfind("t99", 0), 0u);
}

// The trees' keys as the user presses them, the tree holding the keyboard in the active window:
// Enter plays, Alt+Enter shows a track's properties, Delete and Backspace do what the menus'
// Remove does, and leave "All Tracks" and its tracks alone; Enter on a queued track plays it.
// A double press in the device tree plays a queued track only when it lands on that track: one on
// the empty space below the items plays nothing, though the track stays selected.
TEST_F(RecordTracksPageTest, ADoublePressInTheDeviceTreePlaysOnlyTheTrackItLandsOn) {
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  const std::string a = Wav("alpha.wav", dravtest::kChunk, 1);
  Open({a}, {a});
  organizer::CTrackTreeCtrl& devices = m_page->DeviceTree();
  ASSERT_TRUE(DragToDevice(ChildNamed(m_page->TrackTree(), m_page->AllTracksItem(), "alpha"), FirstDevice()));
  const HTREEITEM queued = devices.GetChildItem(FirstDevice());
  ASSERT_NE(queued, nullptr);
  CRect itemRect, client;
  ASSERT_TRUE(devices.GetItemRect(queued, &itemRect, true));
  devices.GetClientRect(client);
  const struct {
    const char* where;
    CPoint point;
    std::vector<std::string> heard;
  } cases[] = {{"below the items", {itemRect.left + 4, client.bottom - 4}, {}},
               {"on the queued track", {(itemRect.left + itemRect.right) / 2, (itemRect.top + itemRect.bottom) / 2}, {"play:alpha.wav"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_GT(client.bottom - 4, itemRect.bottom) << "the tree has room below its items";
    devices.SelectItem(queued);
    CPoint screen = c.point;
    devices.ClientToScreen(screen);
    framework::SetCursorPos(screen.x, screen.y);
    CPoint now;
    framework::GetCursorPos(&now);
    if (now.x != screen.x || now.y != screen.y) GTEST_SKIP() << "this platform does not move the mouse";
    m_player.heard.clear();
    devices.SendMessage(platform::WM_LBUTTONDBLCLK, framework::MK_LBUTTON, framework::MAKELPARAM(c.point.x, c.point.y));
    platform::PumpWaitingMessages();
    EXPECT_EQ(m_player.heard, c.heard);
  }
}

TEST_F(RecordTracksPageTest, TheTreesKeysPlayShowPropertiesAndRemoveAsTheirMenusDo) {
  // A blank disc in the first drive, whatever an earlier test recorded.
  std::filesystem::remove_all(Bus().first);
  std::filesystem::create_directory(Bus().first);
  const std::string a = Wav("alpha.wav", dravtest::kChunk, 1), b = Wav("bravo.wav", dravtest::kChunk, 2);
  Open({a, b}, {a, b});
  organizer::CTrackTreeCtrl& tracks = m_page->TrackTree();
  organizer::CTrackTreeCtrl& devices = m_page->DeviceTree();
  ASSERT_TRUE(DragToDevice(ChildNamed(tracks, m_page->AllTracksItem(), "alpha"), FirstDevice()));
  ASSERT_EQ(Queued(), (std::vector<std::string>{"alpha.wav"}));
  // The one question, whether to delete the list: yes.
  const std::string answers = m_folder.Path() + "answers";
  std::ofstream(answers) << "dlg:581 1\n";
  testsupport::EnvironmentOverride scripted("TAVORO_TEST_ANSWERS", answers.c_str());
  framework::TestAnswers::Reset();
  // The track tree as "list: track track" per top-level item.
  auto shape = [&tracks] {
    std::vector<std::string> lines;
    for (HTREEITEM top = tracks.GetRootItem(); top; top = tracks.GetNextSiblingItem(top)) {
      std::string line = tracks.GetItemText(top) + ":";
      for (const std::string& child : ChildTexts(tracks, top)) line += " " + child;
      lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> whole = shape();
  ASSERT_EQ(whole, (std::vector<std::string>{"All Tracks: alpha bravo", "Mix: alpha bravo"}));

  const struct {
    const char* tree;  // "tracks", or "devices" for the first drive's queued track
    const char* list;  // a top-level item of the track tree
    const char* track;  // a child of it, or "" for the item itself
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> heard;
    std::vector<std::string> shapeAfter;
  } cases[] = {
      {"tracks", "All Tracks", "alpha", Qt::Key_Return, Qt::NoModifier, {"play:alpha.wav"}, whole},
      {"tracks", "All Tracks", "alpha", Qt::Key_Return, Qt::AltModifier, {"properties:alpha.wav"}, whole},
      {"tracks", "Mix", "", Qt::Key_Return, Qt::AltModifier, {}, whole},
      {"tracks", "Mix", "", Qt::Key_Return, Qt::NoModifier, {"list:Mix.qsl"}, whole},
      {"devices", "", "", Qt::Key_Return, Qt::NoModifier, {"play:alpha.wav"}, whole},
      {"tracks", "All Tracks", "alpha", Qt::Key_Delete, Qt::NoModifier, {}, whole},
      {"tracks", "All Tracks", "", Qt::Key_Backspace, Qt::NoModifier, {}, whole},
      {"tracks", "Mix", "alpha", Qt::Key_Delete, Qt::NoModifier, {}, {"All Tracks: alpha bravo", "Mix: bravo"}},
      {"tracks", "Mix", "", Qt::Key_Backspace, Qt::NoModifier, {}, {"All Tracks: alpha bravo"}},
  };
  for (const auto& step : cases) {
    SCOPED_TRACE(std::string(step.tree) + " " + step.list + "/" + step.track + " " +
                 QKeySequence(QKeyCombination(step.modifiers, step.key)).toString().toStdString());
    const bool inTracks = std::string(step.tree) == "tracks";
    organizer::CTrackTreeCtrl& tree = inTracks ? tracks : devices;
    HTREEITEM item = inTracks ? ChildNamed(tree, nullptr, step.list) : devices.GetChildItem(FirstDevice());
    if (*step.track) item = ChildNamed(tree, item, step.track);
    ASSERT_NE(item, nullptr);
    tree.SelectItem(item);
    ASSERT_TRUE(GiveKeyboardTo(tree));
    m_player.heard.clear();
    QKeyEvent press(QEvent::KeyPress, step.key, step.modifiers);
    QApplication::sendEvent(tree.Widget(), &press);
    platform::PumpWaitingMessages();
    EXPECT_EQ(m_player.heard, step.heard);
    EXPECT_EQ(shape(), step.shapeAfter);
  }
  EXPECT_FALSE(std::filesystem::exists(SongLists() + "Mix.qsl"));
  EXPECT_EQ(Queued(), (std::vector<std::string>{"alpha.wav"}));
  // Escape is not the device tree's: it still ends the window.
  ASSERT_TRUE(GiveKeyboardTo(devices));
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(devices.Widget(), &escape);
  EXPECT_EQ(m_sheet->GetSafeHwnd(), nullptr);
}
