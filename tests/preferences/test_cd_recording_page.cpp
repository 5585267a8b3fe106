// The CD Recording page over two simulated recorders (one writing at 4, 2 and 1 times, one at 8,
// 4, 2 and 1): the sheet holds it only when a recorder can be made; its combo boxes list the
// drives and their speeds; an untested speed offers the write-speed test; the image folder
// changes only through Browse; OK stores the values, read back from the store's file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cdrecord/cd_recording_page.h"
#include "cdrecord/device_display_name.h"
#include "cdrecord/recorder_maker.h"
#include "foundation/cd_recorder_factory.h"
#include "framework/combo_box.h"
#include "framework/control.h"
#include "platform/file_system.h"
#include "resources/cd_recording_ids.h"
#include "support/registry_sandbox.h"
#include "tests/preferences/preferences_fixture.h"

namespace {

using preferencestest::Keys;
using preferencestest::PreferencesTest;
namespace fs = std::filesystem;

// The drives' image folders and the temporary folder, made once: the bus is read when the
// transport library is first loaded in this process.
testsupport::TempFolder& RecorderDesk() {
  static testsupport::TempFolder folder;
  return folder;
}

class CdRecordingPageTest : public PreferencesTest {
 protected:
  static void SetUpTestSuite() {
    PreferencesTest::SetUpTestSuite();
    const std::string root = RecorderDesk().Path();
    for (const char* name : {"drive4", "drive8", "tmp"}) fs::create_directories(root + name);
    setenv("TAVORO_ASPI", ("sim:YamahaCRW4260@0.1:" + root + "drive4;PlextorPX-W8220T@0.2:" + root + "drive8").c_str(), 1);
  }
  void SetUp() override {
    PreferencesTest::SetUp();
    setenv("TMPDIR", (RecorderDesk().Path() + "tmp").c_str(), 1);
    cdrecord::InstallRecorderMaker();
    // Both speeds tested already unless a test says otherwise; the 4X drive is the default.
    Store({{"CDR_MAX_SPEED_TESTED", 8}}, {{"CDR_DEFAULT_DEVICE_NAME", ""}});
  }
  void TearDown() override {
    PreferencesTest::TearDown();
    foundation::SetCdRecorderMaker(nullptr);
    unsetenv("TMPDIR");
  }

  // The sheet as the application opens it: the page only when a recorder can be made.
  void OpenSheet(int startPage, int recorderDevice = -1) {
    m_sheet = std::make_unique<app::CPreferencesSheet>(&Settings(), startPage, m_app->m_pMainWnd, foundation::IsCdRecorderAvailable(),
                                                       recorderDevice);
    ASSERT_TRUE(m_sheet->Create(m_app->m_pMainWnd));
  }
  cdrecord::CCDRecordingPage& Page() { return *m_sheet->CdRecordingPage(); }
  framework::CComboBox Combo(unsigned id) { return framework::CComboBox(Field(id)); }
  std::vector<std::string> Items(unsigned id) {
    framework::CComboBox combo = Combo(id);
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) items.push_back(combo.GetLBText(i));
    return items;
  }
  std::string Selected(unsigned id) {
    framework::CComboBox combo = Combo(id);
    return combo.GetCurSel() < 0 ? std::string("(none)") : combo.GetLBText(combo.GetCurSel());
  }
  // The user picks item index of a combo box: the selection, then its notification to the page.
  void Choose(unsigned id, int index) {
    ASSERT_NE(Combo(id).SetCurSel(index), framework::CB_ERR);
    Page().SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(id, framework::CBN_SELCHANGE), 0);
  }
  // Runs a control's action; the questions asked meanwhile, as "KEY ANSWER".
  std::vector<std::string> Asked(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    const std::string errors = testing::internal::GetCapturedStderr();
    std::vector<std::string> asked;
    size_t at = 0;
    for (size_t end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1)
      if (errors.compare(at, 7, "answer ") == 0) asked.push_back(errors.substr(at + 7, end - at - 7));
    return asked;
  }
  std::string TempFolder() const { return RecorderDesk().Path() + "tmp/"; }
  // The WRITE commands a drive has had so far, by its log in its image folder.
  static int Writes(const std::string& folder) {
    std::ifstream log(folder + "commands.log");
    int count = 0;
    for (std::string line; std::getline(log, line);) count += line.find(" cdb 2a ") != std::string::npos;
    return count;
  }
  testsupport::TempFolder m_files;
};

