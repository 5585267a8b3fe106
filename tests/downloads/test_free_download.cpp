// Free Download on a stream in the player's own process, against the test delivery server: its
// button lights up once the stream plays, the Download File dialog lists the stream's song files
// as the server describes them, and the chosen one downloads into a track file of the first
// layout that the player opens; quitting in the middle leaves no partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/downloads/download_file_dlg.h"
#include "app/downloads/download_manager.h"
#include "app/engine/player_face.h"
#include "engine/media_node.h"
#include "engine/ring_buffer.h"
#include "engine/source_element.h"
#include "framework/list_box.h"
#include "resources/download_ids.h"
#include "resources/player_string_ids.h"
#include "tests/app/player_fixture.h"
#include "tests/net/delivery_server_process.h"

namespace {

using apptest::InProcessPlayer;

using FreeDownloadTest = InProcessPlayer;

TEST_F(FreeDownloadTest, TheChosenSongFileOfAStreamDownloadsIntoATrackFileOfTheFirstLayout) {
  const std::string welcome = std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1";
  nettest::DeliveryServer server({"--track", welcome, "--codec-config"});
  ASSERT_NE(server.delivery, 0);
  const std::string locator = "qvv://127.0.0.1:" + server.Delivery() + "/1/Stream";
  m_app->GetSettings()->SetProtocol(0);  // over TCP
  Engine().OpenItem(locator);
  ASSERT_TRUE(PumpUntil([&] { return Engine().HasFreeDownload() != 0; }));
  // The server tells of the song files after the stream opened: Free Download lights up once it
  // plays.
  const app::PlayerFace& face = *Engine().GetFace();
  ASSERT_TRUE(PumpUntil([&] { return face.play->GetState() == app::kStatePressed; }));
  EXPECT_EQ(face.freeDownload->GetState(), app::kStateNormal);
  {
    app::CDownloadFileDlg dialog(Engine().GetMedia(), nullptr);
    ASSERT_TRUE(dialog.CreateFromTemplate(nullptr));
    framework::CListBox list(dialog.GetControl(IDC_DOWNLOAD_ENTRIES));
    ASSERT_GE(list.GetCount(), 1);
    // Welcome.qv1 holds one entire song of 22050 Hz mono AAC (trackinfo says so).
    EXPECT_EQ(list.GetText(0), "1. Near CD quality song -- mono (22 KB)");
    dialog.DestroyWindow();
  }
  const std::string target = File("free.VQT");
  WriteAnswers("dlg:357 1\nsave " + target + "\n");
  Engine().OnFreeDownload();
  ASSERT_NE(Engine().GetDownloadManager(), nullptr);
  EXPECT_TRUE(Engine().IsDownloading());
  ASSERT_TRUE(PumpUntil([&] { return !Engine().IsDownloading(); }));
  std::ifstream in(target, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic, 4), "Vorq");
  // The finished file is opened, and plays, as the next item.
  ASSERT_NE(Engine().GetMedia(), nullptr);
  EXPECT_GE(Engine().GetMedia()->GetSongFileCount(), 1);
}

// The server drops the connection while a song file downloads, after the whole stream had arrived:
// the user is told of the network error, as when the server stalls, and the download ends rather
// than wait for bytes that cannot come.
TEST_F(FreeDownloadTest, AConnectionDroppedDuringAFreeDownloadIsToldAndEndsIt) {
  const std::string welcome = std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1";
  nettest::DeliveryServer server({"--track", welcome, "--codec-config", "--drop-after-type", "0x1008"});
  ASSERT_NE(server.delivery, 0);
  m_app->GetSettings()->SetProtocol(0);  // over TCP
  Engine().OpenItem("qvv://127.0.0.1:" + server.Delivery() + "/1/Stream");
  ASSERT_TRUE(PumpUntil([&] { return Engine().HasFreeDownload() != 0; }));
  // The whole stream has arrived (a short track does so while it plays): its session is over
  // when the song file is asked for, on the same connection.
  ASSERT_TRUE(PumpUntil([&] {
    auto* node = Engine().GetMedia();
    return node && node->GetSource() && node->GetSource()->GetOutput() && node->GetSource()->GetOutput()->IsEndOfData();
  }));
  const std::string target = File("dropped.VQT");
  WriteAnswers("dlg:357 1\nsave " + target + "\nbox:" + std::to_string(IDS_ERR_SERVER_19) + " 1\n");
  Engine().OnFreeDownload();
  ASSERT_TRUE(Engine().IsDownloading());
  ASSERT_TRUE(PumpUntil([&] { return !Engine().IsDownloading(); })) << "the download waits for ever";
  EXPECT_FALSE(framework::TestAnswers::Take("box:" + std::to_string(IDS_ERR_SERVER_19)).has_value())
      << "the network error was not told";
}

// The player quits while a song file downloads (the server holds back the rest): the partial
// file, which nothing could finish, is not left behind.
TEST_F(FreeDownloadTest, QuittingDuringAFreeDownloadLeavesNoPartialFile) {
  const std::string welcome = std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1";
  nettest::DeliveryServer server({"--track", welcome, "--codec-config", "--stall-after-type", "0x1008", "--stall-until-signal"});
  ASSERT_NE(server.delivery, 0);
  m_app->GetSettings()->SetProtocol(0);  // over TCP
  Engine().OpenItem("qvv://127.0.0.1:" + server.Delivery() + "/1/Stream");
  ASSERT_TRUE(PumpUntil([&] { return Engine().HasFreeDownload() != 0; }));
  const std::string target = File("quit.VQT");
  WriteAnswers("dlg:357 1\nsave " + target + "\n");
  Engine().OnFreeDownload();
  ASSERT_TRUE(Engine().IsDownloading());
  ASSERT_TRUE(std::filesystem::exists(target));
  m_app.reset();
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
