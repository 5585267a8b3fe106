// The Faceplate menu over a real folder of faceplate files: which entries it lists and how the
// popup shows ten of them with the current one checked, and the main frame's commands that
// select an entry and remember it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "faceplate/faceplate_manager.h"
#include "app/faceplate_menu.h"
#include "app/main_frame.h"
#include "engine/media_node.h"
#include "foundation/program_folders.h"
#include "framework/menu.h"
#include "tests/app/player_fixture.h"
// Last: its command ids are macros.
#include "resources/resource.h"

namespace {

namespace fs = std::filesystem;

fs::path Shipped() { return fs::path(TAVORO_TEST_DATA).parent_path().parent_path() / "resources/faceplates/TavoroMusicPlayer.fpt"; }

// A faceplate file whose layout names no faceplate: header, one entry, the layout text.
void WriteNamelessFaceplate(const fs::path& path) {
  const std::string layout = "<designer>Nobody</designer>";
  std::string bytes = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const uint32_t size = static_cast<uint32_t>(layout.size()), offset = 24;
  for (uint32_t v : {size, offset})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
  std::ofstream(path, std::ios::binary) << bytes << layout;
}

std::vector<std::string> Texts(const framework::CMenu& popup) {
  std::vector<std::string> texts;
  for (const auto& item : popup.Items()) texts.push_back(item.text + (item.checked ? " *" : ""));
  return texts;
}

class FaceplateMenuTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    // The folder the main frame lists: the program's faceplate folder.
    std::string folder;
    foundation::GetFaceplateDir(folder);
    m_folder = fs::path(folder);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    m_manager = std::make_unique<app::CFaceplateManager>([this] { return m_folder.string() + "/"; });
    app::SetFaceplateManager(m_manager.get());
  }
  void TearDown() override {
    app::SetFaceplateManager(nullptr);
    m_manager.reset();
    apptest::InProcessPlayer::TearDown();
  }
  // count faceplates named f01, f02, ... (all display "Tavoro Music Player" but the renamed ones).
  void Install(int count) {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.fpt", i);
      fs::copy_file(Shipped(), m_folder / name, fs::copy_options::overwrite_existing);
    }
  }
  std::string Folder() const { return m_folder.string() + "/"; }

  fs::path m_folder;
  std::unique_ptr<app::CFaceplateManager> m_manager;
};

TEST_F(FaceplateMenuTest, ListsThePlainFaceThenEveryFileThatOpens) {
  fs::copy_file(Shipped(), m_folder / "b.fpt");
  // A name that selects the built-in face, which "Plain" already lists, is no entry of its own.
  fs::copy_file(Shipped(), m_folder / "GenericBlue.fpt");
  WriteNamelessFaceplate(m_folder / "a.fpt");
  std::ofstream(m_folder / "broken.fpt") << "not a faceplate";
  std::ofstream(m_folder / "notes.txt") << "<name>x</name>";
  const std::vector<app::FaceplateMenuEntry> entries = app::ListFaceplates({Folder()});
  std::vector<std::string> pairs;
  for (const auto& e : entries) pairs.push_back(e.display + "|" + e.file);
  EXPECT_EQ(pairs, (std::vector<std::string>{"Plain|Generic", "a|a", "Tavoro Music Player|b"}));
}

