// The download manager's flows over a scripted download: starting (a second start, the song
// file's choice, names, the list prompt, a full volume), stopping (Cancel, Resume Later,
// Continue, 100 % while the question is open, the player quitting) and finishing (registration in MASTER.QSI, the
// pending download offered, what is opened).
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/downloads/download_file_dlg.h"
#include "app/downloads/download_manager.h"
#include "app/downloads/download_progress_dlg.h"
#include "app/downloads/stop_download_dlg.h"
#include "framework/list_box.h"
#include "media/song_list.h"
#include "resources/download_ids.h"
#include "support/test_data_dir.h"
#include "tests/downloads/download_doubles.h"
#include "tests/downloads/download_test_environment.h"

namespace {

using downloadtest::AddTrackWindow;
using downloadtest::DownloadTest;
using downloadtest::RecordingHost;
using downloadtest::ScriptedDownload;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class DownloadManagerTest : public DownloadTest {
 protected:
  // The base fixture's SetUp runs first, before the host's folder is set from Folder() and its
  // window is pointed at the window created here. The manager was already built with a pointer to
  // this host when the fixture was constructed, so it has to read these fields later, not at
  // construction.
  void SetUp() override {
    DownloadTest::SetUp();
    m_host.folder = Folder() + "Tracks/";
    m_window.Create("main", 0, framework::CRect{0, 0, 10, 10}, nullptr, 0);
    m_host.window = &m_window;
  }
  // The manager is destroyed while the main window still exists. The quit test checks that the
  // window is enabled again after the manager's reset, so the manager's teardown can still reach
  // the window.
  void TearDown() override {
    m_manager.reset();
    m_window.DestroyWindow();
    DownloadTest::TearDown();
  }
  // Starts a download of media with the answers given; the manager's result.
  int Start(ScriptedDownload& media, const std::string& answers, int ask = 0) {
    Answer(answers);
    return m_manager->StartDownload(&media, ask);
  }

  RecordingHost m_host;
  AddTrackWindow m_window;
  // Built when the fixture is constructed, before SetUp runs. Tests replace it with a new manager
  // after resetting it, so that TearDown always has one to reset.
  std::unique_ptr<app::CDownloadManager> m_manager = std::make_unique<app::CDownloadManager>(&m_host);
  // Shares the host's hooks, so every hook call made for this download lands in m_host.hooks.calls
  // beside the host's own calls.
  ScriptedDownload m_media{&m_host.hooks};
};

TEST_F(DownloadManagerTest, ASecondStartWhileOneRunsIsRefusedAndChangesNothing) {
  // The typed name "First" has no extension, so the target becomes First.VQT. While the download
  // runs, the main window is disabled.
  ASSERT_EQ(Start(m_media, "save " + Folder() + "First\n"), 1);
  EXPECT_EQ(m_manager->GetTargetPath(), Folder() + "First.VQT");
  EXPECT_FALSE(m_window.IsWindowEnabled());
  app::CDownloadProgressDlg* dialog = m_manager->GetProgressDialog();

  ScriptedDownload second(&m_host.hooks);
  // Each consumed scripted answer is logged to stderr as "answer <key>". Counting these shows
  // which questions the refused start asked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Start(second, "box:3027 1\nsave " + Folder() + "Second\n"), 0);
  const std::string told = testing::internal::GetCapturedStderr();
  // The box answer is taken, but the save answer is not, so the refusal comes before any Save As
  // question. The running download's target and dialog stay the same.
  EXPECT_EQ(Count(told, "answer box:3027"), 1) << told;
  EXPECT_EQ(Count(told, "answer save"), 0) << told;
  EXPECT_EQ(second.starts, 0);
  EXPECT_EQ(second.stops, 0);
  EXPECT_EQ(m_manager->GetTargetPath(), Folder() + "First.VQT");
  EXPECT_EQ(m_manager->GetProgressDialog(), dialog);
  EXPECT_TRUE(m_manager->IsDownloading());
}

TEST_F(DownloadManagerTest, TheDownloadFileDialogListsTheEntriesAndPreselectsTheLastAtCdRate) {
  // Sizes show up as whole KB in the lines. For example, 1 << 20 bytes is 1024 KB and 4096 bytes
  // is 4 KB. The 44100 entry is preselected, being the last one at CD rate or below, while the
  // 48000 one comes after it.
  m_media.entries = {{false, 2, 22050, 1 << 20, 0x10, 4}, {false, 2, 44100, 2 << 20, 0x10, 4}, {true, 1, 48000, 4096, 0x10, 1}};
  {
    // The dialog is scoped so its window is destroyed before the manager opens its own Download
    // File dialog.
    app::CDownloadFileDlg dialog(&m_media, nullptr);
    ASSERT_TRUE(dialog.CreateFromTemplate(nullptr));
    framework::CListBox list(dialog.GetControl(IDC_DOWNLOAD_ENTRIES));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(0), "1. Near CD quality song -- stereo (1024 KB)");
    EXPECT_EQ(list.GetText(1), "2. CD quality song -- stereo (2048 KB)");
    EXPECT_EQ(list.GetText(2), "3. Linear PCM 48.0 kHz clip -- mono (4 KB)");
    EXPECT_EQ(list.GetCurSel(), 1);
    dialog.DestroyWindow();
  }
  // OK takes the preselected line; Cancel starts nothing.
  EXPECT_EQ(Start(m_media, "dlg:357 2\n", 1), 0);
  // Answering 2 to the Download File dialog returns 0 and never starts the media.
  EXPECT_EQ(m_media.starts, 0);
  EXPECT_FALSE(m_manager->IsDownloading());
  // The typed name already ends in ".vqt", so no extension is added. The started index is the
  // preselected line.
  ASSERT_EQ(Start(m_media, "dlg:357 1\nsave " + Folder() + "Chosen.vqt\n", 1), 1);
  EXPECT_EQ(m_media.startedIndex, 1);
  EXPECT_EQ(m_media.startedPath, Folder() + "Chosen.vqt");
}

