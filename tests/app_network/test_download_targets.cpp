// A download session from the test delivery server, in the player of the test's own process,
// whose target file is declined or cannot be written: a declined one leaves no track on the face
// that Play would "start" without a sound, and one that cannot be opened is told by its name and
// another is chosen, into which the server's file then downloads whole.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/downloads/download_manager.h"
#include "app/engine/player_face.h"
#include "engine/media_node.h"
#include "foundation/player_settings.h"
#include "framework/test_answers.h"
#include "organizer/organizer_messages.h"
#include "support/file_bytes.h"
#include "support/full_volume.h"
#include "tests/app/player_fixture.h"
#include "tests/app/song_lists.h"
#include "tests/net/delivery_server_process.h"
#include "tests/support/modal_answering.h"

namespace {

// The program's one Qt application object is registered by test_network_dialogs.cpp.

namespace fs = std::filesystem;

std::string Welcome() { return (fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string(); }

class DownloadTargets : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    m_app->GetSettings()->SetProtocol(0);  // over TCP
  }
  std::string Locator(const nettest::DeliveryServer& server) const {
    return "qvvs://127.0.0.1:" + server.Delivery() + "/1/Song";
  }
  bool Downloading() { return Listener().GetDownloadManager() && Listener().IsDownloading(); }
};

TEST_F(DownloadTargets, ADeclinedDownloadLeavesNothingThatPlayWouldStart) {
  nettest::DeliveryServer server({"--track", Welcome()});
  ASSERT_NE(server.delivery, 0);
  testsupport::FullVolume volume(File("volume"));
  const struct {
    const char* name;
    bool fullVolume;
    std::string answers;
  } cases[] = {
      {"Save As cancelled", false, ""},
      {"no room on the chosen volume, then Save As cancelled", true, "save " + File("volume/Welcome") + "\nbox:3034 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fullVolume && (!volume.Mounted() || !volume.Fill())) {
      std::printf("skipped: a tmpfs cannot be mounted here\n");
      continue;
    }
    WriteAnswers(c.answers);
    ASSERT_EQ(Engine().OpenItem(Locator(server)), 0);
    ASSERT_NE(Engine().GetMedia(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Engine().GetMedia() == nullptr; }))
        << "the declined session is still the face's track; status " << Engine().GetStatusText();
    EXPECT_FALSE(Downloading());
    Engine().Play();
    EXPECT_NE(Engine().GetFace()->play->GetState(), app::kStatePressed);
    EXPECT_NE(Engine().GetStatusText().rfind("Playing", 0), 0u) << Engine().GetStatusText();
    EXPECT_FALSE(fs::exists(File("volume/Welcome.VQT")));
  }
}

TEST_F(DownloadTargets, ATargetThatCannotBeOpenedIsNamedAndAnotherIsChosen) {
  nettest::DeliveryServer server({"--track", Welcome()});
  ASSERT_NE(server.delivery, 0);
  // A folder where the file would go: no one, root included, opens it as a file.
  const std::string blocked = File("blocked/Welcome.VQT");
  fs::create_directories(blocked);
  fs::create_directories(File("chosen"));
  const std::string chosen = File("chosen/Welcome.VQT");
  const std::string expected = File("expected");
  nettest::RunProgram(nettest::Python(), {nettest::ServerScript(), "--track", Welcome(), "--write-expected", expected,
                                           "--expected-locator", Locator(server)});
  ASSERT_TRUE(fs::exists(expected));

  // The file dialogs are answered from the script; the box is a real one, read and closed.
  WriteAnswers("save " + File("blocked/Welcome") + "\nbox:1384 show\nsave " + File("chosen/Welcome") + "\n");
  std::vector<std::string> texts;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&texts] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts.push_back(box->text().toStdString());
      box->done(QMessageBox::Ok);
    }
  });
  closer.start();
  ASSERT_EQ(Engine().OpenItem(Locator(server)), 0);
  const bool ended = PumpUntil([&] { return Listener().GetDownloadManager() && !Downloading() && !texts.empty(); });
  closer.stop();
  ASSERT_TRUE(ended) << "status " << Engine().GetStatusText();
  EXPECT_EQ(texts, std::vector<std::string>{"An error occured while attemping to open a file.\n\n" + blocked});
  ASSERT_TRUE(fs::exists(chosen)) << "no second target was asked for";
  EXPECT_TRUE(testsupport::ReadFileText(chosen) == testsupport::ReadFileText(expected))
      << "the download differs from the server's file";
}

