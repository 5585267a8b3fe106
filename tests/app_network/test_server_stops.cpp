// How the face shows a server track that its server ended: a server's status stops the track
// where it is, and the face shows it stopped at its start, as a user's Stop leaves it; a stream
// that comes for a track stopped meanwhile does not show it playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/error_texts.h"
#include "app/engine/player_face.h"
#include "app/engine/player_sliders.h"
#include "foundation/player_settings.h"
#include "framework/test_answers.h"
#include "net/server_track_player.h"
#include "tests/app/player_fixture.h"
#include "tests/net/delivery_server_process.h"

namespace {

// The program's one Qt application object is registered by test_network_dialogs.cpp.

class ServerStops : public apptest::InProcessPlayer {
 protected:
  static std::string Welcome() {
    return (nettest::fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string();
  }
  const app::PlayerFace& Face() { return *Engine().GetFace(); }
  // Play normal, Stop pressed, the position slider at the start.
  bool LooksStoppedAtStart() {
    return Face().play->GetState() == app::kStateNormal && Face().stop->GetState() == app::kStatePressed &&
           Face().seek->GetValue() == 0;
  }
};

TEST_F(ServerStops, AServerStatusLeavesTheFaceStoppedAtTheStart) {
  const struct {
    const char* name;
    std::vector<std::string> script;
    std::string box;  // the message box the status brings
  } cases[] = {
      {"rate exceeded, answering the session request", {"--status", "14"}, "box:" + std::to_string(app::ErrorTextId(-33))},
      {"media not found, after the first media", {"--status", "4", "--status-after-type", "0x100A"},
       "box:" + std::to_string(app::ErrorTextId(-37))},
      {"a status of the server's own, after the first media", {"--status", "42", "--status-after-type", "0x100A"}, "box:0"},
  };
  ASSERT_NE(Engine().GetFace(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> script = {"--track", Welcome(), "--codec-config"};
    script.insert(script.end(), c.script.begin(), c.script.end());
    nettest::DeliveryServer server(script);
    ASSERT_NE(server.delivery, 0);
    m_app->GetSettings()->SetProtocol(0);  // over TCP
    WriteAnswers(c.box + " 1\n");
    ASSERT_EQ(Engine().OpenItem("qvv://127.0.0.1:" + server.Delivery() + "/1/song"), 0);
    ASSERT_EQ(Engine().Play(), 0);
    ASSERT_EQ(Face().play->GetState(), app::kStatePressed);
    ASSERT_TRUE(PumpUntil([&] { return LooksStoppedAtStart(); }, 20000))
        << "play " << Face().play->GetState() << " stop " << Face().stop->GetState() << " position "
        << Face().seek->GetValue() << " status " << Engine().GetStatusText();
    // The status was told before the track stopped, and its box was answered.
    EXPECT_FALSE(framework::TestAnswers::Take(c.box).has_value());
    EXPECT_FALSE(Engine().GetMedia()->IsPlaying());
    EXPECT_EQ(Engine().GetStatusText().rfind("Ready", 0), 0u) << Engine().GetStatusText();
    Engine().Stop();
  }
}

// A server track whose play state the test sets.
class TrackOfKnownState : public CServerTrackPlayer {
 public:
  TrackOfKnownState(engine::CServiceBase* owner, bool playing) : CServerTrackPlayer(owner) { SetPlaying(playing); }
};

TEST_F(ServerStops, TheFaceShowsPlayingOnlyForATrackThatPlays) {
  for (const bool playing : {false, true}) {
    SCOPED_TRACE(playing ? "playing" : "stopped");
    Engine().Stop();
    ASSERT_NE(Face().play->GetState(), app::kStatePressed);
    TrackOfKnownState track(&Listener(), playing);
    // The report of a stream that started (after a late server reply, for the stopped one).
    Listener().HandlePlaying(&track);
    EXPECT_EQ(Face().play->GetState() == app::kStatePressed, playing);
    EXPECT_EQ(Engine().GetStatusText() == "Playing", playing) << Engine().GetStatusText();
  }
}

}  // namespace