TEST_F(DownloadManagerTest, CancelOnASongFileDownloadEndsAtOnceAndDeletesThePartialFile) {
  // m_media keeps its default content here, unlike the sessions, which set content to 7 and are
  // asked about stopping.
  ASSERT_EQ(Start(m_media, "save " + Folder() + "Song\n"), 1);
  const std::string target = Folder() + "Song.VQT";
  ASSERT_TRUE(Exists(target));
  testing::internal::CaptureStderr();
  m_manager->GetProgressDialog()->OnCancel();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(told, "dlg:515"), 0) << "a song-file download is not asked about";
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(m_manager->IsDownloading());
  EXPECT_EQ(m_media.stops, 1);
  // The hook's "update" call for a cancelled download ends in 1. A finished download's ends in 0.
  EXPECT_TRUE(Has(m_host.hooks.calls, "update " + target + " 1"));
  EXPECT_FALSE(Has(m_host.calls, "close"));
  EXPECT_TRUE(m_window.IsWindowEnabled());
}

// The player quits while a download runs: a song file's partial file could never be finished
// and goes; a session's stays for the next start.
TEST_F(DownloadManagerTest, QuittingDuringADownloadKeepsOnlyAPartialFileThatCanBeResumed) {
  // A content of 0 is a song file and 7 is a session. Each case gets its own target name, so the
  // files do not collide.
  const struct {
    int content;
    bool kept;
  } cases[] = {{0, false}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ScriptedDownload media(&m_host.hooks);
    media.content = c.content;
    const std::string target = Folder() + "Quit" + std::to_string(c.content) + ".VQT";
    ASSERT_EQ(Start(media, "save " + target + "\n"), 1);
    ASSERT_TRUE(Exists(target));
    // Destroying the manager stands in for the player quitting mid-download. The media object is
    // still alive at that point, because it is declared inside the loop.
    m_manager.reset();
    EXPECT_EQ(Exists(target), c.kept);
    EXPECT_EQ(media.stops, c.kept ? 0 : 1);
    EXPECT_TRUE(m_window.IsWindowEnabled());
    // A fresh manager lets the next case start, and lets TearDown reset one.
    m_manager = std::make_unique<app::CDownloadManager>(&m_host);
  }
}

