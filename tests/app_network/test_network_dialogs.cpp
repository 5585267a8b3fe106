// The Network Congestion dialog the listener opens on a congestion report (also on a real UDP
// stream from the test delivery server), and the Connection Statistics window of the view, in
// the player of the test's own process.
#include <QCoreApplication>
#include <QKeyEvent>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/dialogs/congestion_dlg.h"
#include "engine/media_node.h"
#include "foundation/app_profile.h"
#include "app/dialogs/connection_stats_dlg.h"
#include "app/engine/player_face.h"
#include "app/player_view.h"
#include "foundation/player_settings.h"
#include "framework/control.h"
#include "framework/frame_wnd.h"
#include "framework/message_box.h"
#include "net/server_track_player.h"
#include "resources/network_dialog_ids.h"
#include "support/file_bytes.h"
#include "support/wav_file_bytes.h"
#include "tests/app/player_fixture.h"
#include "tests/net/delivery_server_process.h"
// Last: its ids are macros.
#include "resources/resource.h"

namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new apptest::QtEnvironment());

// A server track that plays until told to stop and records what each reconnect found in the
// settings.
class ScriptedServerTrack : public CServerTrackPlayer {
 public:
  ScriptedServerTrack(engine::CServiceBase* owner, CPlayerSettings* settings)
      : CServerTrackPlayer(owner), m_settings(settings) {
    SetPlaying(true);
  }
  int Reconnect() override {
    reconnects.push_back({m_settings->GetStreamingBandwidth(), m_settings->GetProtocol()});
    return 0;
  }
  int Stop() override {
    ++stops;
    SetPlaying(false);
    return 0;
  }
  void EndPlayback() { SetPlaying(false); }

  struct Seen {
    int bandwidth;
    int protocol;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> reconnects;
  int stops = 0;

 private:
  CPlayerSettings* m_settings;
};

class NetworkDialogs : public apptest::InProcessPlayer {
 protected:
  CPlayerSettings& Settings() { return *Listener().GetSettings(); }
  std::unique_ptr<ScriptedServerTrack> Track() {
    return std::make_unique<ScriptedServerTrack>(&Listener(), &Settings());
  }
  app::CCongestionDlg* Congestion() { return Listener().GetCongestionDialog(); }
  bool Enabled(platform::UINT id) { return Congestion()->GetDlgItem(id)->IsWindowEnabled(); }
  void Press(platform::UINT id) {
    Congestion()->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(id, framework::BN_CLICKED), 0);
  }
  void ShowCongestion(int bandwidth, int protocol, engine::CMediaNode* media, int code = -53) {
    Settings().SetStreamingBandwidth(bandwidth);
    Settings().SetProtocol(protocol);
    Listener().HandleError(media, code);
    ASSERT_NE(Congestion(), nullptr);
  }
};

TEST_F(NetworkDialogs, LowerStreamingRateReconnectsOneStepLowerAndPutsTheSettingBack) {
  auto track = Track();
  ShowCongestion(20, 1, track.get());
  EXPECT_EQ(Congestion()->GetDlgItemText(IDC_KEEP_PLAYING), "&Keep Playing");
  EXPECT_TRUE(Enabled(IDC_LOWER_RATE));
  EXPECT_TRUE(Enabled(IDC_SWITCH_TCP));
  Press(IDC_LOWER_RATE);
  EXPECT_EQ(track->reconnects, (std::vector<ScriptedServerTrack::Seen>{{18, 1}}));
  EXPECT_EQ(Settings().GetStreamingBandwidth(), 20);
  EXPECT_EQ(Congestion(), nullptr) << "the button ends the dialog";
}

TEST_F(NetworkDialogs, SwitchToTcpReconnectsOverTcpAndPutsUdpBack) {
  auto track = Track();
  ShowCongestion(40, 1, track.get(), -54);
  Press(IDC_SWITCH_TCP);
  EXPECT_EQ(track->reconnects, (std::vector<ScriptedServerTrack::Seen>{{40, 2}}));
  EXPECT_EQ(Settings().GetProtocol(), 1);
  EXPECT_EQ(Congestion(), nullptr);
}

TEST_F(NetworkDialogs, ButtonsThatCannotHelpAreDisabled) {
  struct Case {
    int bandwidth, protocol;
    bool lower, tcp;
  };
  for (const Case& c : {Case{14, 1, false, true}, Case{15, 1, true, true}, Case{20, 2, true, false}, Case{10, 2, false, false}}) {
    auto track = Track();
    ShowCongestion(c.bandwidth, c.protocol, track.get());
    EXPECT_EQ(Enabled(IDC_LOWER_RATE), c.lower) << c.bandwidth;
    EXPECT_EQ(Enabled(IDC_SWITCH_TCP), c.tcp) << c.protocol;
    Press(IDC_KEEP_PLAYING);
    EXPECT_EQ(Congestion(), nullptr);
    EXPECT_TRUE(track->reconnects.empty());
  }
}

