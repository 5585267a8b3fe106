// The Network Congestion dialog the listener opens on a congestion report, and the Connection
// Statistics window of the view, in the player of the test's own process.
#include <gtest/gtest.h>

#include "app/congestion_dlg.h"
#include "app/connection_stats_dlg.h"
#include "app/player_view.h"
#include "foundation/player_settings.h"
#include "framework/control.h"
#include "framework/frame_wnd.h"
#include "framework/message_box.h"
#include "net/server_track_player.h"
#include "resources/network_dialog_ids.h"
#include "tests/app/player_fixture.h"
// Last: its ids are macros.
#include "resources/resource.h"

namespace {

// A server track that plays until told to stop and records what each reconnect found in the
// settings.
class ScriptedServerTrack : public CServerTrackPlayer {
 public:
  // The track starts out playing, so each tick of the congestion dialog sees live playback until
  // EndPlayback or Stop clears the flag.
  ScriptedServerTrack(engine::CServiceBase* owner, CPlayerSettings* settings)
      : CServerTrackPlayer(owner), m_settings(settings) {
    m_playing = true;
  }
  // Records the bandwidth and protocol the settings hold at the very moment of the reconnect, so a
  // test can tell the value used for it (say 18) from the one left afterwards (20).
  int Reconnect() override {
    reconnects.push_back({m_settings->GetStreamingBandwidth(), m_settings->GetProtocol()});
    return 0;
  }
  // Counted so a test can require exactly one stop from the Stop Playback button, and none when
  // playback ends by itself.
  int Stop() override {
    ++stops;
    m_playing = false;
    return 0;
  }
  // Ends playback without going through Stop, leaving stops at zero.
  void EndPlayback() { m_playing = false; }

  struct Seen {
    int bandwidth;
    int protocol;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of reconnects.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> reconnects;
  int stops = 0;