TEST_F(DownloadManagerTest, StoppingASessionAsksAndEachAnswerEndsItItsWay) {
  // Each answer goes to the stop question "dlg:515". The answer is also put in the target's name,
  // so each case has its own file.
  const struct {
    const char* answer;
    bool downloading, kept, closed;
    const char* hook;
  } cases[] = {
      {"2", true, true, false, nullptr},    // Continue
      {"1", false, true, true, "save "},    // Resume Later
      {"1165", false, false, true, "update "},  // Cancel Download
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    m_manager = std::make_unique<app::CDownloadManager>(&m_host);
    // Both call lists are cleared, so the Has checks below see only this case's calls.
    m_host.calls.clear();
    m_host.hooks.calls.clear();
    ScriptedDownload session(&m_host.hooks);
    session.content = 7;
    const std::string target = Folder() + "Session" + c.answer + ".VQT";
    ASSERT_EQ(Start(session, "save " + target + "\ndlg:515 " + c.answer + "\n"), 1);
    m_manager->GetProgressDialog()->OnCancel();
    EXPECT_EQ(m_manager->IsDownloading() != 0, c.downloading);
    EXPECT_EQ(Exists(target), c.kept);
    EXPECT_EQ(Has(m_host.calls, "close"), c.closed);
    if (c.hook) {
      // Cancel's hook is "update <target> 1". Resume Later's is "save <target>" with nothing after
      // it.
      EXPECT_TRUE(Has(m_host.hooks.calls, std::string(c.hook) + target + (c.hook[0] == 'u' ? " 1" : "")));
    }
    if (!c.downloading) {
      EXPECT_TRUE(m_window.IsWindowEnabled());
    }
    if (c.hook && c.hook[0] == 's') {
      EXPECT_TRUE(Has(m_host.calls, "clear-list"));
    }
  }
}

TEST_F(DownloadManagerTest, AFinishedDownloadJoinsTheTrackPoolAndOpens) {
  // The track's bytes come from Welcome.qv1 in the resources folder. ReadFile gives an empty
  // string if the file cannot be read, which the next assertion catches.
  m_media.contents = ReadFile(std::string(tavoro_test_data_dir()) + "/../../resources/Welcome.qv1");
  ASSERT_FALSE(m_media.contents.empty());
  ASSERT_EQ(Start(m_media, "save " + Folder() + "Welcome\n"), 1);
  const std::string target = Folder() + "Welcome.VQT";
  // A tick that sees 100 % finishes the download inside Tick, with no stop question.
  m_media.progress = 100;
  m_manager->GetProgressDialog()->Tick();
  EXPECT_FALSE(m_manager->IsDownloading());
  EXPECT_EQ(m_window.added, std::vector<std::string>{target});
  media::CSongList pool;
  ASSERT_EQ(pool.Load(ProgramFolder() + "SongList/MASTER.QSI"), 0);
  ASSERT_EQ(pool.GetCount(), 1);
  media::songlist_entry entry{};
  ASSERT_TRUE(pool.GetEntry(0, entry));
  EXPECT_STREQ(entry.path, target.c_str());
  EXPECT_TRUE(Has(m_host.hooks.calls, "update " + target + " 0"));
  // The order matters: next, clear-list, recent and open, each for the finished target.
  EXPECT_EQ(m_host.calls, (std::vector<std::string>{"next", "clear-list", "recent " + target, "open " + target}));
  // Registering again adds nothing.
  ScriptedDownload again(&m_host.hooks);
  again.contents = m_media.contents;
  // Removing the first file lets the typed name "Welcome" map to Welcome.VQT again, rather than to
  // the first free numbered name, Welcome1.VQT. The second finish then registers the same path as
  // before.
  std::filesystem::remove(target);
  ASSERT_EQ(Start(again, "save " + Folder() + "Welcome\n"), 1);
  again.progress = 100;
  m_manager->GetProgressDialog()->Tick();
  EXPECT_EQ(m_window.added.size(), 1u);
}

