// The Import Track List dialog over a catalogue, headless, its nested questions answered from a
// script: the Missing Track dialog's Search finds a file below the list's folder, "Apply to all
// items" with Remove passes over the further missing lines without asking again, Abort saves
// nothing, and the saved list joins the catalogue with its tracks in the pool; the list's path
// shows its file name.
#include <QLabel>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/window/import_track_list_dlg.h"
#include "resources/player_resources.h"
#include "resources/track_list_import_ids.h"
#include "support/app_resource_module_scope.h"
#include "support/label_lines.h"
#include "support/registry_sandbox.h"
#include "support/saved_track_list.h"
#include "support/test_data_dir.h"

namespace {

class ImportTrackListDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app.SetRegistryKey("Tavoro Audio");
    m_root = m_folder.Path();
    std::filesystem::create_directories(m_root + "SongList");
    std::filesystem::create_directories(m_root + "lists/deeper");
    const std::string wav = std::string(TAVORO_TEST_DATA) + "/wav/sine_u8_mono_8000.wav";
    std::filesystem::copy_file(wav, m_root + "lists/a.wav");
    std::filesystem::copy_file(wav, m_root + "lists/deeper/c.wav");
  }
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    framework::TestAnswers::Reset();
  }
  void Answer(const std::string& script) {
    const std::string path = m_root + "answers";
    std::ofstream(path) << script;
    setenv("TAVORO_TEST_ANSWERS", path.c_str(), 1);
    framework::TestAnswers::Reset();
  }
  // Runs the dialog over a list file of these bytes; its result path.
  std::string RunImport(const std::string& bytes, organizer::COrganizerCatalogue& catalogue) {
    const std::string list = m_root + "lists/mixed.m3u";
    std::ofstream(list, std::ios::binary) << bytes;
    organizer::CImportTrackListDlg dialog;
    dialog.SetCatalogue(&catalogue);
    dialog.SetSourcePath(list);
    dialog.DoModal();
    EXPECT_EQ(dialog.GetResult(), dialog.GetResultPath().empty() ? 0 : 1);
    return dialog.GetResultPath();
  }

  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  testsupport::RegistrySandbox m_sandbox;
  testsupport::TempFolder m_folder;
  framework::CWinApp m_app{"Tavoro MusicPlayer"};
  std::string m_root;
};

constexpr const char* kMixedList = "#EXTM3U\na.wav\nelsewhere\\c.wav\ngone1.wav\ngone2.wav\ngone3.wav\n";

TEST_F(ImportTrackListDlgTest, SearchFindsBelowTheListFolderAndApplyToAllRemovesTheRest) {
  organizer::COrganizerCatalogue catalogue(m_root + "SongList/");
  // Loaded, as after the first run: additions then join at once instead of queueing.
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  // The dialog's close button; Search for the first missing line; "Apply to all items" and Remove
  // for the next (a third question would find no answer and abort); Save in the name dialog.
  Answer("dlg:591 1265\ndlg:590 1259\ndlg:590 1258 1267\ndlg:463 1\n");
  const std::string saved = RunImport(kMixedList, catalogue);
  ASSERT_EQ(saved, m_root + "SongList/mixed.qsl");
  const testsupport::SavedTrackList list = testsupport::ReadSavedTrackList(saved);
  ASSERT_TRUE(list.readable);
  EXPECT_EQ(list.name, "mixed");
  EXPECT_EQ(list.paths, (std::vector<std::string>{m_root + "lists/a.wav", m_root + "lists/deeper/c.wav"}));
  EXPECT_TRUE(catalogue.FindTrackList(saved, nullptr));
  EXPECT_NE(catalogue.FindPoolTrack(m_root + "lists/a.wav"), nullptr);
  EXPECT_NE(catalogue.FindPoolTrack(m_root + "lists/deeper/c.wav"), nullptr);
}