 private:
  // Not owned: the listener's settings, which outlive every track a test makes.
  CPlayerSettings* m_settings;
};

class NetworkDialogs : public apptest::InProcessPlayer {
 protected:
  // The settings the dialog reads to enable its buttons and changes around a reconnect.
  CPlayerSettings& Settings() { return *Listener().GetSettings(); }
  std::unique_ptr<ScriptedServerTrack> Track() {
    return std::make_unique<ScriptedServerTrack>(&Listener(), &Settings());
  }
  app::CCongestionDlg* Congestion() { return Listener().GetCongestionDialog(); }
  bool Enabled(platform::UINT id) { return Congestion()->GetDlgItem(id)->IsWindowEnabled(); }
  void Press(platform::UINT id) {
    Congestion()->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(id, framework::BN_CLICKED), 0);
  }
  // The settings are set before the report because the dialog decides which buttons to enable from
  // them when it opens; both -53 and -54 open it.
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
  // From 20 the lower rate reconnects at 18, yet the stored setting reads 20 again afterwards.
  EXPECT_EQ(track->reconnects, (std::vector<ScriptedServerTrack::Seen>{{18, 1}}));
  EXPECT_EQ(Settings().GetStreamingBandwidth(), 20);
  EXPECT_EQ(Congestion(), nullptr) << "the button ends the dialog";
}

TEST_F(NetworkDialogs, SwitchToTcpReconnectsOverTcpAndPutsUdpBack) {
  auto track = Track();
  ShowCongestion(40, 1, track.get(), -54);
  Press(IDC_SWITCH_TCP);
  // The reconnect runs with protocol 2 while the setting reverts to 1.
  EXPECT_EQ(track->reconnects, (std::vector<ScriptedServerTrack::Seen>{{40, 2}}));
  EXPECT_EQ(Settings().GetProtocol(), 1);
  EXPECT_EQ(Congestion(), nullptr);
}

TEST_F(NetworkDialogs, ButtonsThatCannotHelpAreDisabled) {
  struct Case {
    int bandwidth, protocol;
    bool lower, tcp;
  };
  // Bandwidth 14 disables Lower Streaming Rate but 15 enables it; protocol 2 disables Switch to
  // TCP.
  for (const Case& c : {Case{14, 1, false, true}, Case{15, 1, true, true}, Case{20, 2, true, false}, Case{10, 2, false, false}}) {
    auto track = Track();
    ShowCongestion(c.bandwidth, c.protocol, track.get());
    EXPECT_EQ(Enabled(IDC_LOWER_RATE), c.lower) << c.bandwidth;
    EXPECT_EQ(Enabled(IDC_SWITCH_TCP), c.tcp) << c.protocol;
    Press(IDC_KEEP_PLAYING);
    EXPECT_EQ(Congestion(), nullptr);
    // Keep Playing closes the dialog without reconnecting.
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
  // Neither later report opens a second dialog nor shows a message box.
  EXPECT_EQ(Congestion(), first);
  Press(IDC_STOP_PLAYBACK);
  EXPECT_EQ(track->stops, 1);
  EXPECT_EQ(Congestion(), nullptr);
}

TEST_F(NetworkDialogs, StoppedPlaybackClosesTheDialogAtItsNextTick) {
  auto track = Track();
  ShowCongestion(20, 1, track.get());
  track->EndPlayback();
  EXPECT_NE(Congestion(), nullptr);
  // The dialog notices the ended playback only on a later tick, hence the pump with a five-second
  // limit; it closes without calling Stop.
  EXPECT_TRUE(PumpUntil([&] { return Congestion() == nullptr; }, 5000));
  EXPECT_EQ(track->stops, 0);
}

TEST_F(NetworkDialogs, RemovingTheMediaObjectClosesItsDialogFirst) {
  auto track = Track();
  ShowCongestion(20, 1, track.get());
  // release() hands the object over so the unique_ptr does not destroy it again; the dialog must
  // be gone by the time RemoveChild returns.
  Listener().RemoveChild(track.release());
  EXPECT_EQ(Congestion(), nullptr) << "no tick may look at the object once it is gone";
  auto other = Track();
  ShowCongestion(20, 1, other.get());
  // A report with no media object leaves the open dialog bound to the other track.
  Listener().HandleError(nullptr, -53);
  EXPECT_EQ(Congestion()->GetMedia(), other.get());
  // Closes the dialog before the track is destroyed at the end of the scope.
  Press(IDC_KEEP_PLAYING);
}

TEST_F(NetworkDialogs, StatisticsWriteEachFieldOnlyWhenItChanges) {
  auto* frame = dynamic_cast<framework::CFrameWnd*>(m_app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<app::CTavoroMusicPlayerView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  view->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(ID_VIEW_STATISTICS, 0), 0);
  app::CConnectionStatsDlg* stats = view->GetStatistics();
  ASSERT_NE(stats, nullptr);
  // The title is compared exactly, trailing space included.
  EXPECT_EQ(stats->GetWindowText(), "Connection Statistics ");

  // Nothing playing: the first tick writes 0 into every field, later ticks write nothing.
  ASSERT_TRUE(PumpUntil([&] { return stats->TickCount() >= 1; }));
  // The first tick writes each of the kFieldCount fields once, all as "0".
  EXPECT_EQ(stats->WriteCount(), app::CConnectionStatsDlg::kFieldCount);
  for (platform::UINT id : app::CConnectionStatsDlg::kFieldIds) EXPECT_EQ(stats->GetDlgItemText(id), "0");
  const int ticks = stats->TickCount();
  ASSERT_TRUE(PumpUntil([&] { return stats->TickCount() >= ticks + 2; }));
  // Two more ticks add no writes, since no value changed.
  EXPECT_EQ(stats->WriteCount(), app::CConnectionStatsDlg::kFieldCount);

  // A second command keeps the one window; Close hands it back to the view.
  view->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(ID_VIEW_STATISTICS, 0), 0);
  EXPECT_EQ(view->GetStatistics(), stats);
  // Cancel is the window's Close; afterwards the view holds no statistics window.
  stats->SendMessage(platform::WM_COMMAND, framework::MAKEWPARAM(framework::IDCANCEL, framework::BN_CLICKED), 0);
  EXPECT_EQ(view->GetStatistics(), nullptr);
}

}  // namespace
