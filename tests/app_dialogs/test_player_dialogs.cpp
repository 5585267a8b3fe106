// The player's own dialogs headless: About with its version texts and logo, the upgrade notice
// in both forms, Select An Audio Image over a media object that answers from a table, and the
// newer-version check that decides which notice a track's announcement brings.
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/dialogs/about_dlg.h"
#include "app/dialogs/faceplate_list_dlg.h"
#include "app/dialogs/media_dialog_guard.h"
#include "app/dialogs/select_audio_image_dlg.h"
#include "app/dialogs/splash_window.h"
#include "app/dialogs/upgrade_dlg.h"
#include "faceplate/faceplate_bitmaps.h"
#include "faceplate/gdi_helpers.h"
#include "app/newer_version.h"
#include "app/player_listener.h"
#include "app/program_version.h"
#include "engine/media_format.h"
#include "engine/media_node.h"
#include "foundation/player_settings.h"
#include "framework/control.h"
#include "framework/list_box.h"
#include "framework/message_box.h"
#include "framework/sys_colors.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "resources/player_dialog_ids.h"
#include "resources/resource.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/environment_override.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

using namespace framework;

namespace {

// Answers for the dialogs of one test, from a file of its own.
class ScriptedDialogAnswers {
 public:
  // Writes the lines to a file, points TAVORO_TEST_ANSWERS at it and resets TestAnswers to reread;
  // the destructor undoes both, so the answers hold only within the object's scope.
  explicit ScriptedDialogAnswers(const std::string& lines) {
    std::ofstream(m_folder.Path() + "answers") << lines;
    setenv("TAVORO_TEST_ANSWERS", (m_folder.Path() + "answers").c_str(), 1);
    TestAnswers::Reset();
  }
  ~ScriptedDialogAnswers() {
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }

 private:
  // The folder keeps the answers file in place for as long as the object lives.
  testsupport::TempFolder m_folder;
};

TEST(VersionForms, ShortAndDisplayFormsOfTheVersionText) {
  struct Case {
    const char* text;
    const char* shortForm;
    const char* display;
  };
  // Short form: the first part, then the second times 256 plus the third, then the fourth; "5, 1,
  // 2, 3" gives 5.(1×256+2).3 = 5.258.3, and missing parts count as 0. The display form drops a
  // zero third part and adds the fourth as "  Build N" after two spaces; without a fourth part
  // there is no build. Spaces after the commas are optional.
  const Case cases[] = {
      {"5, 0, 0, 26", "5.0.26", "5.0  Build 26"},
      {"5, 0, 2, 7", "5.2.7", "5.0.2  Build 7"},
      {"5, 1, 2, 3", "5.258.3", "5.1.2  Build 3"},
      {"5,0,0,26", "5.0.26", "5.0  Build 26"},
      {"5, 0, 2", "5.2.0", "5.0.2"},
      {"5, 0", "5.0.0", "5.0"},
      {"0, 1, 0, 0", "0.256.0", "0.1  Build 0"},
      // A part beyond a version word's range saturates instead of wrapping.
      {"5, 99999999999, 0, 1", "5.16776960.1", "5.99999999999  Build 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(app::ShortVersionForm(c.text), c.shortForm);
    // A room of 100 is more than any of these texts needs, so the display form is never cut here.
    EXPECT_EQ(app::DisplayVersionForm(c.text, 100), c.display);
  }
  // The build part comes only when the whole fits; the text itself is cut to the room.
  EXPECT_EQ(app::DisplayVersionForm("5, 0, 0, 26", 8), "5.0");
  // With a room of 4 only the first three characters of "12345" are kept.
  EXPECT_EQ(app::DisplayVersionForm("12345, 0, 0, 26", 4), "123");
}

TEST(VersionForms, TheProgramReadsItsOwnVersionBlock) {
  // Read from the test program's own version block; "0, 1, 0, 0" becomes 0.256.0 by the short-form
  // rule above.
  ASSERT_TRUE(app::ProgramFileVersionText().has_value());
  EXPECT_EQ(*app::ProgramFileVersionText(), "0, 1, 0, 0");
  EXPECT_EQ(app::ProgramVersionShort(), "0.256.0");
  char buffer[100];
  ASSERT_TRUE(app::CAboutDlg::GetFileVersion(buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "0.256.0");
  // A four-character buffer still succeeds and gets the first three characters of "0.256.0".
  char small[4];
  ASSERT_TRUE(app::CAboutDlg::GetFileVersion(small, sizeof small));
  EXPECT_STREQ(small, "0.2");
}

// The face the toolkit draws a dialog with, at a corner of its client area.
QRgb DialogFace(const CWnd& dialog) { return dialog.Widget()->grab().toImage().pixel(1, 1); }

// The logo as the About box must show it: the bitmap where its mask is black, the dialog's face
// elsewhere, read from the resource files by Qt.
QImage ExpectedAboutLogo(QRgb face_rgb, const std::string& picture = "logo_aac.bmp") {
  // The face bitmaps are read straight from the resource folder beside the test data, not through
  // the program's own loading.
  const std::string face = std::string(tavoro_test_data_dir()) + "/../../resources/face/";
  const QImage logo = QImage(QString::fromStdString(face + picture)).convertToFormat(QImage::Format_RGB32);
  const QImage mask = QImage(QString::fromStdString(face + "logo_mask.bmp")).convertToFormat(QImage::Format_RGB32);
  QImage expected(logo.size(), QImage::Format_RGB32);
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x)
      expected.setPixel(x, y, qGray(mask.pixel(x, y)) < 128 ? logo.pixel(x, y) : face_rgb);
  return expected;
}

// The About box's logo: its one child window that is no template control.
CWnd* AboutLogoWindow(const app::CAboutDlg& about) {
  // Template controls are CControl objects or carry an id; the logo is the first child that is
  // neither, and nullptr comes back when there is none.
  for (CWnd* child : about.Children())
    if (child->GetDlgCtrlID() == 0 && !dynamic_cast<CControl*>(child)) return child;
  return nullptr;
}

TEST(AboutDlg, ShowsTitleVersionAndTheLogoAtThePictureCorner) {
  app::CAboutDlg about;
  ASSERT_TRUE(about.CreateFromTemplate());
  EXPECT_EQ(about.GetWindowText(), "About Tavoro Player");
  EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_TITLE), "Tavoro Player");
  EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_VERSION), "0.1  Build 0  Preview 1");
  EXPECT_EQ(about.GetDlgItemText(IDC_ABOUT_EXTRA), "");

  // The picture corner in dialog units; MapDialogRect turns it into pixels, so the check holds
  // whatever the dialog's font.
  CRect corner{7, 7, 47, 31};
  about.MapDialogRect(corner);
  CWnd* picture = AboutLogoWindow(about);
  ASSERT_NE(picture, nullptr) << "the logo window";
  CRect place;
  picture->GetWindowRect(place);
  // GetWindowRect gives screen coordinates; ScreenToClient turns its top-left into the About box's
  // client coordinates for the comparison.
  CPoint origin{place.left, place.top};
  about.ScreenToClient(origin);
  EXPECT_EQ(origin.x, corner.left);
  EXPECT_EQ(origin.y, corner.top);
  // grab() makes the widget paint, so Surface holds what was actually drawn.
  picture->Widget()->grab();
  const QImage shown = picture->Surface().convertToFormat(QImage::Format_RGB32);
  // The face is read from this About box, so the expected image uses the colour the toolkit drew
  // it with.
  EXPECT_EQ(shown, ExpectedAboutLogo(DialogFace(about)));
  about.DestroyWindow();
}

