// A track whose faceplate is not installed: the engine asks "Download Faceplate?" and fetches the
// first name from the track's address (text item 49) over the loopback file server, only for a
// plain name and a plain-HTTP address; "Disable" stops the asking for good, across the save of
// the settings at exit, until Preferences turns it on again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/preferences/preferences_sheet.h"
#include "faceplate/faceplate_manager.h"
#include "foundation/app_profile.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "framework/control.h"
#include "framework/message_box.h"
#include "platform/http_client.h"
#include "resources/preferences_ids.h"
#include "resources/resource.h"
#include "support/environment_override.h"
#include "support/http_file_server.h"
#include "support/app_resource_module_scope.h"
#include "tests/app/player_fixture.h"

namespace {

namespace fs = std::filesystem;

class FaceplateOfferTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    m_base = testsupport::SharedHttpFileServerBase();
    ASSERT_FALSE(m_base.empty());
    m_faces = File("offered/");
    fs::create_directories(m_faces);
    CAppProfile::Program().WriteProfileString(kSettingsSection, foundation::kFaceplatesPathValue, m_faces.c_str());
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return m_faces; });
    app::SetFaceplateManager(m_manager.get());
  }
  void TearDown() override {
    app::SetFaceplateManager(nullptr);
    m_manager.reset();
    apptest::InProcessPlayer::TearDown();
  }

  std::string Requests() const { return testsupport::HttpFileServerRequests(m_base); }
  // Whether the engine asks "Download Faceplate?" about the open track (answered No).
  bool AskedAboutTheTrack() {
    WriteAnswers("dlg:537 2\n");
    testing::internal::CaptureStderr();
    Engine().SelectTrackFaceplate(true);
    return testing::internal::GetCapturedStderr().find("answer dlg:537") != std::string::npos;
  }

  // Opens a track naming faces, with address as its faceplate address unless it is empty.
  void OpenTrack(const std::string& faces, const std::string& address) {
    const std::string track = File("offering.qv1");
    const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
    std::string command = std::string(TRACKGEN_PATH) + " --text 48='" + faces + "'";
    if (!address.empty()) command += " --text 49='" + address + "'";
    command += " --song '" + wav + "' '" + track + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(Engine().OpenFile(track, 1), 0);
  }

  std::string m_base;
  std::string m_faces;
  std::unique_ptr<app::CFaceplateManager> m_manager;
};

TEST_F(FaceplateOfferTest, OnlyAPlainNameFromAPlainHttpAddressIsAskedForAndFetched) {
  const std::string hostAndPort = m_base.substr(std::string("http://").size());
  const struct {
    std::string faces;
    std::string address;
    bool asked;
    const char* request;  // the request line's target, for a fetch
    const char* file;
  } cases[] = {
      {"a b&c", m_base + "faceplate/whole?", true, "/faceplate/whole?a%20b%26c", "a b&c.fpt"},
      {"NoScheme", hostAndPort + "faceplate/stepped?", true, "/faceplate/stepped?NoScheme", "NoScheme.fpt"},
      {"First,Second", m_base + "faceplate/whole?", true, "/faceplate/whole?First", "First.fpt"},
      {"../x", m_base + "faceplate/whole?", false, nullptr, nullptr},
      {".hidden", m_base + "faceplate/whole?", false, nullptr, nullptr},
      {"Missing", "ftp://127.0.0.1/faceplate/whole?", false, nullptr, nullptr},
      {"Missing", "https://127.0.0.1/faceplate/whole?", false, nullptr, nullptr},
      {"Missing", m_base + "faceplate/whole?" + std::string(300, 'x'), false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faces + " from " + c.address.substr(0, 60));
    WriteAnswers("dlg:537 1\n");
    OpenTrack(c.faces, c.address);
    const std::string before = Requests();
    testing::internal::CaptureStderr();
    const int selected = Engine().SelectTrackFaceplate(true);
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string after = Requests();
    EXPECT_EQ(told.find("answer dlg:537") != std::string::npos, c.asked) << told;
    EXPECT_EQ(selected, c.request ? 1 : 0);
    if (c.request) {
      EXPECT_EQ(after.substr(before.size()), std::string("GET ") + c.request + " HTTP/1.0\n");
      EXPECT_TRUE(fs::exists(m_faces + c.file));
      EXPECT_EQ(m_manager->GetSelectedName().value_or(""), c.faces.substr(0, c.faces.find(',')));
    } else {
      EXPECT_EQ(after, before) << "nothing is fetched";
    }
    Engine().CloseMedia();
    for (const auto& entry : fs::directory_iterator(m_faces)) fs::remove(entry.path());
  }
}