// Escape from any of its buttons keeps playing, as the dialog's Cancel does.
TEST_F(NetworkDialogs, EscapeFromAnyButtonKeepsPlaying) {
  for (const platform::UINT focused : {IDC_KEEP_PLAYING, IDC_STOP_PLAYBACK, IDC_LOWER_RATE, IDC_SWITCH_TCP}) {
    SCOPED_TRACE(focused);
    auto track = Track();
    ShowCongestion(20, 1, track.get());
    framework::CWnd* button = Congestion()->GetDlgItem(focused);
    ASSERT_NE(button, nullptr);
    button->SetFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(button->Widget(), &escape);
    EXPECT_EQ(Congestion(), nullptr);
    EXPECT_EQ(track->stops, 0);
    EXPECT_TRUE(track->reconnects.empty());
  }
}

TEST_F(NetworkDialogs, ASecondReportWhileOpenShowsNothing) {
  auto track = Track();
  ShowCongestion(20, 1, track.get());
  app::CCongestionDlg* first = Congestion();
  // A message box would take the scripted answer; none is left to take.
  WriteAnswers("");
  Listener().HandleError(track.get(), -53);
  Listener().HandleError(track.get(), -54);
  EXPECT_EQ(Congestion(), first);
  Press(IDC_STOP_PLAYBACK);
  EXPECT_EQ(track->stops, 1);
  EXPECT_EQ(Congestion(), nullptr);
}

// What the face shows of the transport once a stop has been handled.
struct FaceAfterStop {
  std::string status;
  bool playing, stopPressed, playPressed;
  uint32_t position;
  bool operator==(const FaceAfterStop&) const = default;
  friend void PrintTo(const FaceAfterStop& s, std::ostream* out) {
    *out << '"' << s.status << "\" playing " << s.playing << " stop " << s.stopPressed << " play " << s.playPressed << " at " << s.position;
  }
};

// Stop Playback stops what the face shows as the face's own Stop button does: the face then
// shows a stop (status, transport, position at the start), whichever way the stop came.
TEST_F(NetworkDialogs, StopPlaybackLeavesTheFaceAsTheStopButtonDoes) {
  // Long enough to be playing still when the stop comes.
  const std::string song = m_sandbox.Folder() + "long.wav";
  testsupport::WriteFileBytes(song, testsupport::WavFileBytes(1, 1, 8000, 8, std::vector<uint8_t>(8000 * 30, 0x80)));
  auto shown = [&] {
    const app::PlayerFace* face = Engine().GetFace();
    return FaceAfterStop{Engine().GetStatusText(), Engine().IsPlaying(), face->stop->GetState() == app::kStatePressed,
                         face->play->GetState() == app::kStatePressed, Engine().GetMedia()->GetPosition()};
  };
  const struct {
    const char* how;
    std::function<void()> stop;
  } cases[] = {
      {"the face's Stop", [&] { Engine().Stop(); }},
      {"the dialog's Stop Playback", [&] {
         ShowCongestion(20, 1, Engine().GetMedia());
         Press(IDC_STOP_PLAYBACK);
         EXPECT_EQ(Congestion(), nullptr);
       }},
  };
  std::vector<FaceAfterStop> after;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_EQ(Engine().OpenItem(song), 0);
    ASSERT_TRUE(PumpUntil([&] { return Engine().GetMedia()->GetPosition() > 0; }));
    ASSERT_EQ(shown().status, "Playing");
    c.stop();
    // Whatever the stop still posts is handled before the face is read.
    platform::PumpWaitingMessages();
    after.push_back(shown());
    EXPECT_FALSE(after.back().playing);
    EXPECT_TRUE(after.back().stopPressed);
    EXPECT_FALSE(after.back().playPressed);
    EXPECT_EQ(after.back().position, 0u);
  }
  EXPECT_EQ(after[1], after[0]);
  EXPECT_EQ(after[0].status.rfind("Ready", 0), 0u) << after[0].status;
}

TEST_F(NetworkDialogs, StoppedPlaybackClosesTheDialogAtItsNextTick) {
  auto track = Track();
  ShowCongestion(20, 1, track.get());
  track->EndPlayback();
  EXPECT_NE(Congestion(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return Congestion() == nullptr; }, 5000));
  EXPECT_EQ(track->stops, 0);
}

TEST_F(NetworkDialogs, RemovingTheMediaObjectClosesItsDialogFirst) {
  auto track = Track();
  ShowCongestion(20, 1, track.get());
  Listener().RemoveChild(track.release());
  EXPECT_EQ(Congestion(), nullptr) << "no tick may look at the object once it is gone";
  auto other = Track();
  ShowCongestion(20, 1, other.get());
  Listener().HandleError(nullptr, -53);
  EXPECT_EQ(Congestion()->GetMedia(), other.get());
  Press(IDC_KEEP_PLAYING);
}