// A faceplate whose bitmap 635 is the program's MP3 logo (601); it has no other bitmap.
class FaceplateWithItsOwnLogo : public app::FaceplateBitmaps {
 public:
  // Installs itself as the faceplate bitmaps for its lifetime and removes itself on destruction,
  // so later tests see no faceplate.
  FaceplateWithItsOwnLogo() { app::SetFaceplateBitmaps(this); }
  ~FaceplateWithItsOwnLogo() override { app::SetFaceplateBitmaps(nullptr); }
  std::unique_ptr<CBitmap> LoadFaceplateBitmap(CDC*, uint32_t id, CPalette* palette, bool*, COLORREF*) override {
    // Only bitmap 635 loads, taken from the program's bitmap 601; every other id gives nullptr.
    return id == 635 ? app::LoadFaceplateBitmap(601, palette) : nullptr;
  }
  const std::vector<uint8_t>* FindBitmapResource(uint32_t id) override { return AppResourceModule()->FindBitmap(id); }
};

TEST(AboutDlg, ShowsTheSelectedFaceplatesLogoThroughTheProgramsMask) {
  FaceplateWithItsOwnLogo faceplate;
  app::CAboutDlg about;
  ASSERT_TRUE(about.CreateFromTemplate());
  CWnd* picture = AboutLogoWindow(about);
  ASSERT_NE(picture, nullptr) << "the logo window";
  picture->Widget()->grab();
  EXPECT_EQ(picture->Surface().convertToFormat(QImage::Format_RGB32), ExpectedAboutLogo(DialogFace(about), "logo_mp3.bmp"));
  about.DestroyWindow();
}