// A track without an address of its own is served by the program's faceplate service, whose
// address is a text of the string table with TAVORO_WEB_BASE in place of its host; a table
// without the text asks nothing.
TEST_F(FaceplateOfferTest, WithoutAnAddressOfItsOwnTheServiceOfTheStringTableIsAsked) {
  const struct {
    const char* base;
    std::optional<std::string> table;  // the string table's text, when not the program's own
    const char* request;               // the request line's target; null: nothing is asked
  } cases[] = {
      {m_base.c_str(), std::nullopt, "/cgi-bin/faceplate?Painted"},
      {nullptr, m_base + "faceplate/whole?", "/faceplate/whole?Painted"},
      {m_base.c_str(), "http://elsewhere.example/faceplate/whole?", "/faceplate/whole?Painted"},
      {m_base.c_str(), "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table.value_or("the program's own"));
    testsupport::EnvironmentOverride base("TAVORO_WEB_BASE", c.base);
    std::optional<testsupport::AppResourceModuleScope> table;
    if (c.table) table.emplace(testsupport::AppModuleWithString(IDS_FACEPLATE_ADDRESS, *c.table));
    WriteAnswers("dlg:537 1\n");
    OpenTrack("Painted", "");
    const std::string before = Requests();
    EXPECT_EQ(Engine().SelectTrackFaceplate(true), c.request ? 1 : 0);
    const std::string after = Requests();
    if (c.request) {
      EXPECT_EQ(after.substr(before.size()), std::string("GET ") + c.request + " HTTP/1.0\n");
      EXPECT_TRUE(fs::exists(m_faces + "Painted.fpt"));
    } else {
      EXPECT_EQ(after, before) << "nothing is fetched";
    }
    Engine().CloseMedia();
    for (const auto& entry : fs::directory_iterator(m_faces)) fs::remove(entry.path());
  }
}

TEST_F(FaceplateOfferTest, DisableWithNoStopsTheAskingAlsoAfterTheSettingsAreSaved) {
  OpenTrack("Missing", m_base + "faceplate/whole?");
  WriteAnswers("dlg:537 1178 2\n");
  const std::string before = Requests();
  EXPECT_EQ(Engine().SelectTrackFaceplate(true), 0);
  EXPECT_EQ(Requests(), before);
  EXPECT_EQ(CAppProfile::Program().GetProfileInt(kSettingsSection, kPromptFaceplateDownload, 1), 0);
  // The settings are saved at exit; they must not bring the 1 back.
  ASSERT_TRUE(m_app->GetSettings()->Save());
  EXPECT_EQ(CAppProfile::Program().GetProfileInt(kSettingsSection, kPromptFaceplateDownload, 1), 0);
  // Later tracks are not asked about.
  WriteAnswers("dlg:537 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Engine().SelectTrackFaceplate(true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("dlg:537"), std::string::npos);
  Engine().CloseMedia();
}

// Turning the downloading on again in Preferences takes effect at once and outlives the run,
// though the prompt had written its 0 behind the settings' back.
TEST_F(FaceplateOfferTest, EnablingAgainInPreferencesAfterDisableInThePromptAsksAgain) {
  // As the program starts: the settings read from the profile.
  ASSERT_TRUE(m_app->GetSettings()->Load());
  OpenTrack("Missing", m_base + "faceplate/whole?");
  WriteAnswers("dlg:537 1178 2\n");
  EXPECT_EQ(Engine().SelectTrackFaceplate(true), 0);
  ASSERT_FALSE(AskedAboutTheTrack());

  app::CPreferencesSheet sheet(m_app->GetSettings(), 0, m_app->m_pMainWnd);
  ASSERT_TRUE(sheet.Create(m_app->m_pMainWnd));
  framework::CControl* downloading = sheet.GetActivePage()->GetControl(IDC_FACEPLATE_DOWNLOADING);
  ASSERT_NE(downloading, nullptr);
  EXPECT_EQ(downloading->GetCheck(), 0);
  downloading->Click();
  sheet.SendMessage(platform::WM_COMMAND, framework::IDOK, 0);
  ASSERT_EQ(sheet.GetSafeHwnd(), nullptr) << "the sheet ended";
  m_app->ApplyEditedSettings();

  EXPECT_TRUE(AskedAboutTheTrack());
  ASSERT_TRUE(m_app->GetSettings()->Save());
  m_sandbox.Reload();
  EXPECT_EQ(CAppProfile::Program().GetProfileInt(kSettingsSection, kPromptFaceplateDownload, -1), 1);
  Engine().CloseMedia();
}

}  // namespace