TEST_F(DownloadManagerTest, APendingDownloadIsOfferedWhenOneFinishes) {
  // A saved list of pending downloads.
  const std::string pending = Folder() + "resumeDownloadList1.qsl";
  {
    // Two remote entries with the locators ".../1/track" and ".../2/track". Because each entry is
    // value-initialised, copying with size - 1 leaves every string terminated.
    media::CSongList list;
    for (int i = 0; i < 2; ++i) {
      media::songlist_entry entry{};
      entry.kind = media::kEntryRemote;
      const std::string locator = "qvvs://host:1/" + std::to_string(i + 1) + "/track";
      std::strncpy(entry.path, locator.c_str(), sizeof entry.path - 1);
      std::strncpy(entry.action, "download", sizeof entry.action - 1);
      list.InsertEntry(i, &entry);
    }
    std::string name = "resumeDownloadList1";
    // Save returns 0 on success, as the assertion requires.
    ASSERT_EQ(list.Save(&pending, &name), 0);
  }
  const struct {
    const char* answer;
    const char* last;
    bool kept;
  } cases[] = {{"1", "play-list 2", true}, {"1076", "open", true}, {"1165", "open", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string copy = Folder() + "pending" + c.answer + ".qsl";
    // Every case works on its own copy, named by its answer, because one answer deletes the list.
    // copy_file would also fail if the destination already existed.
    std::filesystem::copy_file(pending, copy);
    m_host.hooks.pending = copy;
    m_host.calls.clear();
    ScriptedDownload media(&m_host.hooks);
    const std::string target = Folder() + "T" + c.answer + ".VQT";
    ASSERT_EQ(Start(media, "save " + target + "\ndlg:516 " + c.answer + "\n"), 1);
    media.progress = 100;
    m_manager->GetProgressDialog()->Tick();
    ASSERT_FALSE(m_host.calls.empty());
    const std::string last = m_host.calls.back();
    // Only a prefix is compared, so "play-list 2" matches whatever the call carries after it.
    EXPECT_EQ(last.substr(0, std::string(c.last).size()), c.last) << last;
    EXPECT_EQ(Exists(copy), c.kept);
  }
}

TEST_F(DownloadManagerTest, AListAsksForItsFolderOnceAndNamesTheNextEntriesFromTheirSongs) {
  // The host reports a list download of two entries with one more to come.
  m_host.listDownload = true;
  m_host.listCount = 2;
  m_host.moreEntries = 1;
  std::filesystem::create_directories(Folder() + "list");
  testing::internal::CaptureStderr();
  // The first start of the list answers the list box with 7 and then chooses the folder "list"
  // through Save As.
  ASSERT_EQ(Start(m_media, "box:1363 7\nsave " + Folder() + "list/Song\n"), 1);
  EXPECT_EQ(m_manager->GetTargetPath(), Folder() + "list/Song.VQT");
  m_media.progress = 100;
  m_manager->GetProgressDialog()->Tick();
  ASSERT_TRUE(Has(m_host.calls, "next"));

  ScriptedDownload second(&m_host.hooks);
  // The second start answers only the list box, yet the log across both starts still shows just
  // one save answer. Its name comes from the song, and since Song.VQT exists, the first free
  // number gives Song1.VQT.
  ASSERT_EQ(Start(second, "box:1363 6\n"), 1);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(told, "answer box:1363"), 1) << told;
  EXPECT_EQ(Count(told, "answer save"), 1) << told;
  EXPECT_EQ(second.startedPath, Folder() + "list/Song1.VQT");
  // The player goes before the media object it downloads from, as the engine's does.
  m_manager.reset();
}

TEST_F(DownloadManagerTest, AListAnsweredYesIsNamedInTheDownloadFolder) {
  // Answering 6 skips Save As and names the file in the host's download folder. The "/" in the
  // title "A/B" becomes "_", giving A_B.VQT.
  m_host.listDownload = true;
  m_host.listCount = 3;
  m_media.title = "A/B";
  ASSERT_EQ(Start(m_media, "box:1363 6\n"), 1);
  EXPECT_EQ(m_media.startedPath, m_host.folder + "A_B.VQT");
}