TEST(UpgradeDlg, TheObsoleteFormInsistsAndTheNewerFormMayBeSilenced) {
  {
    // false gives the newer-version form; the block below uses true for the obsolete form.
    app::CUpgradeDlg newer(false, nullptr);
    ASSERT_TRUE(newer.CreateFromTemplate());
    EXPECT_EQ(newer.GetWindowText(), "Newer version of the Tavoro Player");
    EXPECT_EQ(newer.GetDlgItemText(IDC_UPGRADE_MESSAGE),
              "A newer version of the Tavoro Player is available?\nWould you like to upgrade now?");
    // The "don't ask" box is shown in the newer form only; the obsolete form hides it and its
    // Cancel button reads Exit instead of Continue.
    EXPECT_FALSE(newer.GetDlgItem(IDC_UPGRADE_DONT_ASK)->Widget()->isHidden());
    EXPECT_EQ(newer.GetDlgItemText(IDCANCEL), "&Continue");
    newer.DestroyWindow();
  }
  {
    app::CUpgradeDlg obsolete(true, nullptr);
    ASSERT_TRUE(obsolete.CreateFromTemplate());
    EXPECT_EQ(obsolete.GetWindowText(), "Player Upgrade Required");
    EXPECT_EQ(obsolete.GetDlgItemText(IDC_UPGRADE_MESSAGE),
              "This player is obsolete and must be upgraded.\nWould you like to upgrade now?");
    EXPECT_TRUE(obsolete.GetDlgItem(IDC_UPGRADE_DONT_ASK)->Widget()->isHidden());
    EXPECT_EQ(obsolete.GetDlgItemText(IDCANCEL), "&Exit");
    obsolete.DestroyWindow();
  }
  // Continue keeps the box the user ticked; Upgrade Now ends with IDOK.
  ScriptedDialogAnswers answers("dlg:534 1172 2\ndlg:534 1\n");
  // The scripted answers are used in order: the first one ends ticked, the second ends upgrade.
  app::CUpgradeDlg ticked(false, nullptr), upgrade(false, nullptr);
  EXPECT_EQ(ticked.DoModal(), IDCANCEL);
  EXPECT_EQ(ticked.m_dontShowAgain, 1);
  EXPECT_EQ(upgrade.DoModal(), IDOK);
  EXPECT_EQ(upgrade.m_dontShowAgain, 0);
}

// A media object whose song files and announcement come from the test.
struct SongFileRow {
  uint32_t kbps;
  uint32_t codec;
  uint32_t kind;
};

// The tests fill songFiles and announcement; GetSongFileInfo returns -10 for an index outside the
// table and 0 after filling the format from the row.
class TableMedia : public engine::CMediaNode {
 public:
  TableMedia() : CMediaNode(nullptr) {}
  int GetSongFileCount() override { return static_cast<int>(songFiles.size()); }
  int GetSongFileInfo(int index, engine::CMediaFormat* format) override {
    if (index < 0 || index >= GetSongFileCount()) return -10;
    const SongFileRow& row = songFiles[static_cast<size_t>(index)];
    format->SetBitrate(row.kbps);
    format->SetCodecType(row.codec);
    format->SetSongKind(row.kind);
    return 0;
  }
  // Only key 81 answers, and only with a non-empty announcement; a null buffer asks for the
  // length, otherwise at most length-1 characters are copied and a terminator is added.
  int GetTextItem(int key, char* buffer, size_t length) override {
    if (key != 81 || announcement.empty()) return 0;
    if (!buffer) return static_cast<int>(announcement.size());
    const size_t n = std::min(length - 1, announcement.size());
    announcement.copy(buffer, n);
    buffer[n] = '\0';
    // Only copies into a buffer are counted, not length queries; the over-long announcement test
    // relies on that.
    ++announcementReads;
    return static_cast<int>(n);
  }
  std::vector<SongFileRow> songFiles;
  std::string announcement;
  int announcementReads = 0;
};

