// Recorders of the player that reach the one device library at the same time: the Record Tracks
// page's drive-list thread beside the Preferences page on the window thread, and the Preferences
// page opened from a message the window thread dispatches while it records a disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cdrecord/action_window.h"
#include "cdrecord/burnlist_run.h"
#include "cdrecord/disc_tree.h"
#include "cdrecord/page/record_tracks_threads.h"
#include "cdrecord/pool_record.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/recorder_ui_double.h"
#include "cdrecord/same_disc.h"
#include "foundation/cd_recorder_factory.h"
#include "framework/control_host.h"
#include "platform/event.h"
#include "support/environment_override.h"
#include "support/registry_sandbox.h"
#include "support/simulated_cd_bus.h"

namespace {

// The bus of every test here: a Yamaha first and an HP second, so that a recording meant for
// the second drive that lands on the first shows.
testsupport::SimulatedCdBus& UsersBus() {
  static testsupport::SimulatedCdBus bus("YamahaCRW4260", "HP8100");
  return bus;
}

// The user interface double, which also runs an action when the owner window is disabled: the
// moment a recording starts to wait for its phases.
class RecordingStartUi final : public cdrtest::RecorderUiDouble {
 public:
  void EnableOwner(platform::HWND owner, bool enable) override {
    RecorderUiDouble::EnableOwner(owner, enable);
    if (!enable && onDisable) onDisable();
  }
  std::function<void()> onDisable;
};

// What the CD Recording page asks of a recorder when it is created, the way the page asks it.
struct PageRecorderView {
  bool made = false;
  int speedCount = 0;
  std::vector<std::string> devices;
};

PageRecorderView OpenPageRecorder() {
  PageRecorderView view;
  std::unique_ptr<foundation::CCdRecorderBase> made = foundation::CreateCdRecorder(nullptr, false);
  auto* recorder = dynamic_cast<cdrecord::CCDRecorder*>(made.get());
  if (!recorder) return view;
  view.made = true;
  recorder->Init();
  int speeds[cdrecord::kSpeedListSize] = {};
  recorder->GetAllWriteSpeeds(speeds);
  for (int speed : speeds) view.speedCount += speed != 0;
  platform::CStringArray* list = nullptr;
  if (recorder->GetDeviceList(&list) && list) {
    for (int i = 0; i < list->GetSize(); ++i) view.devices.push_back(list->GetAt(i));
    delete list;
  }
  return view;
}

class DeviceLibraryUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    UsersBus();
    cdrecord::InstallRecorderMaker();
    ASSERT_TRUE(tree.Create("", framework::WS_CHILD, framework::CRect{0, 0, 250, 200}, &host, 1204));
  }
  void TearDown() override {
    discs.reset();
    foundation::SetCdRecorderMaker(nullptr);
  }

  testsupport::RegistrySandbox registry;
  RecordingStartUi ui;
  frameworktest::ControlHost host;
  framework::CTreeCtrl tree;
  std::unique_ptr<cdrecord::CDiscTree> discs;
};

TEST_F(DeviceLibraryUsers, TheDriveListThreadAndThePreferencesPageEachGetAWorkingRecorder) {
  // The Record Tracks page's thread makes its recorder and reports to the page.
  platform::Event reported(true, false);
  cdrtest::ActionWindow recordTracksPage([&reported] { reported.Set(); }, cdrecord::WM_RECORD_DEVICES_MADE);
  cdrecord::CDeviceListThread listThread;
  ASSERT_TRUE(listThread.Start(recordTracksPage.Handle(), nullptr, false));
  // Meanwhile the window thread opens the CD Recording page.
  const PageRecorderView page = OpenPageRecorder();
  ASSERT_TRUE(cdrecord::WaitDispatching(reported, 60000));
  std::unique_ptr<cdrecord::CCDRecorder> listed = listThread.Take();
  listThread.Stop();

  // Neither waits longer than the gate's bound for the other, so both come through whole.
  const std::vector<std::string> both{"YAMAHA  CRW4260", "HP      CD-Writer+ 8100"};
  EXPECT_TRUE(page.made);
  EXPECT_EQ(page.devices, both);
  EXPECT_GT(page.speedCount, 0);
  ASSERT_NE(listed, nullptr);
  // The Record Tracks page takes its recorder over, as it does on the report.
  cdrecord::CDiscTree pageDiscs(nullptr, &tree, nullptr);
  ASSERT_TRUE(pageDiscs.Init(false, std::move(listed)));
  std::vector<std::string> listedDevices;
  for (const auto& node : pageDiscs.Nodes()) listedDevices.push_back(node->deviceName);
  // The tree shows each drive's padded inquiry strings with single blanks.
  EXPECT_EQ(listedDevices, (std::vector<std::string>{"YAMAHA CRW4260", "HP CD-Writer+ 8100"}));
  EXPECT_EQ(ui.asked, std::vector<std::string>{});
}

