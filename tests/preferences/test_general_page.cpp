// The General page: shortened folders that keep their full paths, the download folder's check,
// and moving the faceplate folder with the copying of its files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/program_folders.h"
#include "resources/preferences_ids.h"
#include "support/registry_sandbox.h"
#include "tests/preferences/preferences_fixture.h"

namespace {

using preferencestest::Keys;
using preferencestest::PreferencesTest;
namespace fs = std::filesystem;

// Reads the file as raw bytes; a path that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parent folders are made first, and the unnamed stream closes at the end of the statement, so the
// bytes are on disk before any later read.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compared before and after a step to show the page left the process's current folder where it
// was.
std::string CurrentFolder() { return fs::current_path().string(); }

// A folder path of about length characters below root, in parts a file system takes.
std::string LongFolder(const std::string& root, size_t length) {
  // Each pass adds up to 60 'f's and a slash, and the last part overshoots by two: a 40-character
  // root with length 200 grows to 101, then 162, then 202.
  std::string path = root;
  while (path.size() < length) path += std::string(std::min<size_t>(60, length - path.size() + 1), 'f') + "/";
  fs::create_directories(path);
  return path;
}

class GeneralPageTest : public PreferencesTest {
 protected:
  // Plain concatenation onto the temporary folder's path, so a trailing slash in name stays in the
  // result.
  std::string Folder(const std::string& name) { return m_files.Path() + name; }
  // Writes the faceplate folder straight into the profile with a flush, before Open, so the page
  // starts from it.
  void UseFaceplateFolder(const std::string& folder) {
    Profile().WriteProfileStringFlush(kSettingsSection, foundation::kFaceplatesPathValue, folder.c_str(), true);
  }
  testsupport::TempFolder m_files;
};

// The field shows a shortened text with an ellipsis, so OK must store the full path kept behind
// it, not the text shown.
TEST_F(GeneralPageTest, AnUntouchedShortenedDownloadPathKeepsTheFullOne) {
  const std::string full = LongFolder(Folder("downloads/"), 200);
  Store({}, {{"Download Path", full}});
  Open(0);
  const std::string shown = Field(IDC_DOWNLOAD_PATH)->GetText();
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_LT(shown.size(), full.size());
  Field(IDC_EXPANDED_VIEW)->Click();  // a change, so that OK saves
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(StoredText("Download Path"), full);
}

// Leaving page 0 for page 4 after typing does not stop the typed text; the check comes at OK, and
// a refusal must bring page 0 back with the field focused and store nothing.
TEST_F(GeneralPageTest, ATypedDownloadFolderMustExistAsAFolder) {
  fs::create_directories(Folder("kept"));
  Write(Folder("a file"), "x");
  fs::create_directories(Folder("chosen"));
  const struct {
    std::string typed;
    bool taken;
  } cases[] = {{Folder("missing"), false}, {Folder("a file"), false}, {Folder("chosen"), true},
               // Relative to the current folder, which is the download folder: another folder
               // once that changes.
               {"Λήψεις Загрузки", false}, {"./Λήψεις Загрузки", false}};
  // Made below kept, the download folder, so the relative names name an existing folder there and
  // must still be refused.
  fs::create_directories(Folder("kept/Λήψεις Загрузки"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Store({{"Buffer MS", 2000}}, {{"Download Path", Folder("kept")}});
    Open(3);
    Show(0);
    Field(IDC_DOWNLOAD_PATH)->SetText(c.typed);
    Show(4);
    std::vector<std::string> asked;
    EXPECT_EQ(PressOk(&asked), c.taken);
    if (!c.taken) {
      EXPECT_EQ(Keys(asked), std::vector<std::string>{"box:3050"});
      EXPECT_EQ(m_sheet->GetActiveIndex(), 0);
      EXPECT_EQ(framework::CWnd::GetFocus(), Field(IDC_DOWNLOAD_PATH));
    }
    // Applied after a refusal too, so the store must still read kept.
    m_app->ApplyEditedSettings();
    EXPECT_EQ(StoredText("Download Path"), c.taken ? c.typed : Folder("kept"));
  }
}

// Answers are taken in order: the faceplate Browse gets the first folder line, the download Browse
// the second.
TEST_F(GeneralPageTest, BrowsedFoldersAreStoredWholeWhateverTheirLength) {
  const std::string faceplates = LongFolder(Folder("faces/"), 300);
  const std::string downloads = LongFolder(Folder("tracks/"), 300);
  Store({}, {{"Download Path", Folder("")}});
  UseFaceplateFolder(Folder(""));
  WriteAnswers("folder " + faceplates + "\nfolder " + downloads + "\n");
  Open(0);
  Field(IDC_BROWSE_FACEPLATE)->Click();
  Field(IDC_BROWSE_DOWNLOAD)->Click();
  EXPECT_NE(Field(IDC_FACEPLATE_PATH)->GetText(), faceplates) << "shown shortened";
  std::vector<std::string> asked;
  ASSERT_TRUE(PressOkAndApply(&asked));
  // The old folder holds only the two new folders and no faceplate files, so nothing is offered.
  EXPECT_EQ(Keys(asked), std::vector<std::string>{}) << "no faceplate files to copy";
  EXPECT_EQ(StoredText(foundation::kFaceplatesPathValue), faceplates);
  EXPECT_EQ(StoredText("Download Path"), downloads);
}

// Answer 7 to the replace question keeps the file already there, and 6 replaces it. Each pass has
// its own folders, named by the answer, so the two passes cannot meet.
TEST_F(GeneralPageTest, MovingTheFaceplateFolderOffersTheFilesAndAsksBeforeReplacing) {
  const struct {
    const char* replace;  // answer to the question about the file already there
    bool replaced;
  } cases[] = {{"7", false}, {"6", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replace);
    const std::string old = Folder(std::string("old") + c.replace + "/"), fresh = Folder(std::string("new") + c.replace + "/");
    Write(old + "Blue.fpt", "blue faceplate");
    Write(old + "Red.fpt", "red faceplate");
    Write(old + "notes.txt", "not a faceplate");
    Write(fresh + "Red.fpt", "the red one already there");
    UseFaceplateFolder(old);
    Store({});
    Open(0);
    Field(IDC_FACEPLATE_PATH)->SetText(fresh);
    // box:1392 answered 6 lets the copy go ahead; box:1393 takes the case's answer for Red.fpt.
    WriteAnswers(std::string("box:1392 6\nbox:1393 ") + c.replace + "\n");
    const std::string before = CurrentFolder();
    std::vector<std::string> asked;
    ASSERT_TRUE(PressOkAndApply(&asked));
    EXPECT_EQ(Keys(asked), (std::vector<std::string>{"box:1392", "box:1393"}));
    EXPECT_EQ(Bytes(fresh + "Blue.fpt"), "blue faceplate");
    EXPECT_EQ(Bytes(fresh + "Red.fpt"), c.replaced ? "red faceplate" : "the red one already there");
    // Only .fpt files are copied, and the old ones stay, so the files are copied, not moved.
    EXPECT_FALSE(fs::exists(fresh + "notes.txt"));
    EXPECT_EQ(Bytes(old + "Blue.fpt"), "blue faceplate");
    EXPECT_EQ(Bytes(old + "Red.fpt"), "red faceplate");
    // The folder must not be empty, or the extension check below would pass on nothing.
    EXPECT_EQ(fs::directory_iterator(fresh) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(fresh))
      EXPECT_EQ(entry.path().extension(), ".fpt") << "no temporary file is left: " << entry.path();
    EXPECT_EQ(StoredText(foundation::kFaceplatesPathValue), fresh);
    EXPECT_EQ(CurrentFolder(), before);
  }
}

TEST_F(GeneralPageTest, ANewFolderIsMadeWithItsParentsAndAnEmptyOldOneAsksNothing) {
  UseFaceplateFolder(Folder("empty/"));
  fs::create_directories(Folder("empty"));
  Store({});
  Open(0);
  const std::string fresh = Folder("one/two/three/");
  Field(IDC_FACEPLATE_PATH)->SetText(fresh);
  std::vector<std::string> asked;
  ASSERT_TRUE(PressOkAndApply(&asked));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(fs::is_directory(fresh));
  EXPECT_EQ(StoredText(foundation::kFaceplatesPathValue), fresh);
}

// Every spelling reaches the folder already set, through a doubled slash or the link. Answers are
// queued, so a question asked for any of them would show in asked; the stored path stays old, not
// the typed spelling.
TEST_F(GeneralPageTest, TheSameFolderSpelledAnotherWayAsksNothingAndLosesNothing) {
  const std::string old = Folder("faces/");
  Write(old + "Blue.fpt", "blue faceplate");
  fs::create_directory_symlink(old, Folder("link"));
  for (const std::string& typed : {Folder("faces"), Folder("faces//"), Folder("link"), Folder("link/")}) {
    SCOPED_TRACE(typed);
    UseFaceplateFolder(old);
    Store({});
    Open(0);
    Field(IDC_FACEPLATE_PATH)->SetText(typed);
    WriteAnswers("box:1392 6\nbox:1393 6\n");
    std::vector<std::string> asked;
    ASSERT_TRUE(PressOkAndApply(&asked));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Bytes(old + "Blue.fpt"), "blue faceplate");
    EXPECT_EQ(StoredText(foundation::kFaceplatesPathValue), old);
  }
}

// Each name is refused with box:1394 and the old folder is kept, yet the sheet still closes,
// unlike the download check. The Greek name must not be made in the current folder.
TEST_F(GeneralPageTest, AFolderThatCannotBeMadeIsNamedAndTheOldOneKept) {
  const std::string old = Folder("faces/");
  fs::create_directories(old);
  Write(Folder("plain file"), "x");
  // A relative name would be made below whatever the current folder is.
  for (const std::string& typed : {Folder("plain file/faces/"), std::string("Πρόσωπα Лица"), std::string("./faces")}) {
    SCOPED_TRACE(typed);
    UseFaceplateFolder(old);
    Store({});
    const std::string current = CurrentFolder();
    Open(0);
    Field(IDC_FACEPLATE_PATH)->SetText(typed);
    std::vector<std::string> asked;
    ASSERT_TRUE(PressOkAndApply(&asked));
    EXPECT_EQ(Keys(asked), std::vector<std::string>{"box:1394"});
    EXPECT_EQ(StoredText(foundation::kFaceplatesPathValue), old);
    EXPECT_FALSE(fs::exists(fs::path(current) / "Πρόσωπα Лица"));
  }
}

// PressOk alone leaves the store unchanged; ApplyEditedSettings writes, and unticking both stores
// 0 and viewMode 1.
TEST_F(GeneralPageTest, FaceplateDownloadingAndTheExpandedViewReachTheStoreOnlyWhenSaved) {
  Store({{"Prompt Faceplate download", 1}, {"viewMode", 2}});
  Open(0);
  EXPECT_EQ(Field(IDC_FACEPLATE_DOWNLOADING)->GetCheck(), 1);
  EXPECT_EQ(Field(IDC_EXPANDED_VIEW)->GetCheck(), 1);
  Field(IDC_FACEPLATE_DOWNLOADING)->Click();
  Field(IDC_EXPANDED_VIEW)->Click();
  ASSERT_TRUE(PressOk());
  EXPECT_EQ(StoredInt("Prompt Faceplate download"), 1);
  EXPECT_EQ(StoredInt("viewMode"), 2);
  m_app->ApplyEditedSettings();
  EXPECT_EQ(StoredInt("Prompt Faceplate download"), 0);
  EXPECT_EQ(StoredInt("viewMode"), 1);
}

}  // namespace