// The rate (kbit/s) of each QVC_CONNECT the server logged: the payload's bytes 16 to 19.
std::vector<uint32_t> ConnectRates(const nettest::DeliveryServer& server) {
  std::vector<uint32_t> rates;
  for (const std::string& line : server.Log()) {
    if (line.find("\"type\": 1,") == std::string::npos) continue;
    const size_t at = line.find("\"payload\": \"");
    if (at == std::string::npos) continue;
    rates.push_back(static_cast<uint32_t>(std::stoul(line.substr(at + 12 + 32, 8), nullptr, 16)));
  }
  return rates;
}

TEST_F(NetworkDialogs, ARealUdpStreamWithLossIsLoweredOneStepAndReconnects) {
  const std::string track = m_sandbox.Folder() + "loss.qv1";
  ASSERT_EQ(std::system((std::string(TRACKGEN_PATH) + " --song '" + TAVORO_TEST_DATA +
                         "/mp3file/cbr_m1_44k_128.mp3' '" + track + "'").c_str()),
            0);
  // One packet in five dropped by the receiver's test setting: congestion once 40 have come.
  CAppProfile::Program().WriteProfileInt("Settings", "Drop Frequency", 5);
  nettest::DeliveryServer server({"--track", track, "--rtp-frames", "1", "--rtp-rate", "100", "--stream-rate", "20"});
  ASSERT_NE(server.delivery, 0);
  Settings().SetProtocol(1);
  Settings().SetUdpPort(0);
  Settings().SetStreamingBandwidth(20);
  // A free UDP pair for the data and control ports.
  for (unsigned port = 40000 + static_cast<unsigned>(getpid() % 10000) * 2; Settings().GetUdpPort() == 0; port += 2) {
    int a = ::socket(AF_INET, SOCK_DGRAM, 0), b = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool free = ::bind(a, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    address.sin_port = htons(static_cast<uint16_t>(port + 1));
    free = free && ::bind(b, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(a);
    ::close(b);
    if (free) Settings().SetUdpPort(static_cast<int>(port));
  }
  ASSERT_EQ(Engine().OpenItem("qvv://127.0.0.1:" + server.Delivery() + "/1/song"), 0);
  ASSERT_EQ(Engine().Play(), 0);
  ASSERT_TRUE(PumpUntil([&] { return Congestion() != nullptr; }, 20000));
  EXPECT_TRUE(Enabled(IDC_LOWER_RATE)) << "a 20 kbit/s stream can go lower";
  EXPECT_TRUE(Enabled(IDC_SWITCH_TCP));
  Press(IDC_LOWER_RATE);
  EXPECT_EQ(Congestion(), nullptr);
  EXPECT_EQ(Settings().GetStreamingBandwidth(), 20) << "the change lasted for the one reconnect";
  ASSERT_TRUE(PumpUntil([&] { return ConnectRates(server).size() >= 2; }, 10000));
  EXPECT_EQ(ConnectRates(server), (std::vector<uint32_t>{20, 18}));
  Engine().Stop();
}

// A server track is named by its server; until the server has, the title is unknown, never a
// piece of its locator taken for a file name.
TEST_F(NetworkDialogs, AServerTrackIsTitleUnknownUntilItsServerNamesIt) {
  nettest::DeliveryServer server({"--silence"});
  ASSERT_NE(server.delivery, 0);
  for (const std::string& locator : {"qvv://127.0.0.1:" + server.Delivery() + "/7/jazz.live", "qvv://127.0.0.1:" + server.Delivery() + "/1/song"}) {
    SCOPED_TRACE(locator);
    ASSERT_EQ(Engine().OpenItem(locator), 0);
    EXPECT_EQ(Engine().GetTitle(), "Title Unknown");
    Engine().Stop();
  }
}

TEST_F(NetworkDialogs, StatisticsWriteEachFieldOnlyWhenItChanges) {
  auto* frame = dynamic_cast<framework::CFrameWnd*>(m_app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<app::CTavoroMusicPlayerView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  view->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(ID_VIEW_STATISTICS, 0), 0);
  app::CConnectionStatsDlg* stats = view->GetStatistics();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->GetWindowText(), "Connection Statistics ");

  // Nothing playing: the first tick writes 0 into every field, later ticks write nothing.
  ASSERT_TRUE(PumpUntil([&] { return stats->TickCount() >= 1; }));
  EXPECT_EQ(stats->WriteCount(), app::CConnectionStatsDlg::kFieldCount);
  for (platform::UINT id : app::CConnectionStatsDlg::kFieldIds) EXPECT_EQ(stats->GetDlgItemText(id), "0");
  const int ticks = stats->TickCount();
  ASSERT_TRUE(PumpUntil([&] { return stats->TickCount() >= ticks + 2; }));
  EXPECT_EQ(stats->WriteCount(), app::CConnectionStatsDlg::kFieldCount);

  // A second command keeps the one window; Close hands it back to the view.
  view->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(ID_VIEW_STATISTICS, 0), 0);
  EXPECT_EQ(view->GetStatistics(), stats);
  stats->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(framework::IDCANCEL, framework::BN_CLICKED), 0);
  EXPECT_EQ(view->GetStatistics(), nullptr);
}

}  // namespace
