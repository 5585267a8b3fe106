// The listener's download sessions and failed downloads in the player's own process: a media
// object that announces a download session starts the listener's manager, and a download that
// ends with a network error, a file the disk takes no more of, or a refusal is ended before its
// message is shown (a session kept for later, a song file's partial file deleted); a track-list
// download whose first entry cannot begin ends there, its list kept as saved; a downloaded
// track joins the pool through the organizer's own catalogue; the list of a finished track-list
// download is saved from the song-list folder, asked for again when its save fails; a pending
// partial file that can no longer be read is told when it is resumed.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/downloads/download_manager.h"
#include "app/downloads/download_progress_dlg.h"
#include "app/downloads/download_registration.h"
#include "app/main_frame.h"
#include "app/player_messages.h"
#include "engine/engine_errors.h"
#include "engine/media_node.h"
#include "foundation/app_profile.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "net/download_errors.h"
#include "net/resume_list.h"
#include "net/session_download.h"
#include "organizer/window/organizer_sheet.h"
#include "support/file_bytes.h"
#include "support/modal_answering.h"
#include "tests/app/player_fixture.h"
#include "tests/downloads/download_doubles.h"

namespace {

using apptest::InProcessPlayer;
using downloadtest::ScriptedDownload;

class DownloadListenerTest : public InProcessPlayer {
 protected:
  // Announces media as a started download session and lets the listener's manager start it
  // into target.
  void StartSession(ScriptedDownload& media, const std::string& target) {
    WriteAnswers("save " + target + "\n");
    media.content = 7;
    Listener().HandleStarted(&media);
    ASSERT_NE(Listener().GetDownloadManager(), nullptr);
    ASSERT_TRUE(Listener().IsDownloading());
    ASSERT_EQ(media.startedPath, target);
  }
  // Has the listener begin the download of list, filled with two download entries. The engine's
  // first tick, which offers a pending download, comes before there is one.
  void BeginTwoEntryListDownload(media::CSongList& list) {
    for (const char* locator : {"qvvs://127.0.0.1:1/1/Song", "qvvs://127.0.0.1:1/2/Song"}) {
      media::songlist_entry entry{};
      entry.kind = media::kEntryRemote;
      std::snprintf(entry.path, sizeof entry.path, "%s", locator);
      std::snprintf(entry.action, sizeof entry.action, "%s", "download");
      list.InsertEntry(list.GetCount(), &entry);
    }
    Engine().OnTimer();
    ASSERT_EQ(Listener().BeginListDownload(&list), 0);
  }
};

TEST_F(DownloadListenerTest, FailedDownloadsEndBeforeTheirMessageEachTheWayItsKindAllows) {
  const struct {
    int code;
    int content;  // what the download reports when the error comes
    bool kept;
    const char* box;
  } cases[] = {
      {-49, 7, true, "box:1339"},   // a session is kept for later
      {-49, 0, false, "box:1339"},  // a song file's partial file cannot be resumed
      {-44, 7, false, "box:1334"},  // a refused file is cancelled
      // A full disk: "There is not enough space ...", a session kept for when there is room.
      {net::kErrDownloadWrite, 7, true, "box:3034"},
      {net::kErrDownloadWrite, 0, false, "box:3034"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptedDownload media(&Listener());
    const std::string target = File("failed" + std::to_string(n++) + ".VQT");
    StartSession(media, target);
    media.content = c.content;
    WriteAnswers(std::string(c.box) + " 1\n");
    testing::internal::CaptureStderr();
    Listener().HandleError(&media, c.code);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Listener().IsDownloading());
    EXPECT_EQ(media.stops, 1);
    EXPECT_EQ(std::filesystem::exists(target), c.kept);
    EXPECT_NE(told.find(std::string("answer ") + c.box), std::string::npos) << told;
  }
}

TEST_F(DownloadListenerTest, AnErrorOfAnotherMediaObjectLeavesTheDownloadRunning) {
  ScriptedDownload media(&Listener());
  StartSession(media, File("running.VQT"));
  ScriptedDownload other(&Listener());
  WriteAnswers("box:1339 1\n");
  Listener().HandleError(&other, -49);
  EXPECT_TRUE(Listener().IsDownloading());
  EXPECT_EQ(media.stops, 0);
  // A second session announced meanwhile is refused with its message.
  ScriptedDownload second(&Listener());
  second.content = 7;
  WriteAnswers("box:3027 1\n");
  testing::internal::CaptureStderr();
  Listener().HandleStarted(&second);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("answer box:3027"), std::string::npos) << told;
  EXPECT_EQ(second.starts, 0);
  Listener().GetDownloadManager()->EndDownload(app::CDownloadManager::kCancel);
}