TEST_F(CdRecordingPageTest, TheSheetHoldsThePageOnlyWhenARecorderCanBeMade) {
  struct Case {
    const char* name;
    bool recorder;
    int pages;
  };
  for (const Case& c : {Case{"with the recorder library", true, 6}, Case{"without", false, 5}}) {
    SCOPED_TRACE(c.name);
    if (c.recorder) cdrecord::InstallRecorderMaker();
    else foundation::SetCdRecorderMaker(nullptr);
    OpenSheet(app::CPreferencesSheet::kCdRecordingPage);
    ASSERT_EQ(m_sheet->GetPageCount(), c.pages);
    EXPECT_EQ(m_sheet->CdRecordingPage() != nullptr, c.recorder);
    if (c.recorder) {
      EXPECT_EQ(m_sheet->GetActivePage(), m_sheet->CdRecordingPage());
      EXPECT_EQ(m_sheet->GetPage(5)->GetCaption(), "CD Recording");
      // "Use Native CDR Support" is never shown.
      EXPECT_FALSE(Page().GetDlgItem(IDC_CDR_NATIVE_SUPPORT)->IsWindowVisible());
    } else {
      // A start page the sheet does not hold opens the first.
      EXPECT_EQ(m_sheet->GetActivePage(), m_sheet->GetPage(0));
    }
    m_sheet.reset();
  }
}

TEST_F(CdRecordingPageTest, TheCombosListTheDrivesAndTheSpeedsOfTheChosenOne) {
  OpenSheet(app::CPreferencesSheet::kCdRecordingPage);
  const std::vector<std::string> drives = Items(IDC_CDR_RECORDER);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_NE(drives[0].find("CRW4260"), std::string::npos) << drives[0];
  EXPECT_NE(drives[1].find("PX-W8220T"), std::string::npos) << drives[1];
  EXPECT_EQ(Selected(IDC_CDR_RECORDER), drives[0]);
  // A drive starts at its highest speed.
  EXPECT_EQ(Items(IDC_CDR_SPEED), (std::vector<std::string>{"4X write", "2X write", "1X write"}));
  EXPECT_EQ(Selected(IDC_CDR_SPEED), "4X write");

  Choose(IDC_CDR_RECORDER, 1);
  EXPECT_EQ(Items(IDC_CDR_SPEED), (std::vector<std::string>{"8X write", "4X write", "2X write", "1X write"}));
  EXPECT_EQ(Selected(IDC_CDR_SPEED), "8X write");
  // A tested speed is taken without a question, and set on the drive at OK.
  EXPECT_TRUE(Asked([&] { Choose(IDC_CDR_SPEED, 2); }).empty());
  EXPECT_EQ(Page().Recorder()->GetWriteSpeed(), 8);
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(Page().Recorder()->GetWriteSpeed(), 2);
}