// The organizer asks the player to play a pool track while a download session runs: the open is
// refused with its message, as for a file handed over, and the download goes on to its end
// whole. (The close that came before the open freed the session under the manager that ran it,
// whose progress window read it at its next tick.)
TEST_F(DownloadTargets, ATrackPlayedFromTheOrganizerDuringADownloadIsRefusedAndTheDownloadGoesOn) {
  nettest::DeliveryServer server({"--track", Welcome(), "--stall-after", "12000", "--stall-until-signal"});
  ASSERT_NE(server.delivery, 0);
  const std::string expected = File("expected");
  nettest::RunProgram(nettest::Python(), {nettest::ServerScript(), "--track", Welcome(), "--write-expected", expected,
                                           "--expected-locator", Locator(server)});
  ASSERT_TRUE(fs::exists(expected));
  WriteAnswers("save " + File("Welcome") + "\nbox:1362 1\n");
  // The engine's first tick, which offers a pending download, comes before there is one.
  Engine().OnTimer();
  ASSERT_EQ(Engine().OpenItem(Locator(server)), 0);
  ASSERT_TRUE(PumpUntil([&] { return Downloading(); })) << "status " << Engine().GetStatusText();
  engine::CMediaNode* session = Engine().GetMedia();
  ASSERT_NE(session, nullptr);

  const media::songlist_entry pooled = apptest::LocalEntry(Welcome(), "Welcome");
  testing::internal::CaptureStderr();
  m_app->m_pMainWnd->SendMessage(organizer::WM_PLAY_TRACK_RECORD, 0, reinterpret_cast<framework::LPARAM>(&pooled));
  platform::PumpWaitingMessages();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("answer box:1362"), std::string::npos) << told;
  EXPECT_TRUE(Downloading());
  EXPECT_EQ(Engine().GetMedia(), session);

  ASSERT_TRUE(server.ReleaseStalls());
  ASSERT_TRUE(PumpUntil([&] { return !Downloading(); })) << "status " << Engine().GetStatusText();
  EXPECT_TRUE(testsupport::ReadFileText(File("Welcome.VQT")) == testsupport::ReadFileText(expected))
      << "the download differs from the server's file";
}

// Whatever closes the face's track while a download session runs through it (a change of
// settings reopens the track) ends that download first: its manager lets go of the freed
// session, its progress window goes, and the partial file stays for a later resume.
TEST_F(DownloadTargets, ASessionClosedUnderItsDownloadEndsTheDownloadFirst) {
  nettest::DeliveryServer server({"--track", Welcome(), "--stall-after", "12000", "--stall-until-signal"});
  ASSERT_NE(server.delivery, 0);
  WriteAnswers("save " + File("Welcome") + "\n");
  Engine().OnTimer();
  ASSERT_EQ(Engine().OpenItem(Locator(server)), 0);
  ASSERT_TRUE(PumpUntil([&] { return Downloading(); })) << "status " << Engine().GetStatusText();
  Engine().CloseMedia();
  EXPECT_FALSE(Downloading());
  EXPECT_EQ(Listener().GetDownloadManager()->GetMedia(), nullptr);
  EXPECT_TRUE(fs::exists(File("Welcome.VQT")));
  server.ReleaseStalls();
}

// The session is closed while its download's Save As question is open (its server went, the
// player moved on): the start ends there, and the closed session is not read again.
TEST_F(DownloadTargets, ASessionClosedUnderItsSaveAsQuestionIsNotReadAgain) {
  nettest::DeliveryServer server({"--track", Welcome(), "--stall-after", "12000", "--stall-until-signal"});
  ASSERT_NE(server.delivery, 0);
  Engine().OnTimer();
  // The question shows (offscreen) and waits; the player closes the session under it, and the
  // user then cancels.
  unsetenv("TAVORO_TEST_ANSWERS");
  framework::TestAnswers::Reset();
  bool closed = false;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* question = QApplication::activeModalWidget();
    if (!question) return;
    if (!closed) {
      closed = true;
      Engine().CloseMedia();
    }
    testsupport::PressKeyIn(question, Qt::Key_Escape);
  });
  closer.start();
  ASSERT_EQ(Engine().OpenItem(Locator(server)), 0);
  const bool ended = PumpUntil([&] { return closed && !QApplication::activeModalWidget(); });
  closer.stop();
  ASSERT_TRUE(ended) << "no question came; status " << Engine().GetStatusText();
  EXPECT_FALSE(Downloading());
  EXPECT_EQ(Engine().GetMedia(), nullptr);
  server.ReleaseStalls();
}

}  // namespace