TEST_F(ImportTrackListDlgTest, AbortAtAMissingLineSavesAndRegistersNothing) {
  organizer::COrganizerCatalogue catalogue(m_root + "SongList/");
  Answer("dlg:591 1265\ndlg:590 1257\ndlg:463 1\n");
  EXPECT_EQ(RunImport(kMixedList, catalogue), "");
  EXPECT_FALSE(std::filesystem::exists(m_root + "SongList/mixed.qsl"));
  EXPECT_FALSE(catalogue.FindTrackList(m_root + "SongList/mixed.qsl", nullptr));
}

TEST_F(ImportTrackListDlgTest, CancelInTheNameDialogSavesNothing) {
  organizer::COrganizerCatalogue catalogue(m_root + "SongList/");
  Answer("dlg:591 1265\ndlg:463 2\n");
  EXPECT_EQ(RunImport("a.wav\n", catalogue), "");
  EXPECT_FALSE(std::filesystem::exists(m_root + "SongList/mixed.qsl"));
}

TEST_F(ImportTrackListDlgTest, AnImportOverAnExistingListLeavesTheCatalogueHoldingWhatItWrote) {
  organizer::COrganizerCatalogue catalogue(m_root + "SongList/");
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  organizer::TrackListPtr before;
  ASSERT_EQ(catalogue.LoadTrackListFile("mixed", &before), 1);
  before->InsertPath(0, m_root + "lists/deeper/c.wav");
  ASSERT_TRUE(before->SaveFile());

  // Save in the name dialog proposing "mixed", then Yes to writing over the list of that name.
  Answer("dlg:591 1265\ndlg:463 1\nbox:3035 6\n");
  const std::string saved = RunImport("a.wav\n", catalogue);
  ASSERT_EQ(saved, m_root + "SongList/mixed.qsl");
  EXPECT_EQ(testsupport::ReadSavedTrackList(saved).paths, (std::vector<std::string>{m_root + "lists/a.wav"}));
  organizer::TrackListPtr after;
  ASSERT_TRUE(catalogue.FindTrackList(saved, &after));
  EXPECT_EQ(after, before) << "the list the pages show is the one that was there";
  ASSERT_EQ(after->GetCount(), 1);
  EXPECT_EQ(after->EntryPath(0), m_root + "lists/a.wav") << "the list in memory is what the import wrote";
  EXPECT_EQ(catalogue.SnapshotTrackLists().size(), 1u);
}

// The list's path, too long for the dialog's one line, shows its folders shortened and the list's
// file name whole; the whole path is the line's tip and the text the dialog reads back.
TEST_F(ImportTrackListDlgTest, TheListsPathShowsOnOneLineWithItsFileNameWhole) {
  std::string folders = m_root;
  for (int i = 0; i < 4; ++i) folders += "Κατάλογος_Κατάλογος_/";
  const std::string name = "Λίστα_Κατάλογος_Κατάλογος.m3u";
  organizer::CImportTrackListDlg dialog;
  dialog.SetSourcePath(folders + name);
  ASSERT_TRUE(dialog.CreateFromTemplate());
  EXPECT_EQ(dialog.GetDlgItemText(IDC_IMPORT_FILE), folders + name);
  auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_IMPORT_FILE)->Widget());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(testsupport::InkInsideRoom(*label));
  const std::vector<QString> lines = testsupport::LaidOutLines(*label);
  ASSERT_EQ(lines.size(), 1u);
  const std::string shown = lines.front().toStdString();
  EXPECT_EQ(shown.substr(shown.size() - name.size() - 4), ".../" + name);
  const size_t dots = shown.find("...");
  EXPECT_GT(dots, 0u) << "the start of the path shows: " << shown;
  EXPECT_EQ((folders + name).compare(0, dots, shown, 0, dots), 0) << shown;
  EXPECT_EQ(label->toolTip().toStdString(), folders + name);
  dialog.DestroyWindow();
}

}  // namespace
