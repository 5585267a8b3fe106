// A FIFO in the user's folders, named like a track, a track's picture or a track-link document:
// the player's open, list building and the document reader refuse it at once instead of
// waiting in open(2) for a writer that never comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "engine/service_base.h"
#include "foundation/file_or_url.h"
#include "media/file_probes.h"
#include "media/launch_file.h"
#include "media/mp3_player.h"
#include "media/song_list.h"
#include "media/track_file_source.h"
#include "media/track_player.h"
#include "media/wav_media.h"
#include "support/registry_sandbox.h"

namespace {

// Runs what on another thread; when it is still waiting after a long bound, a writer opened on
// the FIFO lets it go on, and the test fails.
int RefusedWithoutWaiting(const std::string& fifo, const std::function<int()>& what) {
  auto result = std::async(std::launch::async, what);
  if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    result.wait();
    if (writer >= 0) close(writer);
    ADD_FAILURE() << fifo << ": the open waited for a writer";
  }
  return result.get();
}

class FifoTracks : public ::testing::Test {
 protected:
  std::string Fifo(const std::string& name) {
    const std::string path = m_folder.Path() + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
  }
  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
  engine::CServiceBase m_owner;
};

TEST_F(FifoTracks, ThePlayersOpenRefusesAFifoNamedLikeATrack) {
  struct Case {
    const char* name;
    std::function<int(engine::CServiceBase*, const std::string&)> open;
  } const cases[] = {
      {"song.wav", [](engine::CServiceBase* owner, const std::string& path) { return media::CWavMedia(owner).Open(path); }},
      {"song.mp3", [](engine::CServiceBase* owner, const std::string& path) { return media::CMp3Player(owner).Open(path); }},
      {"song.qv1", [](engine::CServiceBase* owner, const std::string& path) { return media::CTrackPlayer(owner).Open(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fifo = Fifo(c.name);
    // The player first asks whether the file is there: it is, and the open then refuses it.
    EXPECT_EQ(RefusedWithoutWaiting(fifo, [&] { return foundation::FileOrUrlExists(fifo); }), 1);
    EXPECT_NE(RefusedWithoutWaiting(fifo, [&] { return c.open(&m_owner, fifo); }), 0);
  }
}

TEST_F(FifoTracks, ListBuildingRefusesAFifoNamedLikeATrack) {
  for (const char* name : {"list.wav", "list.mp3", "list.qv1", "list.ac3"}) {
    SCOPED_TRACE(name);
    const std::string fifo = Fifo(name);
    media::CSongList list;
    EXPECT_EQ(RefusedWithoutWaiting(fifo, [&] { return list.InsertPath(0, fifo); }), 1);
    EXPECT_EQ(list.GetCount(), 0);
  }
}

// Before a list plays, each local entry is asked whether it is a download still to finish: an
// entry that is a FIFO is not one, and the question does not wait for a writer.
TEST_F(FifoTracks, AListEntryThatIsAFifoIsNotWaitedForWhenAskedWhetherItIsAPartialDownload) {
  for (const char* name : {"song.mp3", "song.vqt", "song.wav"}) {
    SCOPED_TRACE(name);
    const std::string fifo = Fifo(name);
    EXPECT_FALSE(RefusedWithoutWaiting(fifo, [&] { return media::IsPartialDownloadOf(fifo) ? 1 : 0; }));
    media::CSongList list;
    media::songlist_entry entry{};
    entry.kind = media::kEntryLocal;
    std::snprintf(entry.path, sizeof entry.path, "%s", fifo.c_str());
    list.InsertEntry(0, &entry);
    EXPECT_EQ(RefusedWithoutWaiting(fifo, [&] { return list.CountResumableEntries(); }), 0);
  }
}

// The picture beside a track and a track-link document are read from the user's folders too.
TEST_F(FifoTracks, APictureOrALinkDocumentThatIsAFifoIsNotWaitedFor) {
  const std::string track = m_folder.Path() + "Welcome.qv1";
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/../../resources/Welcome.qv1", track);
  const std::string picture = Fifo("Welcome.GIF");
  media::CTrackFileSource reader(nullptr);
  EXPECT_EQ(RefusedWithoutWaiting(picture, [&] { return reader.Open(track, 0); }), 0) << "the track itself opens";
  reader.Close();

  const std::string document = Fifo("link.qvvs");
  media::CLaunchFile link;
  EXPECT_EQ(RefusedWithoutWaiting(document, [&] { return link.Read(document) ? 1 : 0; }), 0);
}

}  // namespace