TEST_F(DownloadManagerTest, AFullVolumeAsksForAnotherTarget) {
  const std::string full = Folder() + "full";
  std::filesystem::create_directories(full);
  // A 64 KB tmpfs cannot hold the 1 MB needed. Mounting needs privileges, so the test is skipped
  // where the mount fails.
  if (mount("none", full.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
  m_media.spaceNeeded = 1 << 20;
  testing::internal::CaptureStderr();
  const int started = Start(m_media, "save " + full + "/A\nbox:3034 1\nsave " + Folder() + "B\n");
  const std::string told = testing::internal::GetCapturedStderr();
  // Unmounting comes before any ASSERT, so a failed assertion cannot leave the tmpfs mounted.
  umount(full.c_str());
  ASSERT_EQ(started, 1);
  EXPECT_EQ(Count(told, "answer box:3034"), 1) << told;
  EXPECT_EQ(m_media.startedPath, Folder() + "B.VQT");
}

// The track is closed while the "not enough space" box is open: no other target is asked for.
TEST_F(DownloadManagerTest, ATrackClosedUnderTheSpaceQuestionIsAskedNoFurther) {
  const std::string full = Folder() + "full";
  std::filesystem::create_directories(full);
  if (mount("none", full.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
  m_media.spaceNeeded = 1 << 20;
  QTimer closer;
  closer.setInterval(20);
  bool closed = false;
  // Every 20 ms the timer looks for a modal widget. The first time it finds one, it abandons the
  // download. It then sends Return to the focused widget, or to the box itself, to close it.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    if (!closed) {
      closed = true;
      m_manager->AbandonDownload();
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : box, &enter);
  });
  closer.start();
  testing::internal::CaptureStderr();
  // Answering "box:3034" with "show" makes the box actually appear, so the timer has something to
  // find. Only the first save answer should be used.
  const int started = Start(m_media, "save " + full + "/A\nbox:3034 show\nsave " + Folder() + "B\n");
  const std::string told = testing::internal::GetCapturedStderr();
  closer.stop();
  umount(full.c_str());
  EXPECT_TRUE(closed) << told;
  EXPECT_EQ(started, 0);
  EXPECT_EQ(Count(told, "answer save"), 1) << told;
  EXPECT_EQ(m_media.starts, 0);
}

TEST_F(DownloadManagerTest, APartialFileIsTheTargetWithoutANameOrAQuestion) {
  m_media.partial = Folder() + "Song.VQT";
  // A 5000-byte partial file is already in place where the media says its partial download is.
  std::ofstream(m_media.partial) << std::string(5000, 'p');
  m_host.listDownload = true;
  testing::internal::CaptureStderr();
  ASSERT_EQ(Start(m_media, "box:1363 6\n"), 1);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_media.startedPath, m_media.partial) << "no Song1.VQT beside the partial file";
  EXPECT_EQ(Count(told, "answer save"), 0) << told;
}

TEST_F(DownloadManagerTest, ADownloadThatCannotBeginIsReportedAndLeavesTheManagerIdle) {
  // When the media refuses to begin, the error code reaches the hooks as "error -19". The manager
  // creates no progress dialog and re-enables the window.
  m_media.startResult = -19;
  EXPECT_EQ(Start(m_media, "save " + Folder() + "X\n"), 0);
  EXPECT_FALSE(m_manager->IsDownloading());
  EXPECT_EQ(m_manager->GetProgressDialog(), nullptr);
  EXPECT_TRUE(Has(m_host.hooks.calls, "error -19"));
  EXPECT_TRUE(m_window.IsWindowEnabled());
}

