// The engine's rollover to a track's HTTP locator, with the locator where a track list keeps it:
// a track-link document names the track and its front end, the list built from the document
// keeps the front end's locator in the entry, and the engine, finding the delivery server out
// of reach, reopens the entry through the front end of the test delivery server.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/error_texts.h"
#include "app/player_doc.h"
#include "foundation/player_settings.h"
#include "framework/doc_template.h"
#include "framework/test_answers.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "net/server_track_player.h"
#include "tests/app/player_fixture.h"
#include "tests/net/delivery_server_process.h"

namespace {

// The program's one Qt application object is registered by test_network_dialogs.cpp.

std::string WelcomeTrack() {
  return (nettest::fs::path(TAVORO_TEST_DATA) / ".." / ".." / "resources" / "Welcome.qv1").string();
}

// Nothing listens on port 1 of the loopback address.
constexpr const char* kUnreachable = "127.0.0.1:1/1/welcome";

class StreamRollover : public apptest::InProcessPlayer {
 protected:
  CPlayerSettings& Settings() { return *Listener().GetSettings(); }
  // A link document of one track: its locator, its front end's address and its action.
  std::string WriteLinkDocument(const std::string& url, const std::string& frontEnd, const std::string& action) {
    const std::string path = File("rollover.qvl");
    std::ofstream out(path);
    out << url << "\n<qvvl version=\"1.0\">\n<tracklist>\n<title>Rollover</title>\n<proxy>" << frontEnd
        << "</proxy>\n<track>\n<url>" << url << "</url>\n<title>Welcome</title>\n<action>" << action
        << "</action>\n</track>\n</tracklist>\n</qvvl>\n";
    return path;
  }
  app::CTavoroMusicPlayerDoc* Document() {
    return dynamic_cast<app::CTavoroMusicPlayerDoc*>(m_app->GetDocTemplate()->GetDocument());
  }
  // The front end's requests and the delivery requests the server logged.
  static int Count(const nettest::DeliveryServer& server, const std::string& what) {
    int n = 0;
    for (const std::string& line : server.Log()) n += line.find(what) != std::string::npos;
    return n;
  }
  int LocatorType() {
    auto* track = dynamic_cast<CServerTrackPlayer*>(Engine().GetMedia());
    return track ? track->GetLocatorType() : 0;
  }
};

TEST_F(StreamRollover, TheListEntryKeepsTheFrontEndsLocatorForEachKindOfTrack) {
  struct Case {
    std::string url, action, alternate;
  };
  const std::vector<Case> cases = {
      {std::string("qvv://") + kUnreachable, "stream", "http://front.example:8080/qvv</proxy>127.0.0.1:1|1|welcome"},
      {std::string("qvvs://") + kUnreachable, "download", "dhttp://front.example:8080/qvv</proxy>127.0.0.1:1|1|welcome"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    media::CLaunchFile link;
    ASSERT_TRUE(link.Read(WriteLinkDocument(c.url, "http://front.example:8080/qvv", c.action)));
    media::CSongList list;
    list.LoadFromLinkFile(link);
    media::songlist_entry entry{};
    ASSERT_TRUE(list.GetEntry(0, entry));
    EXPECT_EQ(app::CPlayerEngine::AlternateLocator(entry), c.alternate);
    EXPECT_EQ(app::CPlayerEngine::EntryLocator(entry, true), c.alternate);
    EXPECT_EQ(app::CPlayerEngine::EntryLocator(entry, false), c.url);
  }
  // An entry of a local file has no other locator.
  media::songlist_entry local{};
  local.kind = 1;
  std::snprintf(local.path, sizeof local.path, "%s", "/music/a.qv1");
  EXPECT_EQ(app::CPlayerEngine::AlternateLocator(local), "");
  EXPECT_EQ(app::CPlayerEngine::EntryLocator(local, true), "/music/a.qv1");
}

TEST_F(StreamRollover, AnUnreachableServerRollsOverToTheEntrysFrontEndOnce) {
  nettest::DeliveryServer server({"--track", WelcomeTrack(), "--codec-config"});
  ASSERT_NE(server.delivery, 0);
  Settings().SetProtocol(0);
  Settings().SetUseProxy(0);
  // An answer for the message of -38, which the rollover must leave untaken.
  const std::string serviceBox = "box:" + std::to_string(app::ErrorTextId(-38));
  WriteAnswers(serviceBox + " 1\n");
  const std::string document = WriteLinkDocument(std::string("qvv://") + kUnreachable,
                                                 "http://127.0.0.1:" + server.Http() + "/front/qvv", "stream");
  Document()->OnOpenDocument(document);
  // The delivery server refused: the entry opens again through the front end, which plays it.
  ASSERT_TRUE(PumpUntil([&] { return Count(server, "\"http\": \"GET /front/qvv HTTP/1.0") > 0; }, 20000));
  EXPECT_EQ(LocatorType(), kLocatorHttpStream);
  EXPECT_EQ(Settings().GetUseProxy(), 1) << "the HTTP path holds while the rolled-over entry plays";
  ASSERT_TRUE(PumpUntil([&] { return Count(server, "\"type\": 1,") > 0; }, 20000)) << "the session request follows";
  ASSERT_TRUE(PumpUntilStopped());
  EXPECT_EQ(Count(server, "\"http\""), 1) << "one rollover";
  EXPECT_TRUE(framework::TestAnswers::Take(serviceBox).has_value()) << "the refusal was not shown";
}

// A delivery service out of reach with no other way to the track: the refusal is told, the player
// stands stopped rather than "Playing" over nothing, and Play tries the service again.
TEST_F(StreamRollover, AnUnreachableServiceLeavesThePlayerStoppedAndPlayTriesAgain) {
  Settings().SetProtocol(0);
  Settings().SetUseProxy(0);
  const std::string serviceBox = "box:" + std::to_string(app::ErrorTextId(-38));
  WriteAnswers(serviceBox + " 1\n" + serviceBox + " 1\n");
  Document()->OnOpenDocument(std::string("qvv://") + kUnreachable);
  ASSERT_TRUE(PumpUntilStopped()) << Engine().GetStatusText();
  EXPECT_TRUE(framework::TestAnswers::Take(serviceBox).has_value()) << "the refusal was told more than once";
  WriteAnswers(serviceBox + " 1\n" + serviceBox + " 1\n");
  Engine().Play();
  ASSERT_TRUE(PumpUntil([this] { return EndHandled(); }, 20000)) << "after Play: " << Engine().GetStatusText();
  EXPECT_TRUE(framework::TestAnswers::Take(serviceBox).has_value()) << "Play tried the service more than once";
  EXPECT_FALSE(framework::TestAnswers::Take(serviceBox).has_value()) << "Play did not try the service again";
}

TEST_F(StreamRollover, OverTheHttpPathAListOpensTheFrontEndAtOnce) {
  nettest::DeliveryServer server({"--track", WelcomeTrack(), "--codec-config"});
  ASSERT_NE(server.delivery, 0);
  Settings().SetProtocol(0);
  Settings().SetUseProxy(1);
  const std::string document = WriteLinkDocument(std::string("qvv://") + kUnreachable,
                                                 "http://127.0.0.1:" + server.Http() + "/front/qvv", "stream");
  Document()->OnOpenDocument(document);
  EXPECT_EQ(LocatorType(), kLocatorHttpStream) << "the delivery server's own locator is never tried";
  ASSERT_TRUE(PumpUntil([&] { return Count(server, "\"http\": \"GET /front/qvv HTTP/1.0") > 0; }, 20000));
  ASSERT_TRUE(PumpUntilStopped());
}

}  // namespace