TEST(SelectAudioImageDlg, LinesNameTheDataRateAndTheCoding) {
  struct Case {
    uint32_t kbps;
    uint32_t codec;
    const char* line;
  };
  // Bounds taken from the cases: up to 14 is the 14.4 modem, 15 to 28 the 28.8 modem, 29 to 63
  // single-channel ISDN, 64 to 127 two-channel ISDN and 128 up CD; linear PCM reads
  // "Uncompressed", the other codecs "Compressed".
  const Case cases[] = {
      {0, engine::kCodecMp3, "14.4 Modem - Compressed"},      {14, engine::kCodecAac, "14.4 Modem - Compressed"},
      {15, engine::kCodecAac, "28.8 Modem - Compressed"},     {28, engine::kCodecAac, "28.8 Modem - Compressed"},
      {29, engine::kCodecAc3, "ISDN, single channel - Compressed"}, {63, engine::kCodecAc3, "ISDN, single channel - Compressed"},
      {64, engine::kCodecMp3, "ISDN, two channels - Compressed"},   {127, engine::kCodecMp3, "ISDN, two channels - Compressed"},
      {128, engine::kCodecMp3, "CD - Compressed"},            {1411, engine::kCodecLinearPcm, "CD - Uncompressed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kbps);
    EXPECT_EQ(app::SongFileLine(c.kbps, c.codec), c.line);
  }
}

TEST(SelectAudioImageDlg, PreselectsTheHighestRateAndFollowsTheKindOfTheChosenLine) {
  struct Case {
    const char* name;
    std::vector<SongFileRow> rows;
    int preselected;
    bool clipChecked;
  };
  // In these rows kind 1 is a clip only and kind 2 an entire song, as the expected buttons show;
  // the highest rate is preselected, and of two equal rates the first one.
  const Case cases[] = {
      {"clip below an entire song", {{20, engine::kCodecAac, 1}, {128, engine::kCodecAac, 2}}, 1, false},
      {"the best is a clip", {{20, engine::kCodecAac, 2}, {128, engine::kCodecAac, 1}}, 1, true},
      {"equal rates: the first", {{64, engine::kCodecMp3, 1}, {64, engine::kCodecMp3, 2}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableMedia media;
    media.songFiles = c.rows;
    app::CSelectAudioImageDlg dialog(&media, nullptr);
    ASSERT_TRUE(dialog.CreateFromTemplate());
    CListBox list(dialog.GetControl(IDC_SONG_FILES));
    ASSERT_EQ(list.GetCount(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(list.GetCurSel(), c.preselected);
    // A clip-only line checks the clip button and disables Entire Song; an entire song checks
    // Entire Song and leaves it enabled.
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CLIP_ONLY), c.clipChecked ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_ENTIRE_SONG), c.clipChecked ? BST_UNCHECKED : BST_CHECKED);
    EXPECT_EQ(dialog.GetDlgItem(IDC_ENTIRE_SONG)->IsWindowEnabled(), !c.clipChecked);

    // The user picks each line in turn: the buttons follow that song file's kind.
    for (int line = 0; line < list.GetCount(); ++line) {
      list.SetCurSel(line);
      // SetCurSel alone does not tell the dialog, so the test sends LBN_SELCHANGE as the list
      // would after a user's press.
      dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDC_SONG_FILES, LBN_SELCHANGE), 0);
      const bool clip = c.rows[static_cast<size_t>(line)].kind == engine::kSongKindClip;
      EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_ENTIRE_SONG), clip ? BST_UNCHECKED : BST_CHECKED) << line;
      EXPECT_EQ(dialog.GetDlgItem(IDC_ENTIRE_SONG)->IsWindowEnabled(), !clip) << line;
    }
    dialog.DestroyWindow();
  }
}

TEST(SelectAudioImageDlg, OkTakesTheChosenLineAndKindAndNoLineTakesNothing) {
  TableMedia media;
  media.songFiles = {{20, engine::kCodecAac, 1}, {128, engine::kCodecAac, 2}};
  {
    // The preselected entire song, then its clip chosen by the radio button.
    ScriptedDialogAnswers answers("dlg:502 1\ndlg:502 1130 1\n");
    app::CSelectAudioImageDlg whole(&media, nullptr), clip(&media, nullptr);
    ASSERT_EQ(whole.DoModal(), IDOK);
    EXPECT_EQ(whole.GetSongFileIndex(), 1);
    EXPECT_EQ(whole.GetClipFlag(), 0);
    ASSERT_EQ(clip.DoModal(), IDOK);
    EXPECT_EQ(clip.GetSongFileIndex(), 1);
    EXPECT_EQ(clip.GetClipFlag(), 1);
  }
  // A double press on a line is OK; OK with no line selected leaves the dialog open.
  app::CSelectAudioImageDlg dialog(&media, nullptr);
  ASSERT_TRUE(dialog.CreateFromTemplate());
  CListBox list(dialog.GetControl(IDC_SONG_FILES));
  // -1 clears the selection, so no line is chosen when OK is sent.
  list.SetCurSel(-1);
  dialog.SendMessage(platform::WM_COMMAND, IDOK, 0);
  // The window still exists, so OK with no line left the dialog open, and the index kept its
  // starting 0.
  EXPECT_TRUE(dialog.GetSafeHwnd() != nullptr);
  EXPECT_EQ(dialog.GetSongFileIndex(), 0);
  // The user's press selects line 0 (a clip only) before the double press arrives.
  list.SetCurSel(0);
  dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDC_SONG_FILES, LBN_SELCHANGE), 0);
  // LBN_DBLCLK acts as OK and takes the line and kind that the preceding LBN_SELCHANGE set.
  dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDC_SONG_FILES, LBN_DBLCLK), 0);
  EXPECT_EQ(dialog.GetSongFileIndex(), 0);
  EXPECT_EQ(dialog.GetClipFlag(), 1) << "line 0 is a clip only";
  dialog.DestroyWindow();
}