TEST_F(DeviceLibraryUsers, PreferencesOpenedDuringARecordingGetNoRecorderAndTheDiscIsUntouched) {
  testsupport::TempFolder folder;
  cdrtest::SetRecorderSetting("CDR_MAX_SPEED_TESTED", 64);
  const std::string byBurnlist = folder.Path() + "burnlist", burnlistTmp = folder.Path() + "tmp1";
  const std::string treeTmp = folder.Path() + "tmp2";
  for (const auto& dir : {byBurnlist, burnlistTmp, treeTmp}) std::filesystem::create_directory(dir);
  std::vector<std::string> files;
  const size_t sizes[] = {2 * dravtest::kChunk + 77, dravtest::kChunk};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    files.push_back(folder.Path() + "take" + std::to_string(i + 1) + ".wav");
    dravtest::WriteWav(files.back(), dravtest::Samples(sizes[i], static_cast<uint32_t>(i + 31)));
  }
  ASSERT_EQ(cdrtest::Burnlist("HP8100", byBurnlist, burnlistTmp, files).exitCode, 0);

  testsupport::EnvironmentOverride tmp("TMPDIR", treeTmp.c_str());
  discs = std::make_unique<cdrecord::CDiscTree>(nullptr, &tree, nullptr);
  ASSERT_TRUE(discs->Init(false));
  ASSERT_EQ(discs->Nodes().size(), 2u);
  discs->OnSelectDevice(discs->Nodes()[1]->treeItem);
  ASSERT_EQ(discs->GetSelectedIndex(), 1);
  for (const std::string& file : files) discs->DropTrack(discs->SelectedDiscItem(), cdrtest::PoolRecordOf(file));
  ASSERT_EQ(discs->Nodes()[1]->queued.GetCount(), 2) << testing::PrintToString(ui.asked);

  // The user opens Preferences from the player's window once the recording waits for its
  // phases: the message that opens it is dispatched by that wait.
  std::vector<std::string> askedBefore;
  bool available = true;
  PageRecorderView page;
  page.made = true;
  cdrtest::ActionWindow preferences([&] {
    askedBefore = ui.asked;
    available = foundation::IsCdRecorderAvailable();
    page = OpenPageRecorder();
  });
  ui.onDisable = [&] { preferences.Post(); };
  EXPECT_TRUE(discs->Record());
  ui.onDisable = nullptr;

  EXPECT_EQ(askedBefore, (std::vector<std::string>{"dialog 488", "disable"}));
  EXPECT_FALSE(available);
  EXPECT_FALSE(page.made);
  // Refused without a word: the page shows no recorder, as on a machine without one.
  EXPECT_EQ(ui.asked, (std::vector<std::string>{"dialog 488", "disable", "enable", "message 1243 2 tracks"}));

  // The disc is what burnlist writes, and nothing went to the other drive.
  cdrtest::ExpectSameDisc(UsersBus().second, byBurnlist);
  EXPECT_EQ(cdrtest::WritingCommands(UsersBus().first + "/commands.log"), std::vector<std::string>{});

  // Once the recording is over, the page gets its recorder again.
  discs.reset();
  EXPECT_TRUE(OpenPageRecorder().made);
}

}  // namespace