// The player's track moves on while the user answers a start's questions (a track list's track
// ends behind the Download File dialog or the Save As dialog), and the media object is closed
// under them, as the player closes it: the start ends there quietly, never touching the object
// again, and an earlier download's finished file stays.
TEST_F(DownloadManagerTest, AMediaObjectClosedUnderTheStartsQuestionsEndsTheStartQuietly) {
  m_media.contents = ReadFile(std::string(tavoro_test_data_dir()) + "/../../resources/Welcome.qv1");
  ASSERT_EQ(Start(m_media, "save " + Folder() + "Earlier\n"), 1);
  m_media.progress = 100;
  m_manager->GetProgressDialog()->Tick();
  ASSERT_FALSE(m_manager->IsDownloading());
  const std::string earlier = Folder() + "Earlier.VQT";
  ASSERT_TRUE(Exists(earlier));

  // From here the questions show (offscreen) and wait for the user, who answers once the object
  // is gone: OK (Enter) in the Download File dialog, Cancel (Escape) in the Save As dialog.
  unsetenv("TAVORO_TEST_ANSWERS");
  // With the answers cleared, both questions really show and wait. The timer then plays the user.
  framework::TestAnswers::Reset();
  for (int ask : {1, 0}) {
    SCOPED_TRACE(ask ? "Download File" : "Save As");
    ScriptedDownload next(&m_host.hooks);
    next.entries = {{false, 2, 22050, 1 << 20, 0x10, 4}, {false, 2, 44100, 2 << 20, 0x10, 4}};
    int closed = 0;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* question = QApplication::activeModalWidget();
      if (!question) return;
      // The download is abandoned only on the first sighting of a question. The key goes out on
      // every tick until the question closes: Return confirms the Download File dialog and Escape
      // cancels Save As.
      if (closed++ == 0) m_manager->AbandonDownload();
      QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : question;
      QKeyEvent key(QEvent::KeyPress, ask ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(focus, &key);
    });
    closer.start();
    // StartDownload is called directly rather than through Start, because no scripted answers
    // remain.
    EXPECT_EQ(m_manager->StartDownload(&next, ask), 0);
    closer.stop();
    EXPECT_GE(closed, 1) << "no question came";
    EXPECT_EQ(next.starts, 0);
    EXPECT_EQ(next.stops, 0);
    EXPECT_FALSE(m_manager->IsDownloading());
    EXPECT_TRUE(Exists(earlier)) << "an earlier download's file was deleted";
  }
}

TEST_F(DownloadManagerTest, ReachingAHundredPercentWhileTheStopQuestionIsOpenContinuesAndFinishesOnTheNextTick) {
  // Setting content to 7 makes this a session, so cancelling it asks the stop question.
  m_media.content = 7;
  ASSERT_EQ(Start(m_media, "save " + Folder() + "Open\n"), 1);
  // From here the questions show (offscreen) and wait for the user.
  unsetenv("TAVORO_TEST_ANSWERS");
  framework::TestAnswers::Reset();
  app::CDownloadProgressDlg* dialog = m_manager->GetProgressDialog();
  bool questionSeen = false, failsafe = false;
  QTimer watch;
  watch.setInterval(50);
  // Polling every 50 ms records whether the stop question was ever open.
  QObject::connect(&watch, &QTimer::timeout, [&] { questionSeen = questionSeen || dialog->GetOpenQuestion(); });
  watch.start();
  // After 15 s, any question still open is closed with IDOK, so a hang shows up as failsafe being
  // true instead of blocking the test run.
  QTimer::singleShot(15000, [&] {
    if (app::CStopDownloadDlg* question = dialog->GetOpenQuestion()) {
      failsafe = true;
      question->EndDialog(framework::IDOK);
    }
  });
  // Progress is already at 100 % when OnCancel opens the question, so a tick comes while the
  // question is open.
  m_media.progress = 100;
  dialog->OnCancel();  // returns once the tick at 100 % answered Continue
  EXPECT_FALSE(failsafe);
  EXPECT_TRUE(questionSeen);
  EXPECT_TRUE(m_manager->IsDownloading()) << "Continue leaves the download running";
  // The download that was continued finishes on a later tick, which then opens the target.
  ASSERT_TRUE(PumpUntil([&] { return !m_manager->IsDownloading(); }));
  EXPECT_TRUE(Has(m_host.calls, "open " + Folder() + "Open.VQT"));
  EXPECT_TRUE(Exists(Folder() + "Open.VQT"));
}

}  // namespace