TEST_F(CdRecordingPageTest, AnUntestedSpeedOffersTheTest) {
  struct Case {
    const char* name;
    const char* answer;
    std::vector<std::string> asked;
    int testedAfter;
  };
  const std::vector<Case> cases{
      {"No keeps the choice untested", "box:1065 7\n", {"box:1065 7"}, 1},
      {"Yes runs the test at that speed", "box:1065 6\nbox:1081 1\nbox:1060 1\n", {"box:1065 6", "box:1081 1", "box:1060 1"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store({{"CDR_MAX_SPEED_TESTED", 1}});
    WriteAnswers(c.answer);
    OpenSheet(app::CPreferencesSheet::kCdRecordingPage);
    const std::vector<std::string> asked = Asked([&] { Choose(IDC_CDR_SPEED, 0); });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(StoredInt("CDR_MAX_SPEED_TESTED"), c.testedAfter);
    m_sheet.reset();
  }
}

TEST_F(CdRecordingPageTest, OkStoresTheBrowsedFolderSimulatedWritingAndTheChosenDrive) {
  const std::string folder = m_files.Path() + "images";
  fs::create_directories(folder);
  Store({{"CDR_SIM_WRITE_SETTING", 0}});
  WriteAnswers("folder " + folder + "\n");
  OpenSheet(app::CPreferencesSheet::kCdRecordingPage);
  Field(IDC_CDR_BROWSE)->Click();
  EXPECT_EQ(Field(IDC_CDR_IMAGE_FOLDER)->GetText(), folder + "/");
  Field(IDC_CDR_SIMULATE_WRITE)->Click();
  Choose(IDC_CDR_RECORDER, 1);
  const std::string drive = Items(IDC_CDR_RECORDER)[1];
  std::vector<std::string> asked;
  ASSERT_TRUE(PressOkAndApply(&asked));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(StoredText("CD image path"), folder + "/");
  EXPECT_EQ(StoredInt("CDR_SIM_WRITE_SETTING"), 1);
  // The drive is stored by the name it reports, shown with single blanks.
  EXPECT_EQ(cdrecord::DisplayDeviceName(StoredText("CDR_DEFAULT_DEVICE_NAME")), drive);
  EXPECT_NE(StoredText("CDR_DEFAULT_DEVICE_NAME"), drive) << "the drive's own padded name identifies it";
}

TEST_F(CdRecordingPageTest, TheFolderChangesOnlyThroughBrowseAndAnUnusableOneFallsBack) {
  const std::string kept = m_files.Path() + "kept/";
  const std::string typed = m_files.Path() + "typed/";
  const std::string readOnly = m_files.Path() + "read-only/";
  for (const std::string& folder : {kept, typed, readOnly}) fs::create_directories(folder);
  chmod(readOnly.c_str(), 0555);
  struct Case {
    const char* name;
    std::string stored;
    std::string browsed;  // empty: no Browse
    std::string typed;    // empty: nothing typed
    bool refused;
    std::string after;
  };
  const std::vector<Case> cases{
      {"typed text is not read", kept, "", typed, false, kept},
      {"a folder that went away", m_files.Path() + "gone/", "", "", true, TempFolder()},
      {"a folder that cannot be written", kept, readOnly, "", true, TempFolder()},
      {"a file, not a folder", m_files.Path() + "answers-file", "", "", true, TempFolder()},
  };
  std::ofstream(m_files.Path() + "answers-file") << "x";
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (root && c.browsed == readOnly) continue;  // root writes anywhere
    Store({}, {{"CD image path", c.stored}});
    WriteAnswers(c.browsed.empty() ? "" : "folder " + c.browsed + "\n");
    OpenSheet(app::CPreferencesSheet::kCdRecordingPage);
    if (!c.browsed.empty()) Field(IDC_CDR_BROWSE)->Click();
    if (!c.typed.empty()) Field(IDC_CDR_IMAGE_FOLDER)->SetText(c.typed);
    std::vector<std::string> asked;
    ASSERT_TRUE(PressOkAndApply(&asked));
    EXPECT_EQ(Keys(asked), c.refused ? std::vector<std::string>{"box:1055"} : std::vector<std::string>{});
    EXPECT_EQ(StoredText("CD image path"), c.after);
    m_sheet.reset();
  }
  chmod(readOnly.c_str(), 0755);
}

TEST_F(CdRecordingPageTest, AnEmptyImagePathGetsTheTemporaryFolderAtOnce) {
  Store({}, {{"CD image path", ""}});
  OpenSheet(app::CPreferencesSheet::kCdRecordingPage);
  // Written when the page is made, before any OK; so is the drive in use.
  EXPECT_EQ(StoredText("CD image path"), TempFolder());
  EXPECT_EQ(cdrecord::DisplayDeviceName(StoredText("CDR_DEFAULT_DEVICE_NAME")), Items(IDC_CDR_RECORDER)[0]);
  EXPECT_EQ(Field(IDC_CDR_IMAGE_FOLDER)->GetText(), TempFolder());
}

TEST_F(CdRecordingPageTest, OpeningWithADeviceIndexSelectsThatDriveWithItsSpeeds) {
  const std::vector<std::string> speeds4{"4X write", "2X write", "1X write"};
  const std::vector<std::string> speeds8{"8X write", "4X write", "2X write", "1X write"};
  struct Case {
    int index;
    int selected;
    std::vector<std::string> speeds;
  };
  // The 4X drive, on the lower target, is the one in use; an index the list does not hold keeps it.
  for (const Case& c : {Case{1, 1, speeds8}, Case{0, 0, speeds4}, Case{-1, 0, speeds4}, Case{2, 0, speeds4}}) {
    SCOPED_TRACE(c.index);
    OpenSheet(app::CPreferencesSheet::kCdRecordingPage, c.index);
    EXPECT_EQ(Combo(IDC_CDR_RECORDER).GetCurSel(), c.selected);
    // The speeds are the shown drive's, its highest selected, and it is the drive in use.
    EXPECT_EQ(Items(IDC_CDR_SPEED), c.speeds);
    EXPECT_EQ(Selected(IDC_CDR_SPEED), c.speeds.front());
    std::string inUse;
    Page().Recorder()->GetDeviceName(inUse);
    EXPECT_EQ(cdrecord::DisplayDeviceName(inUse), Items(IDC_CDR_RECORDER)[static_cast<size_t>(c.selected)]);
    m_sheet.reset();
  }
}

TEST_F(CdRecordingPageTest, OpenedForADriveTheTestRunsOnItAndCancelKeepsTheDriveInUseAsTheDefault) {
  Store({{"CDR_MAX_SPEED_TESTED", 1}});
  const std::string root = RecorderDesk().Path();
  const int writes4 = Writes(root + "drive4/"), writes8 = Writes(root + "drive8/");
  WriteAnswers("box:1081 1\nbox:1060 1\n");
  OpenSheet(app::CPreferencesSheet::kCdRecordingPage, 1);
  const std::vector<std::string> drives = Items(IDC_CDR_RECORDER);
  ASSERT_EQ(drives.size(), 2u);

  // Test Record tests the shown drive at its shown speed.
  EXPECT_EQ(Asked([&] { Field(IDC_CDR_TEST_RECORD)->Click(); }), (std::vector<std::string>{"box:1081 1", "box:1060 1"}));
  EXPECT_GT(Writes(root + "drive8/"), writes8);
  EXPECT_EQ(Writes(root + "drive4/"), writes4);
  EXPECT_EQ(StoredInt("CDR_MAX_SPEED_TESTED"), 8);

  // Made, the page named the drive it found in use, as the default it already was (none was
  // stored: the library takes that drive without a name); Cancel leaves it so.
  m_sheet->SendMessage(platform::WM_COMMAND, framework::IDCANCEL, 0);
  EXPECT_EQ(m_sheet->GetSafeHwnd(), nullptr);
  EXPECT_EQ(cdrecord::DisplayDeviceName(StoredText("CDR_DEFAULT_DEVICE_NAME")), drives[0]);
  m_sheet.reset();

  // OK stores the drive shown.
  OpenSheet(app::CPreferencesSheet::kCdRecordingPage, 1);
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(cdrecord::DisplayDeviceName(StoredText("CDR_DEFAULT_DEVICE_NAME")), drives[1]);
}

}  // namespace