TEST_F(FaceplateMenuTest, ThePopupShowsTenEntriesAndTheCurrentOneChecked) {
  struct Case {
    int installed;
    std::string current;
    size_t items;       // popup items afterwards, "&More faceplates" included
    int checked;        // position, -1 for none
    std::string second; // the file name of pair 1 afterwards
  };
  const Case cases[] = {
      {0, "Generic", 1, 0, ""},
      {3, "f02", 4, 2, "f01"},
      {9, "f09", 10, 9, "f01"},
      {12, "f05", 11, 5, "f01"},
      {12, "f11", 11, 1, "f11"},  // beyond the popup: swapped into position 1
      {12, "gone", 11, -1, "f01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.installed) + " " + c.current);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    Install(c.installed);
    framework::CMenu popup;
    popup.AppendMenu(framework::MF_STRING, ID_FACEPLATE_PLAIN, "Plain");
    // A popup left from a longer list before, with its "&More faceplates".
    for (int i = 1; i < 11; ++i) popup.AppendMenu(framework::MF_STRING, app::FaceplateMenuCommand(i), "old");
    int checked = 0;
    std::vector<app::FaceplateMenuEntry> entries = app::ListFaceplates({Folder()});
    app::FillFaceplateMenu(popup, entries, c.current, checked);
    ASSERT_EQ(popup.Items().size(), c.items);
    EXPECT_EQ(checked, c.checked);
    for (size_t i = 0; i < popup.Items().size(); ++i) {
      EXPECT_EQ(popup.Items()[i].checked, static_cast<int>(i) == c.checked) << i;
      EXPECT_EQ(popup.Items()[i].id, app::FaceplateMenuCommand(static_cast<int>(i))) << i;
    }
    EXPECT_EQ(popup.Items()[0].text, "Plain");
    if (c.installed > 10) {
      EXPECT_EQ(popup.Items().back().text, "&More faceplates");
    }
    if (!c.second.empty()) {
      EXPECT_EQ(entries[1].file, c.second);
    }
  }
}

// A faceplate's name is shown as written: an "&" in it marks no key and is not lost.
TEST_F(FaceplateMenuTest, AnAmpersandInANameIsShownAsWritten) {
  WriteNamelessFaceplate(m_folder / "Rock & Roll.fpt");
  WriteNamelessFaceplate(m_folder / "R&B&&Soul&.fpt");
  framework::CMenu popup;
  popup.AppendMenu(framework::MF_STRING, ID_FACEPLATE_PLAIN, "Plain");
  int checked = 0;
  std::vector<app::FaceplateMenuEntry> entries = app::ListFaceplates({Folder()});
  app::FillFaceplateMenu(popup, entries, "Rock & Roll", checked);
  EXPECT_EQ(Texts(popup), (std::vector<std::string>{"Plain", "R&&B&&&&Soul&&", "Rock && Roll *"}));
}

TEST_F(FaceplateMenuTest, ChoosingAnEntrySelectsItAndStoresItForTheNextStart) {
  Install(3);
  auto* frame = dynamic_cast<app::CMainFrame*>(m_app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  framework::CMenu* view = frame->GetMenu()->GetSubMenu(2);
  framework::CMenu* popup = view->GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  frame->SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<platform::WPARAM>(popup), 0);
  EXPECT_EQ(Texts(*popup), (std::vector<std::string>{"Plain", "Tavoro Music Player", "Tavoro Music Player", "Tavoro Music Player"}));

  frame->SendMessage(platform::WM_COMMAND, ID_FACEPLATE_1 + 1, 0);
  EXPECT_EQ(m_manager->GetSelectedName().value_or(""), "f02");
  EXPECT_TRUE(popup->Items()[2].checked);
  EXPECT_EQ(m_app->GetProfileString("Settings", "V5 Default Faceplate"), "f02");

  frame->SendMessage(platform::WM_COMMAND, ID_FACEPLATE_PLAIN, 0);
  EXPECT_TRUE(m_manager->IsGeneric());
  EXPECT_TRUE(popup->Items()[0].checked);
  EXPECT_FALSE(popup->Items()[2].checked);
  EXPECT_EQ(m_app->GetProfileString("Settings", "V5 Default Faceplate"), "Generic");

  // An entry the list does not hold does nothing.
  frame->SendMessage(platform::WM_COMMAND, ID_FACEPLATE_9, 0);
  EXPECT_EQ(m_app->GetProfileString("Settings", "V5 Default Faceplate"), "Generic");
}

// Whatever a listed file is called, its entry selects that file, and the name stored for the
// next start selects it again: a ',' or ':' is part of the name, and ".fpt" may be in any case.
TEST_F(FaceplateMenuTest, EveryListedFileIsSelectedByItsEntryAndAgainAtTheNextStart) {
  const struct {
    const char* file;
    const char* name;  // listed and stored
  } cases[] = {
      {"Rock, Live.fpt", "Rock, Live"},
      {"Rock: Live.fpt", "Rock: Live"},
      {"Upper.FPT", "Upper"},
      {"Mixed.Fpt", "Mixed"},
      {"Old.fpt.Backup.fpt", "Old.fpt.Backup"},
      {"Ωραίο πρόσωπο.fpt", "Ωραίο πρόσωπο"},
  };
  // Files the wrong readings of those names would select instead.
  for (const char* decoy : {"Rock.fpt", "Old.fpt"}) fs::copy_file(Shipped(), m_folder / decoy);
  for (const auto& c : cases) WriteNamelessFaceplate(m_folder / c.file);
  auto* frame = dynamic_cast<app::CMainFrame*>(m_app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  framework::CMenu* popup = frame->GetMenu()->GetSubMenu(2)->GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    frame->SendMessage(platform::WM_COMMAND, ID_FACEPLATE_PLAIN, 0);
    frame->SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<platform::WPARAM>(popup), 0);
    const std::vector<std::string> texts = Texts(*popup);
    const auto item = std::find(texts.begin(), texts.end(), c.name);
    ASSERT_NE(item, texts.end()) << "listed under its file name";
    const int position = static_cast<int>(item - texts.begin());

    frame->SendMessage(platform::WM_COMMAND, app::FaceplateMenuCommand(position), 0);
    EXPECT_EQ(m_manager->GetSelectedName().value_or(""), c.name);
    EXPECT_EQ(m_manager->File().FileName(), c.file);
    EXPECT_TRUE(popup->Items()[static_cast<size_t>(position)].checked);
    const std::string stored = m_app->GetProfileString("Settings", "V5 Default Faceplate");
    EXPECT_EQ(stored, c.name);

    app::CFaceplateManager nextStart([this] { return Folder(); });
    EXPECT_TRUE(nextStart.SelectStoredFaceplate(stored));
    EXPECT_EQ(nextStart.File().FileName(), c.file);
  }
}

}  // namespace