TEST_F(DownloadListenerTest, AStatusReportEndsADownloadAtAHundredPercentWithoutWaitingForTheDialogsTick) {
  const struct {
    int progress;
    bool ends;
  } cases[] = {{99, false}, {100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    ScriptedDownload media(&Listener());
    StartSession(media, File("reported" + std::to_string(c.progress) + ".VQT"));
    media.progress = c.progress;
    // The report reaches the user-interface thread as the posted status message; the dialog's
    // timer is stopped, so only the report can end the download.
    app::CDownloadProgressDlg* dialog = Listener().GetDownloadManager()->GetProgressDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->KillTimer(app::CDownloadProgressDlg::kTimerId);
    WriteAnswers("dlg:516 2\nbox:1382 1\n");
    testing::internal::CaptureStderr();
    const std::string report = "Report " + std::to_string(c.progress);
    Listener().OnStatusText(&media, report, engine::StatusKind::kBusy);
    // The report is handled once the engine shows its text; the manager heard of it in the same
    // handler.
    EXPECT_TRUE(PumpUntil([&] { return Engine().GetStatusText() == report || !Listener().IsDownloading(); }));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(!Listener().IsDownloading(), c.ends) << told;
    if (Listener().IsDownloading()) Listener().GetDownloadManager()->EndDownload(app::CDownloadManager::kCancel);
  }
}

// A track-list download whose first entry cannot be saved (its folder takes no file) is said and
// ends there, its saved list as it was: a single download afterwards is a download of its own,
// kept for later under its own name, and the list stays as it was saved.
TEST_F(DownloadListenerTest, AListWhoseFirstEntryCannotBeginEndsAndLeavesLaterDownloadsAlone) {
  media::CSongList pending;
  BeginTwoEntryListDownload(pending);
  Engine().SetListDownloadMode(true);
  std::string listFile;
  ASSERT_TRUE(Listener().GetResumeList()->GetListPath(listFile));
  const std::string savedList = testsupport::ReadFileText(listFile);

  ScriptedDownload first(&Listener());
  first.content = 7;
  first.startResult = engine::kErrFileOpenFailed;
  WriteAnswers("box:1363 7\nsave " + File("first") + "\nbox:1384 1\n");
  testing::internal::CaptureStderr();
  Listener().HandleStarted(&first);
  platform::PumpWaitingMessages();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("answer box:1384"), std::string::npos) << told;
  EXPECT_FALSE(Listener().IsDownloading());
  EXPECT_EQ(Listener().GetResumeList(), nullptr);
  EXPECT_FALSE(Engine().IsListDownload());

  ScriptedDownload single(&Listener());
  StartSession(single, File("single.VQT"));
  Listener().GetDownloadManager()->EndDownload(app::CDownloadManager::kResumeLater);
  const net::CResumeList registered(CAppProfile::Program());
  EXPECT_TRUE(registered.IsRegistered(File("single.VQT")));
  EXPECT_TRUE(registered.IsRegistered(listFile));
  EXPECT_EQ(testsupport::ReadFileText(listFile), savedList);
}