TEST(NewerVersion, AnnouncementsGiveMinimumAndNewest) {
  using V = app::PlayerVersion;
  struct Case {
    const char* text;
    V minimum;
    V newest;
  };
  // In these cases a text without "|" is the newest version itself, split at dots, commas or
  // spaces with empty parts skipped. After the first "|" only a leading "W=" field is read:
  // "min:newest" gives both, without ":" only the minimum. A part too large stops at 4294967295,
  // "7a" reads as 7 and "b" as 0.
  const Case cases[] = {
      {"5.0.3", {0, 0, 0, 0}, {5, 0, 3, 0}},
      {"5, 1  2,,7", {0, 0, 0, 0}, {5, 1, 2, 7}},
      {"x|W=9.0.0:9.1.0", {9, 0, 0, 0}, {9, 1, 0, 0}},
      {"x|W=4.2|W=9.0.0:9.1.0", {4, 2, 0, 0}, {0, 0, 0, 0}},
      {"any text|V=1|W=2.0", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"|W=1.2.3:4.5.6|tail W=9:9", {1, 2, 3, 0}, {4, 5, 6, 0}},
      {"|nothing", {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"99999999999.7a.b", {0, 0, 0, 0}, {4294967295u, 7, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const app::AnnouncedVersions versions = app::ParseAnnouncement(c.text);
    EXPECT_EQ(versions.minimum, c.minimum);
    EXPECT_EQ(versions.newest, c.newest);
  }
  // Only the first three numbers are compared, so {5, 0, 3, 0} is not lower than {5, 0, 3, 9}.
  EXPECT_TRUE(app::IsLowerVersion({0, 256, 0, 0}, {5, 0, 3, 0}));
  EXPECT_TRUE(app::IsLowerVersion({5, 0, 2, 9}, {5, 0, 3, 0}));
  EXPECT_FALSE(app::IsLowerVersion({5, 0, 3, 0}, {5, 0, 3, 9})) << "the fourth number is not compared";
  EXPECT_FALSE(app::IsLowerVersion({5, 1, 0, 0}, {5, 0, 9, 0}));
}

// The listener over a settings object of its own, a stand-in xdg-open that writes down what it
// is asked to open, and scripted answers.
class NewerVersionCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts a script named xdg-open at the front of PATH; it appends each address it gets to the
    // file "opened", which Opened() reads back. TearDown restores the old PATH.
    std::filesystem::create_directories(m_folder.Path() + "bin");
    const std::string opener = m_folder.Path() + "bin/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << m_folder.Path() << "opened'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    m_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (m_folder.Path() + "bin:" + m_path).c_str(), 1);
    // The listener reads and writes m_settings; TearDown detaches it before the fixture's settings
    // object goes away.
    m_listener.SetSettings(&m_settings);
  }
  void TearDown() override {
    m_listener.SetSettings(nullptr);
    setenv("PATH", m_path.c_str(), 1);
  }
  std::string Opened() const {
    std::ifstream in(m_folder.Path() + "opened");
    // Gives an empty string when nothing was opened and the file does not exist.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TempFolder m_folder;
  std::string m_path;
  CPlayerSettings m_settings;
  app::CPlayerListener m_listener;
};

TEST_F(NewerVersionCheck, ANewerPlayerIsOfferedOnceARunAndMayBeSilencedForAWeek) {
  // Only one answer is scripted: the second check must show no notice at all.
  ScriptedDialogAnswers answers("dlg:534 1172 2\n");
  TableMedia media;
  media.announcement = "5.0.3";
  m_settings.SetUpgradePrompt(1);
  EXPECT_EQ(m_listener.CheckNewerVersion(&media), 0);
  EXPECT_EQ(m_settings.GetUpgradePrompt(), 0) << "the ticked box turns the notice off";
  const uint32_t stamped = m_settings.GetUpgradePromptDate();
  // The ticked box stamps the current time as the prompt date; a tolerance of 5 seconds allows for
  // the run.
  EXPECT_NEAR(static_cast<double>(stamped), static_cast<double>(std::time(nullptr)), 5.0);
  // Not again in this run, whatever the settings say.
  m_settings.SetUpgradePrompt(1);
  EXPECT_EQ(m_listener.CheckNewerVersion(&media), 0);
  // Nothing was opened, since the notice ended with Continue.
  EXPECT_EQ(Opened(), "");
}

TEST_F(NewerVersionCheck, ASilencedNoticeComesBackAfterAWeekAndUpgradeOpensTheEncodedPage) {
  ScriptedDialogAnswers answers("dlg:534 1\n");
  TableMedia media;
  media.announcement = "5.0.3";
  m_settings.SetUpgradePrompt(0);
  m_settings.SetUpgradePromptDate(static_cast<uint32_t>(std::time(nullptr)));
  EXPECT_EQ(m_listener.CheckNewerVersion(&media), 0) << "silenced a moment ago";
  EXPECT_EQ(m_settings.GetUpgradePrompt(), 0);
  // 604801 seconds is one second more than a week (7 × 86400 = 604800), so the silence has run
  // out.
  m_settings.SetUpgradePromptDate(static_cast<uint32_t>(std::time(nullptr) - 604801));
  // CheckNewerVersion returns 1 when Upgrade Now opened the page.
  EXPECT_EQ(m_listener.CheckNewerVersion(&media), 1);
  EXPECT_EQ(m_settings.GetUpgradePrompt(), 1) << "a week later the check is due again";
  const std::string opened = Opened();
  // The client string in the query has its "/" encoded as %2F, and the whole address contains no
  // space.
  EXPECT_NE(opened.find("/cgi-bin/upgrade?id=2%2F"), std::string::npos) << opened;
  EXPECT_EQ(opened.find(' '), std::string::npos) << opened;
}

// The page's address is a text of the string table with one mark for the encoded client
// string; the text is never taken for a format, and TAVORO_WEB_BASE replaces its host.
TEST_F(NewerVersionCheck, TheUpgradePageIsTheStringTablesAddressWithTheTestBaseInPlaceOfItsHost) {
  const struct {
    const char* base;
    const char* table;  // the string table's text, null for the program's own
    std::string start, end;
  } cases[] = {
      {nullptr, nullptr, "https://www.tavoroaudio.example/cgi-bin/upgrade?id=2%2F", "\n"},
      {"http://127.0.0.1:4711", nullptr, "http://127.0.0.1:4711/cgi-bin/upgrade?id=2%2F", "\n"},
      {nullptr, "http://maker.example/up?x=%d&id=%s&y=%s%n", "http://maker.example/up?x=%d&id=2%2F", "&y=%s%n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table ? c.table : c.base ? c.base : "the program's own");
    testsupport::EnvironmentOverride base("TAVORO_WEB_BASE", c.base);
    std::optional<testsupport::AppResourceModuleScope> table;
    // For this case only, the resource module carries a string table whose upgrade address is the
    // case's text.
    if (c.table) table.emplace(testsupport::AppModuleWithString(IDS_UPGRADE_ADDRESS, c.table));
    // Removed so that each case reads only the line it opened itself.
    std::filesystem::remove(m_folder.Path() + "opened");
    EXPECT_EQ(m_listener.OpenUpgradePage(), 0);
    const std::string opened = Opened();
    // rfind with position 0 finds c.start only at the very beginning, so this checks a prefix.
    EXPECT_EQ(opened.rfind(c.start, 0), 0u) << opened;
    ASSERT_GE(opened.size(), c.start.size() + c.end.size());
    EXPECT_EQ(opened.substr(opened.size() - c.end.size()), c.end) << opened;
    EXPECT_EQ(opened.find(' '), std::string::npos) << opened;
  }
}

TEST_F(NewerVersionCheck, NothingIsShownForTheSameOrAnOlderVersionOrATooLongAnnouncement) {
  // A notice shown would be answered with Upgrade Now, which opens the page.
  ScriptedDialogAnswers answers("dlg:534 1\ndlg:534 1\ndlg:534 1\ndlg:534 1\n");
  // "0.256.0" equals the program's own short version, "0.1.0" is older, the empty text names no
  // version, and 5000 nines are longer than 4096.
  for (const std::string& text : std::vector<std::string>{"0.256.0", "0.1.0", "", std::string(5000, '9')}) {
    SCOPED_TRACE(text.substr(0, 10));
    TableMedia media;
    media.announcement = text;
    EXPECT_EQ(m_listener.CheckNewerVersion(&media), 0);
    // The length query reports more than 4096, so the announcement is never copied into a buffer.
    if (text.size() > 4096) {
      EXPECT_EQ(media.announcementReads, 0) << "an over-long announcement is not read";
    }
  }
  EXPECT_EQ(Opened(), "");
}

TEST_F(NewerVersionCheck, AnObsoletePlayerIsToldSoAndCloses) {
  ScriptedDialogAnswers answers("dlg:534 2\n");
  TableMedia media;
  media.announcement = "x|W=9.0.0:9.1.0";
  // Without a main window there is nothing to close; the notice is shown once all the same.
  EXPECT_EQ(m_listener.CheckNewerVersion(&media), 0);
  EXPECT_EQ(m_listener.CheckNewerVersion(&media), 0) << "a closing player asks no more";
  EXPECT_EQ(Opened(), "");
  // Upgrade Now in the obsolete form opens the page.
  ScriptedDialogAnswers upgrade("dlg:534 1\n");
  // A new listener is used, because the first one is closing and asks no more.
  app::CPlayerListener other;
  EXPECT_EQ(other.CheckNewerVersion(&media), 1);
  EXPECT_NE(Opened().find("/cgi-bin/upgrade?id="), std::string::npos);
}


TEST(FaceplateListDlg, ListsPlainAndEachFaceplateAndChoosesByLine) {
  std::vector<app::FaceplateMenuEntry> list{{"Plain", "Generic"}};
  for (int i = 1; i <= 12; ++i) list.push_back({"Face " + std::to_string(i), "face" + std::to_string(i)});
  std::vector<int> chosen;
  app::CFaceplateListDlg dialog;
  // The callback gets the chosen line's index; the log shows each choice and its order.
  dialog.SetFaceplates(list, [&chosen](int index) { chosen.push_back(index); });
  ASSERT_TRUE(dialog.CreateFromTemplate());
  CListBox names(dialog.GetControl(IDC_FACEPLATE_NAMES));
  ASSERT_EQ(names.GetCount(), 13);
  EXPECT_EQ(names.GetText(0), "Plain");
  EXPECT_EQ(names.GetText(12), "Face 12");

  // OK without a line does nothing; a double press chooses and stays; OK chooses and ends.
  dialog.SendMessage(platform::WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(chosen.empty());
  EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
  names.SetCurSel(0);
  dialog.SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDC_FACEPLATE_NAMES, LBN_DBLCLK), 0);
  EXPECT_EQ(chosen, std::vector<int>{0}) << "Plain is the plain face";
  names.SetCurSel(7);
  dialog.SendMessage(platform::WM_COMMAND, IDOK, 0);
  EXPECT_EQ(chosen, (std::vector<int>{0, 7}));
  dialog.DestroyWindow();
}

TEST(FaceplateListDlg, OpensWithTheFaceplateInUseSelected) {
  const std::vector<app::FaceplateMenuEntry> list{{"Plain", "Generic"}, {"Chrome", "chrome"}, {"Wood", "wood"}};
  const struct {
    int current;
    int selected;
  } cases[] = {{2, 2}, {0, 0}, {-1, -1}, {3, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE("current " + std::to_string(c.current));
    std::vector<int> chosen;
    app::CFaceplateListDlg dialog;
    dialog.SetFaceplates(list, [&chosen](int index) { chosen.push_back(index); }, c.current);
    ASSERT_TRUE(dialog.CreateFromTemplate());
    EXPECT_EQ(CListBox(dialog.GetControl(IDC_FACEPLATE_NAMES)).GetCurSel(), c.selected);
    // OK at once keeps the faceplate in use.
    dialog.SendMessage(platform::WM_COMMAND, IDOK, 0);
    EXPECT_EQ(chosen, c.selected < 0 ? std::vector<int>{} : std::vector<int>{c.selected});
    // OK with a selected line ends the dialog, so DestroyWindow is needed only when the window is
    // still there.
    if (dialog.GetSafeHwnd()) dialog.DestroyWindow();
  }
}

// A window that writes down the messages it is sent, in order.
class MessageLog : public CWnd {
 public:
  // Two private message ids starting at WM_APP + 0x70.
  static constexpr UINT kFirst = platform::WM_APP + 0x70;
  const MessageMap* GetMessageMap() const override {
    // The map is chained to CWnd's: kFirst logs its wParam and kFirst + 1 logs 100 plus its
    // wParam, so seen shows both which message came and in what order.
    static const MessageMap map(CWnd::StaticMap(), {MapMessage<MessageLog>(kFirst, &MessageLog::OnFirst),
                                                    MapMessage<MessageLog>(kFirst + 1, &MessageLog::OnSecond)});
    return &map;
  }
  LRESULT OnFirst(WPARAM w, LPARAM) {
    seen.push_back(static_cast<int>(w));
    return 0;
  }
  LRESULT OnSecond(WPARAM w, LPARAM) {
    seen.push_back(100 + static_cast<int>(w));
    return 0;
  }
  std::vector<int> seen;
};

TEST(MediaDialogGuard, MessagesWaitUntilTheLastGuardedDialogEndsAndKeepTheirOrder) {
  MessageLog log;
  ASSERT_TRUE(log.Create("log", 0, CRect{0, 0, 10, 10}, nullptr, 0));
  // With no guard alive, Defer returns false.
  EXPECT_FALSE(app::MediaDialogGuard::Defer(log.m_hWnd, MessageLog::kFirst, 1, 0)) << "no dialog open";
  {
    app::MediaDialogGuard outer;
    {
      app::MediaDialogGuard inner;
      // Deferred while both guards live; the inner guard's end does not release it.
      EXPECT_TRUE(app::MediaDialogGuard::Defer(log.m_hWnd, MessageLog::kFirst, 2, 0));
    }
    EXPECT_TRUE(app::MediaDialogGuard::Defer(log.m_hWnd, MessageLog::kFirst + 1, 3, 0)) << "the outer dialog is still open";
    // Pumping while the outer guard lives delivers nothing.
    platform::PumpWaitingMessages();
    EXPECT_TRUE(log.seen.empty());
  }
  // Once the last guard ends, the deferred messages arrive through the message queue; this waits
  // up to 100 rounds of 100 ms for both. 2 came as kFirst and 3 as kFirst + 1, giving 103, in the
  // order they were deferred.
  for (int round = 0; round < 100 && log.seen.size() < 2; ++round) {
    platform::WaitMessage(100);
    platform::PumpWaitingMessages();
  }
  EXPECT_EQ(log.seen, (std::vector<int>{2, 103}));
  log.DestroyWindow();
}

// The splash over a window of the test, with an application that offers every press to the
// splash first as the player's does; the window counts the key presses that reach it.
class SplashTestApp : public framework::CWinApp {
 public:
  // Every message goes through HideOnInput before it is dispatched; true swallows it.
  bool PreTranslateMessage(platform::MSG* message) override { return app::CSplashWindow::HideOnInput(message); }
};

class KeyCountingWindow : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {MapMessage<KeyCountingWindow>(platform::WM_KEYDOWN, &KeyCountingWindow::OnKey)});
    return &map;
  }
  LRESULT OnKey(WPARAM, LPARAM) {
    // Counts only the WM_KEYDOWN messages that reach this window.
    ++keys;
    return 0;
  }
  int keys = 0;
};