// The track of a list that is being downloaded is named in the list's saved file from the start
// of its download, as a single download's partial file is registered then: a player ended
// meanwhile (a logout, a kill, a close without its question) leaves the list naming the partial
// file, which the next start resumes, rather than fetching the track again into a second file
// beside an orphaned one.
TEST_F(DownloadListenerTest, AListNamesTheTrackBeingDownloadedInItsSavedFileFromItsStart) {
  media::CSongList pending;
  pending.SetName("Album");
  BeginTwoEntryListDownload(pending);
  std::string listFile;
  ASSERT_TRUE(Listener().GetResumeList()->GetListPath(listFile));
  // The partial file as a session's start leaves it, registered by the source as it starts.
  const std::string partial = File("Song.VQT");
  net::SessionDownloadPlan plan;
  plan.capacity = 2;
  plan.locator = "qvvs://127.0.0.1:1/1/Song";
  net::CSessionDownload session;
  net::SessionStartValues values;
  ASSERT_EQ(session.Start(partial, plan, false, &values), 0);
  session.Close();
  EXPECT_EQ(Listener().RegisterResumeFile(partial), 0);

  // What the next start finds: the list alone is registered, its first entry the partial file.
  const net::CResumeList registered(CAppProfile::Program());
  EXPECT_EQ(registered.GetRegisteredPath(1), listFile);
  EXPECT_EQ(registered.GetRegisteredPath(2), "");
  net::CResumeList next(listFile, CAppProfile::Program());
  char current[512] = {};
  ASSERT_GT(next.GetCurrentPath(current, sizeof current), 0);
  EXPECT_EQ(current, partial);
  EXPECT_EQ(next.GetFetchableCount(), 2);
}

// The list of a finished track-list download, saved with "Save Songlist As": the dialog opens in
// the song-list folder; a save that fails (here a folder holds the chosen name, refusing the
// file as a full disk would) says so with its path and asks again in the folder the user chose;
// the list is saved where the user then chooses. The dialogs are the real ones, read and answered
// while they are open.
TEST_F(DownloadListenerTest, ADownloadedListIsSavedFromTheSongListFolderAndAskedForAgainWhenItsSaveFails) {
  media::CSongList downloaded;
  BeginTwoEntryListDownload(downloaded);
  std::filesystem::create_directories(File("taken/Trip.qsl"));
  const std::vector<std::string> choices{File("taken/Trip.qsl"), File("Trip.qsl")};
  std::vector<std::string> folders, others;
  unsetenv("TAVORO_TEST_ANSWERS");
  framework::TestAnswers::Reset();
  testsupport::ModalAnswering answering([&](QWidget* open) {
    if (auto* dialog = qobject_cast<QFileDialog*>(open)) {
      folders.push_back(dialog->directory().absolutePath().toStdString());
      if (folders.size() > choices.size()) {
        dialog->reject();
        return;
      }
      const QString choice = QString::fromStdString(choices[folders.size() - 1]);
      dialog->selectFile(choice);
      // The dialog's folder model loads on a thread of its own; once it knows the name for a
      // folder it empties the name box, and the dialog would give its folder. The name is
      // typed again, as a user would, so that it is the name chosen whenever the model loaded.
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(QFileInfo(choice).fileName());
      // As Save does, without the dialog's own look at the name (a folder holds the first).
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    } else if (auto* other = qobject_cast<QDialog*>(open)) {
      // No other question belongs here: it is closed, so that the test ends and says so.
      others.push_back(other->windowTitle().toStdString());
      other->reject();
    }
  });
  char saved[260] = {};
  EXPECT_EQ(Listener().SaveResumeListAs(saved, sizeof saved), 1);
  answering.Stop();
  EXPECT_EQ(std::string(saved), choices[1]);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_TRUE(std::filesystem::equivalent(folders[0], s_programFolder->Path() + "SongList")) << folders[0];
  EXPECT_TRUE(std::filesystem::equivalent(folders[1], File("taken"))) << folders[1];
  EXPECT_EQ(answering.Boxes(), std::vector<std::string>{"Unable to save track list: " + choices[0]});
  EXPECT_TRUE(others.empty()) << testing::PrintToString(others);
  media::CSongList written;
  ASSERT_EQ(written.Load(choices[1]), 0);
  EXPECT_EQ(written.GetCount(), 2);
  EXPECT_EQ(written.GetName(), "Trip");
}

TEST_F(DownloadListenerTest, ADownloadedTrackJoinsThePoolOfTheOrganizersOwnCatalogue) {
  auto* frame = dynamic_cast<app::CMainFrame*>(framework::AfxGetMainWnd());
  ASSERT_NE(frame, nullptr);
  COrganizerSheet* organizer = frame->GetOrganizer();
  ASSERT_NE(organizer, nullptr);
  EXPECT_EQ(app::GetOpenCatalogue(), organizer);
  // Timer 10 starts the first-run thread, which loads the pool.
  ASSERT_TRUE(PumpUntil([&] { return organizer->IsScanThreadStarted() && !organizer->IsTrackScanPending(); }));

  const std::string path = File("Song 1.wav");
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav", path);
  ASSERT_TRUE(app::RegisterDownloadedTrack(path, frame->GetSafeHwnd()));
  // The organizer knows the track at once: the registration went through its catalogue, which
  // wrote the pool's file, and no other catalogue did.
  EXPECT_TRUE(organizer->FindPoolTrack(path));
  media::CSongList written;
  ASSERT_EQ(written.Load(organizer->GetPoolFilePath()), 0);
  int found = 0;
  for (int i = 0; i < written.GetCount(); ++i) {
    media::songlist_entry entry{};
    written.GetEntry(i, entry);
    found += std::string(media::FieldText(entry.path)) == path;
  }
  EXPECT_EQ(found, 1);
}

}  // namespace