// A key press as the window system delivers it: to the top-level window first.
void PressKey(CWnd& window) {
  // The key event goes to the QWindow of the window's widget; a window with no handle fails the
  // test.
  QWindow* handle = window.Widget()->windowHandle();
  ASSERT_NE(handle, nullptr);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(handle, &press);
}

TEST(SplashWindow, ShowsBitmap623CentredOnceAndAKeyHidesItAndIsSwallowed) {
  SplashTestApp application;
  KeyCountingWindow frame;
  ASSERT_TRUE(frame.Create("frame", WS_VISIBLE, CRect{40, 30, 640, 430}, nullptr, 0));
  frame.Widget()->show();

  // With the splash disabled, ShowSplash shows nothing and Current stays null.
  app::CSplashWindow::EnableSplash(false);
  app::CSplashWindow::ShowSplash(&frame);
  EXPECT_EQ(app::CSplashWindow::Current(), nullptr) << "-nologo shows none";

  app::CSplashWindow::EnableSplash(true);
  app::CSplashWindow::ShowSplash(&frame);
  app::CSplashWindow* splash = app::CSplashWindow::Current();
  ASSERT_NE(splash, nullptr);
  // A second ShowSplash while one is up keeps that same splash.
  app::CSplashWindow::ShowSplash(&frame);
  EXPECT_EQ(app::CSplashWindow::Current(), splash) << "one splash at most";

  const QImage expected = QImage(QString::fromStdString(std::string(tavoro_test_data_dir()) + "/../../resources/face/splash.bmp"))
                              .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull());
  CRect place;
  splash->GetWindowRect(place);
  EXPECT_EQ(place.Width(), expected.width());
  EXPECT_EQ(place.Height(), expected.height());
  // Centred on the frame, which is 600 × 400 at 40, 30: its left edge is 40 plus half of what is
  // left of the frame's width beside the bitmap.
  EXPECT_EQ(place.left, 40 + (600 - expected.width()) / 2);
  EXPECT_EQ(place.top, 30 + (400 - expected.height()) / 2);
  splash->Widget()->grab();
  EXPECT_EQ(splash->Surface().convertToFormat(QImage::Format_RGB32), expected) << "the bitmap 1:1";

  platform::MSG move;
  move.message = platform::WM_MOUSEMOVE;
  // A mouse move is not a press: HideOnInput returns false and the splash stays.
  EXPECT_FALSE(app::CSplashWindow::HideOnInput(&move)) << "only presses hide it";
  EXPECT_EQ(app::CSplashWindow::Current(), splash);

  // The first key goes to the splash's check first, which hides the splash and swallows the key,
  // so the frame counts nothing.
  PressKey(frame);
  EXPECT_EQ(app::CSplashWindow::Current(), nullptr) << "the key hid the splash";
  EXPECT_EQ(frame.keys, 0) << "and went no further";
  PressKey(frame);
  EXPECT_EQ(frame.keys, 1) << "the next key reaches the window";
  // Leaves the splash disabled, so no later test shows one.
  app::CSplashWindow::EnableSplash(false);
  frame.DestroyWindow();
}

}  // namespace