namespace {

// A download in progress of locator, written by trackgen.
std::string WritePartialTrack(const std::string& path, const std::string& locator) {
  const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav";
  const std::string command = std::string(TRACKGEN_PATH) + " --text 5=Partial --song '" + wav + "' --partial '" + locator +
                              "' --cut 1000 '" + path + "'";
  return std::system(command.c_str()) == 0 ? path : std::string();
}

// A list of download entries: a locator stays one, any other path names a file (a finished
// track, or a partial one) as a list that was downloaded in part holds it.
std::unique_ptr<media::CSongList> DownloadList(const std::vector<std::string>& entries) {
  auto list = std::make_unique<media::CSongList>();
  for (const std::string& path : entries) {
    media::songlist_entry entry{};
    entry.kind = path.rfind("qvvs://", 0) == 0 ? media::kEntryRemote : media::kEntryLocal;
    std::snprintf(entry.path, sizeof entry.path, "%s", path.c_str());
    std::snprintf(entry.action, sizeof entry.action, "%s", "download");
    list->InsertEntry(list->GetCount(), &entry);
  }
  return list;
}

// A list download stopped in its second track, as the player leaves it on disk: the first track
// finished, the second a partial file of locator, the list saved (and registered) under name.
struct StoppedList {
  std::string finished, partial, file;
};
StoppedList SaveStoppedList(const std::string& folder, const std::string& name, const std::string& locator,
                            const std::vector<std::string>& later = {}) {
  StoppedList stopped{folder + "First Song.VQT", WritePartialTrack(folder + "Second Song.VQT", locator), folder + name};
  std::filesystem::copy_file(std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav", stopped.finished);
  std::vector<std::string> entries{stopped.finished, stopped.partial};
  entries.insert(entries.end(), later.begin(), later.end());
  const std::unique_ptr<media::CSongList> list = DownloadList(entries);
  list->SetName(name);
  if (stopped.partial.empty() || list->Save(&stopped.file) != 0) return {};
  net::CResumeList(CAppProfile::Program()).Register(stopped.file);
  return stopped;
}

// Plays list as the engine plays a track list, the partial file's question answered with going
// on; what was answered.
std::string PlayAnswering(app::CPlayerEngine& engine, std::unique_ptr<media::CSongList> list) {
  testing::internal::CaptureStderr();
  engine.PlayTrackList(std::move(list));
  platform::PumpWaitingMessages();
  return testing::internal::GetCapturedStderr();
}

// A list download stopped in its last track (the player ended during it) is registered with its
// finished tracks and the partial file in its last place. Only that list takes it up again (the
// list itself, or a list of the same tracks); a list of other tracks and the same length is a
// download of its own, and the stopped list's file stays as it was.
TEST_F(DownloadListenerTest, AListStoppedInItsLastTrackIsTakenUpOnlyByItsOwnTracks) {
  Engine().OnTimer();
  const StoppedList stopped = SaveStoppedList(File(""), "Three", "qvvs://127.0.0.1:1/32/Song");
  ASSERT_FALSE(stopped.file.empty());
  const std::string stoppedBytes = testsupport::ReadFileText(stopped.file);

  const auto other = DownloadList({"qvvs://127.0.0.1:1/41/Song", "qvvs://127.0.0.1:1/42/Song"});
  ASSERT_EQ(Listener().BeginListDownload(other.get()), 0);
  std::string taken;
  ASSERT_TRUE(Listener().GetResumeList()->GetListPath(taken));
  EXPECT_NE(taken, stopped.file) << "another list's tracks took up the stopped list";
  EXPECT_EQ(testsupport::ReadFileText(stopped.file), stoppedBytes);

  const auto same = DownloadList({"qvvs://127.0.0.1:1/31/Song", "qvvs://127.0.0.1:1/32/Song"});
  media::CSongList itself;
  ASSERT_EQ(itself.Load(stopped.file), 0);
  for (media::CSongList* list : {same.get(), &itself}) {
    ASSERT_EQ(Listener().BeginListDownload(list), 0);
    ASSERT_TRUE(Listener().GetResumeList()->GetListPath(taken));
    EXPECT_EQ(taken, stopped.file);
  }
}

// The stopped list opened again (Resume Now) goes on as a list download at its partial file: its
// one track left is continued, not the list's first track opened.
TEST_F(DownloadListenerTest, AListStoppedInItsLastTrackGoesOnAtItsPartialFile) {
  Engine().OnTimer();
  const StoppedList stopped = SaveStoppedList(File(""), "Two", "qvvs://127.0.0.1:1/32/Song");
  ASSERT_FALSE(stopped.file.empty());
  WriteAnswers("dlg:516 1076\nbox:1384 1\n");
  PlayAnswering(Engine(), DownloadList({stopped.finished, stopped.partial}));
  EXPECT_TRUE(Engine().IsListDownload());
  ASSERT_NE(Listener().GetResumeList(), nullptr);
  char current[512] = {};
  ASSERT_GT(Listener().GetResumeList()->GetCurrentPath(current, sizeof current), 0);
  EXPECT_EQ(current, stopped.partial);
}

// The link document of a list download that was stopped (the player ended during its second
// track) opened again: the download goes on from the list saved for it, at its partial file. The
// finished track is not fetched again, and the next download's file never takes the partial
// file's place in the saved list.
TEST_F(DownloadListenerTest, AStoppedListsDocumentOpenedAgainGoesOnAtItsPartialFile) {
  Engine().OnTimer();
  const StoppedList stopped = SaveStoppedList(File(""), "ListR", "qvvs://127.0.0.1:1/2/Bravo", {"qvvs://127.0.0.1:1/3/Charlie"});
  ASSERT_FALSE(stopped.file.empty());
  WriteAnswers("dlg:516 1076\nbox:1384 1\n");
  // The document's own list: every entry a locator.
  const std::string told = PlayAnswering(
      Engine(), DownloadList({"qvvs://127.0.0.1:1/1/Alpha", "qvvs://127.0.0.1:1/2/Bravo", "qvvs://127.0.0.1:1/3/Charlie"}));
  EXPECT_TRUE(Engine().IsListDownload());
  // The partial file is what the download began with: its question whether to go on with it.
  // (Nothing listens on port 1: the download itself then fails and the list goes on.)
  EXPECT_NE(told.find("answer dlg:516 1076"), std::string::npos) << "the partial file was not gone on with: " << told;
  ASSERT_NE(Listener().GetResumeList(), nullptr);
  std::string taken;
  ASSERT_TRUE(Listener().GetResumeList()->GetListPath(taken));
  EXPECT_EQ(taken, stopped.file);
  char current[512] = {};
  ASSERT_GT(Listener().GetResumeList()->GetCurrentPath(current, sizeof current), 0);
  EXPECT_EQ(current, stopped.partial);
}

// A list download whose partial file the user cancelled meanwhile ("Cancel Download" deletes it)
// has nothing left to download once its other entry is done with: the list download ends there,
// so that its end (the question to save the list, its registration dropped) comes, rather than
// playing on with an entry that is no download any more.
TEST_F(DownloadListenerTest, AListWhosePartialFileWasCancelledEndsWhenItsOtherEntriesAreDone) {
  Engine().OnTimer();
  const std::string partial = WritePartialTrack(File("Bravo Song.VQT"), "qvvs://127.0.0.1:1/2/Bravo");
  ASSERT_FALSE(partial.empty());
  WriteAnswers("box:1329 1\nbox:1384 1\n");
  PlayAnswering(Engine(), DownloadList({"qvvs://127.0.0.1:1/1/Alpha", partial}));
  ASSERT_TRUE(Engine().IsListDownload());
  std::filesystem::remove(partial);
  // The server refuses the first entry's voucher: the entry is given up and the list goes on.
  Engine().OnMediaError(Engine().GetMedia(), -39);
  platform::PumpWaitingMessages();
  EXPECT_FALSE(Engine().IsListDownload()) << "a list with nothing left to download plays on";
}

// A registered partial file that can no longer be read (cut to a few bytes): Resume Now at the
// first tick says that the file would not open. The file and its registration stay, so that the
// offer's Cancel Download can still remove it.
TEST_F(DownloadListenerTest, ResumingAPartialFileThatCannotBeReadSaysSo) {
  const std::string track = WritePartialTrack(File("unreadable.vqt"), "qvvs://127.0.0.1:1/1/Partial");
  ASSERT_FALSE(track.empty());
  std::filesystem::resize_file(track, 30);
  net::CResumeList(CAppProfile::Program()).Register(track);
  WriteAnswers("dlg:516 1\nbox:1384 1\n");
  testing::internal::CaptureStderr();
  Engine().OnTimer();
  platform::PumpWaitingMessages();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("answer dlg:516 1"), std::string::npos) << told;
  EXPECT_NE(told.find("answer box:1384 1"), std::string::npos) << told;
  EXPECT_TRUE(std::filesystem::exists(track));
  EXPECT_TRUE(net::CResumeList(CAppProfile::Program()).IsRegistered(track));
}

TEST_F(DownloadListenerTest, OpeningAnIncompleteDownloadAsksWhetherToResumeIt) {
  const struct {
    const char* answer;
    bool kept;
  } cases[] = {{"1076", true}, {"1165", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string track = WritePartialTrack(File(std::string("partial") + c.answer + ".vqt"), "qvvs://127.0.0.1:1/1/Partial");
    ASSERT_FALSE(track.empty());
    WriteAnswers(std::string("dlg:516 ") + c.answer + "\n");
    testing::internal::CaptureStderr();
    Engine().OpenItem(track);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(std::string("answer dlg:516 ") + c.answer), std::string::npos) << told;
    EXPECT_EQ(std::filesystem::exists(track), c.kept);
    EXPECT_EQ(Engine().GetMedia(), nullptr);
  }
}

}  // namespace
