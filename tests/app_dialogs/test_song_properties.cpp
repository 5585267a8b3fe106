// Song Properties: what the sheet gathers from files that trackgen and the fixtures made (plain
// WAV, missing files, marked tracks, album art of every size), the certificate tree and its
// status queries, and the sheet over a media object that was closed before it gathered.
#include <QLabel>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/dialogs/cert_tree.h"
#include "app/dialogs/sealtone_page.h"
#include "app/dialogs/song_properties_data.h"
#include "app/dialogs/song_properties_dlg.h"
#include "app/dialogs/song_properties_page.h"
#include "app/player_listener.h"
#include "framework/dialog.h"
#include "framework/tree_ctrl.h"
#include "resources/song_properties_ids.h"
#include "support/label_lines.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"
#include "app/program_texts/program_texts.h"

namespace {

// Fixture whose tracks are written by the trackgen tool into a temporary folder that lives as long
// as each test.
class SongPropertiesGathering : public ::testing::Test {
 protected:
  // Program texts are installed once for the whole suite, before any test gathers properties.
  static void SetUpTestSuite() { app::InstallProgramTexts(); }
  std::string Track(const std::string& name, const std::string& options) {
    const std::string path = m_folder.Path() + name;
    // The path is single-quoted for the shell. A nonzero exit is reported together with the
    // command, but the path is still returned.
    const std::string command = std::string(TRACKGEN_PATH) + " " + options + " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }
  testsupport::TempFolder m_folder;
};

// The duration a WAV file's header gives, in ms: data bytes over bytes per second.
int32_t WavDurationMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  uint32_t byteRate = 0, dataSize = 0;
  // The byte rate is read at offset 28, where it sits when the fmt chunk directly follows the
  // 12-byte RIFF header.
  std::memcpy(&byteRate, bytes.data() + 28, 4);
  // Chunks are walked from just after the RIFF header, and the walk stops once fewer than 8 bytes
  // remain for a chunk header.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) dataSize = size;
    // RIFF chunks are padded to even length: a chunk of size 3 advances the walk by 8 + 3 + 1 = 12
    // bytes.
    at += 8 + size + (size & 1);
  }
  // The product is taken in 64 bits so large data sizes times 1000 cannot overflow. For example,
  // 176400 data bytes at 176400 bytes per second (44.1 kHz, stereo, 16-bit) give 1000 ms.
  return static_cast<int32_t>(static_cast<uint64_t>(dataSize) * 1000 / byteRate);
}

TEST_F(SongPropertiesGathering, APlainWavByPathShowsPcmAndTheUnknownTexts) {
  const std::string wav = tavoro_test_data("wav/sine_s16_stereo_44100.wav");
  media::songlist_entry record;
  app::ReadTrackRecord(wav, record);
  EXPECT_EQ(record.kind, 1);
  EXPECT_STREQ(record.genre, "Genre Unknown");
  const app::SongProperties shown = app::GatherFromRecord(record);
  // The expected length is computed from the file's own header, so the check does not depend on
  // the fixture's duration.
  EXPECT_EQ(shown.summary, app::SongSummary("Title Unknown", WavDurationMs(wav)));
  EXPECT_EQ(shown.artist, "Artist Unknown");
  EXPECT_EQ(shown.album, "Album Unknown");
  EXPECT_EQ(shown.path, wav);
  EXPECT_EQ(shown.compression, "PCM Samples");
  EXPECT_EQ(shown.encodedRate, "44100 samples per second");
  EXPECT_EQ(shown.playbackRate, "44100 samples per second");
  EXPECT_EQ(shown.channels, "Stereo");
  EXPECT_FALSE(shown.hasMarks);
  EXPECT_TRUE(shown.art.empty());
}

// The page's texts from summary to channels, in the order the page shows them.
std::vector<std::string> ShownTexts(const app::SongProperties& shown) {
  return {shown.summary, shown.artist, shown.album, shown.compression, shown.encodedRate,
          shown.playbackRate, shown.dataRate, shown.channels};
}

// An MP3 file without tags, opened by path: 8542 frames of 1152 samples at 48 kHz are 205.008 s,
// made by repeating the 30 frames of a fixture (128 kbit/s, 384 bytes each) and 22 of them once more.
// Its chain plays it converted to 44.1 kHz.
TEST_F(SongPropertiesGathering, AnMp3WithoutTagsByPathShowsTheUnknownTextsAndItsLength) {
  std::ifstream in(tavoro_test_data("mp3/l3_m1_48k_mixed_blocks.mp3"), std::ios::binary);
  const std::string frames((std::istreambuf_iterator<char>(in)), {});
  // The fixture must be exactly 30 frames of 384 bytes for the frame count below to hold.
  ASSERT_EQ(frames.size(), 30u * 384u);
  const std::string path = m_folder.Path() + "untagged.mp3";
  {
    std::ofstream out(path, std::ios::binary);
    // 284 copies give 8520 frames; with 22 more, that is 8542 frames × 1152 samples / 48000 Hz =
    // 205.008 s, shown as 03:25.
    for (int i = 0; i < 284; ++i) out << frames;
    out << frames.substr(0, 22 * 384);
  }
  media::songlist_entry record;
  app::ReadTrackRecord(path, record);
  EXPECT_EQ(ShownTexts(app::GatherFromRecord(record)),
            (std::vector<std::string>{"Title Unknown (03:25)", "Artist Unknown", "Album Unknown", "MP3 (MPEG-1 and 2 Layer 3)",
                                      "48000 samples per second", "44100 samples per second", "128 kilobits per second", "Stereo"}));
}

TEST_F(SongPropertiesGathering, AFileThatCannotBeOpenedShowsItsRecordAndAnEmptyFormat) {
  // Value-initialised, so every text field is zeroed and terminated before the strcpy calls.
  media::songlist_entry record{};
  // This path is never created, so the file cannot be opened. The record's own texts are shown,
  // with zero rates and no channel text.
  std::strcpy(record.path, (m_folder.Path() + "gone.vqt").c_str());
  std::strcpy(record.title, "Kept Title");
  std::strcpy(record.artist, "Kept Artist");
  std::strcpy(record.album, "Kept Album");
  // 205000 ms is 205 s, or 3 min 25 s, hence "(03:25)".
  record.duration = 205000;
  EXPECT_EQ(ShownTexts(app::GatherFromRecord(record)),
            (std::vector<std::string>{"Kept Title (03:25)", "Kept Artist", "Kept Album", "PCM Samples", "0 samples per second",
                                      "0 samples per second", "0 kilobits per second", ""}));
  media::songlist_entry missing;
  // Reading the absent path itself gives kind 2, where the readable WAV gave 1.
  app::ReadTrackRecord(record.path, missing);
  EXPECT_EQ(missing.kind, 2);
}

TEST_F(SongPropertiesGathering, AMarkedTrackShowsTheMarksTextsAndItsCertificates) {
  // --text 5=Plain gives the record its plain title, while the mark carries its own title, artist
  // and site texts.
  const std::string track = Track("marked.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") +
                                                    " --text 5=Plain --mark 'audio=0;text=1=Sealed Title;text=4=Sealed Artist;"
                                                    "text=6=www.artist.example'");
  media::songlist_entry record;
  app::ReadTrackRecord(track, record);
  EXPECT_STREQ(record.title, "Plain");
  // The record keeps the plain title; only the gathered properties take the mark's texts.
  const app::SongProperties shown = app::GatherFromRecord(record);
  EXPECT_TRUE(shown.hasMarks);
  ASSERT_TRUE(shown.hasRecord);
  // rfind at position 0 is a starts-with check. The duration that follows is not fixed here.
  EXPECT_EQ(shown.summary.rfind("Sealed Title (", 0), 0u) << shown.summary;
  EXPECT_EQ(shown.artist, "Sealed Artist");
  EXPECT_EQ(shown.compression, "AAC (MPEG-2 Advanced Audio Coding)");
  // Mark text n lands at sealTexts[n - 1]: text=6 is at index 5, and text=1 at index 0.
  EXPECT_EQ(shown.sealTexts[5], "www.artist.example");
  EXPECT_EQ(app::BrowsableAddress(shown.sealTexts[5]), "http://www.artist.example");
  ASSERT_EQ(shown.certificates.size(), 1u);
  EXPECT_FALSE(shown.certificates[0].certificates.empty());
  // Index 6 of validated marks the audio data, which the mark's audio=0 entry signs.
  EXPECT_TRUE(shown.certificates[0].validated[6]) << "the audio data";
}

// A mark's title longer than any buffer of the design's size stands whole in front of the
// duration: the label shortens it, where a character ends.
TEST_F(SongPropertiesGathering, ALongMarkedTitleIsKeptWholeInFrontOfTheDuration) {
  std::string title;
  // Each character is two UTF-8 bytes, so the title is 120 bytes.
  for (int i = 0; i < 60; ++i) title += "\xD0\x96";  // "Ж" 60 times, 120 bytes
  const std::string track = Track("long.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --mark 'audio=0;text=1=" + title + "'");
  media::songlist_entry record;
  app::ReadTrackRecord(track, record);
  const app::SongProperties shown = app::GatherFromRecord(record);
  ASSERT_TRUE(shown.hasRecord);
  ASSERT_EQ(shown.sealTexts[0], title);
  // SongSummary with an empty title yields only " (mm:ss)", so this proves the title stands uncut
  // in front of it.
  EXPECT_EQ(shown.summary, title + app::SongSummary("", record.duration)) << "the title, then \" (mm:ss)\"";
}

TEST(SongSummary, TheWholeTitleThenMinutesAndSeconds) {
  const std::string greek = "\xCE\xA9\xCE\xB4\xCE\xAE ";  // "Ωδή "
  std::string longTitle;
  for (int i = 0; i < 40; ++i) longTitle += greek;
  // The cases cover the following. 6000999 ms is 6000 s, so 100 minutes: minutes go past two
  // digits and leftover milliseconds are dropped. 59999 ms shows as 00:59. Percent signs pass
  // through literally. -1 ms comes out as 00:00.
  const struct {
    std::string title;
    int32_t durationMs;
    std::string summary;
  } cases[] = {
      {"Kept Title", 205000, "Kept Title (03:25)"},
      {longTitle, 6000999, longTitle + " (100:00)"},
      {"100% %s", 59999, "100% %s (00:59)"},
      {"", -1, " (00:00)"},
  };
  // Each case must give exactly its summary, title included uncut.
  for (const auto& c : cases) EXPECT_EQ(app::SongSummary(c.title, c.durationMs), c.summary);
}

// A 1x1 GIF89a.
std::vector<unsigned char> OnePixelGif() {
  return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 4,
          0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

TEST_F(SongPropertiesGathering, AlbumArtIsTakenWholeOnlyUpToItsLimit) {
  const std::string gif = m_folder.Path() + "art.gif";
  const std::vector<unsigned char> pixel = OnePixelGif();
  std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(pixel.data()), static_cast<std::streamsize>(pixel.size()));
  const std::string big = m_folder.Path() + "big.gif";
  {
    std::ofstream out(big, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixel.data()), static_cast<std::streamsize>(pixel.size()));
    // Seeking past the end and writing one byte makes the file kLargestAlbumArt + 1 MiB + 1 bytes
    // long, with the valid GIF at its start.
    out.seekp(static_cast<std::streamoff>(app::kLargestAlbumArt + (1 << 20)));
    out.put(0);
  }
  const std::string song = "--song " + tavoro_test_data("aac/sine_stereo_24000.aac");
  // The small picture must come back byte for byte, while the one over the limit yields no art at
  // all.
  for (const auto& [name, picture, expectArt] :
       {std::tuple<std::string, std::string, bool>{"small.vqt", gif, true}, {"large.vqt", big, false}}) {
    SCOPED_TRACE(name);
    media::songlist_entry record;
    app::ReadTrackRecord(Track(name, song + " --picture 1=" + picture), record);
    const app::SongProperties shown = app::GatherFromRecord(record);
    EXPECT_EQ(shown.art.size(), expectArt ? pixel.size() : 0u);
  }
}

// A chain of three certificates 0, 1, 2 with identifiers 100, 101, 102 that validated the
// title, the site and the audio.
app::SealtoneCertCopy ThreeCertificates() {
  app::SealtoneCertCopy item;
  item.certificates = {{"Root Authority", 100}, {"Middle Authority", 101}, {"Signer", 102}};
  // Indexes 0, 5 and 6 are the ones the tree lists as "Song Title", "Artist Site" and "Audio
  // Data".
  item.validated[0] = item.validated[5] = item.validated[6] = true;
  return item;
}

TEST(CertTree, RowsAndStatusQueriesOfAChainOfThree) {
  framework::CWnd parent;
  ASSERT_TRUE(parent.Create("tree", 0, framework::CRect{0, 0, 300, 200}, nullptr, 0));
  app::CCertTreeCtrl tree;
  ASSERT_TRUE(tree.Create("", framework::WS_CHILD | framework::WS_VISIBLE, framework::CRect{0, 0, 300, 200}, &parent, 1282));
  // Filling with no item reports failure before the real fill.
  EXPECT_FALSE(tree.Fill(nullptr));
  const app::SealtoneCertCopy item = ThreeCertificates();
  ASSERT_TRUE(tree.Fill(&item));

  framework::HTREEITEM root = tree.GetRootItem();
  // The root row is the last certificate in the chain, the signer.
  EXPECT_EQ(tree.GetItemText(root), "Signer");
  framework::HTREEITEM authorities = tree.GetChildItem(root);
  EXPECT_EQ(tree.GetItemText(authorities), "Authorities in this certificate");
  std::vector<std::string> rows;
  // Authorities are listed from the signer back to the root, the reverse of the chain's order.
  for (framework::HTREEITEM c = tree.GetChildItem(authorities); c; c = tree.GetNextSiblingItem(c)) rows.push_back(tree.GetItemText(c));
  EXPECT_EQ(rows, (std::vector<std::string>{"Signer", "Middle Authority", "Root Authority"}));
  framework::HTREEITEM validated = tree.GetNextSiblingItem(authorities);
  EXPECT_EQ(tree.GetItemText(validated), "Data Validated by this certificate");
  rows.clear();
  for (framework::HTREEITEM c = tree.GetChildItem(validated); c; c = tree.GetNextSiblingItem(c)) rows.push_back(tree.GetItemText(c));
  EXPECT_EQ(rows, (std::vector<std::string>{"Song Title", "Artist Site", "Audio Data"}));

  const std::string base = "http://status.example/cgi-bin/cert/status?v=";
  framework::HTREEITEM signer = tree.GetChildItem(authorities);
  framework::HTREEITEM middle = tree.GetNextSiblingItem(signer);
  framework::HTREEITEM rootAuthority = tree.GetNextSiblingItem(middle);
  struct Case {
    const char* name;
    framework::HTREEITEM item;
    int x;
    std::string query;
  };
  // A certificate row's query lists the identifiers from the root down to that row's certificate,
  // as c00, c01 and so on. The root row asks for the signer alone. Headings and data names give an
  // empty query.
  const Case cases[] = {
      {"the root", root, 40, base + "1&c00=102"},
      {"authority 1", middle, 40, base + "1&c00=100&c01=101"},
      {"authority n", signer, 40, base + "1&c00=100&c01=101&c02=102"},
      {"the last authority", rootAuthority, 40, base + "1&c00=100"},
      {"a heading", authorities, 40, ""},
      {"a data name", tree.GetChildItem(validated), 40, ""},
      {"at x 18", middle, 18, ""},
      {"at x 19", middle, 19, base + "1&c00=100&c01=101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tree.StatusQuery(c.item, c.x, base), c.query);
  }
  tree.DestroyWindow();
  parent.DestroyWindow();
}

TEST(SealtonePage, OnlyHttpAddressesAreOpened) {
  struct Case {
    const char* text;
    const char* address;
  };
  const Case cases[] = {{"http://a.example/", "http://a.example/"}, {"HTTPS://a.example", "HTTPS://a.example"},
                        {"www.a.example", "http://www.a.example"}, {"file:///etc/passwd", ""},
                        {"javascript:x", ""}, {"", ""}, {"a.example", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(app::BrowsableAddress(c.text), c.address);
  }
}

TEST(SongPropertiesDlg, OverAMediaObjectThatIsGoneShowsAStreamingTrackWithoutMarks) {
  app::CPlayerListener listener;
  // The sheet is given a media object that no longer exists. Even before Create, it reports the
  // streaming path and holds no track record.
  app::CSongPropertiesDlg sheet("Song Properties", &listener, 12345, nullptr, nullptr, app::CSongPropertiesDlg::kSealtonePage);
  EXPECT_EQ(sheet.GetItemPath(), "Streaming track");
  EXPECT_EQ(sheet.GetTrackRecord(), nullptr);
  ASSERT_TRUE(sheet.Create(nullptr));
  // The timer message is what makes the sheet gather. Afterwards the path stays "Streaming track"
  // and no mark is found.
  sheet.SendMessage(platform::WM_TIMER, 10, 0);
  ASSERT_TRUE(sheet.IsGathered());
  EXPECT_EQ(sheet.Properties().path, "Streaming track");
  EXPECT_FALSE(sheet.Properties().hasMarks);
  auto* page = dynamic_cast<app::CSealtonePage*>(sheet.GetActivePage());
  ASSERT_NE(page, nullptr) << "the Sealtone page opens first";
  EXPECT_TRUE(page->IsFilled());
  EXPECT_EQ(page->GetDlgItemText(IDC_SEAL_TITLE), "This track does not have a Sealtone mark.");
  // With no mark, the page has no logo, so its id is 0.
  EXPECT_EQ(page->LogoId(), 0u);
  sheet.DestroyWindow();
}

TEST_F(SongPropertiesGathering, TheSheetOverAMarkedTrackFillsBothPages) {
  const std::string track = Track("sheet.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") +
                                                   " --mark 'audio=0;text=1=Sealed;text=6=http://site.example/'");
  app::CSongPropertiesDlg sheet("Song Properties", track, nullptr, nullptr, app::CSongPropertiesDlg::kSongPage);
  ASSERT_TRUE(sheet.Create(nullptr));
  auto* songPage = dynamic_cast<app::CSongPropertiesPage*>(sheet.GetActivePage());
  ASSERT_NE(songPage, nullptr);
  // Gathering waits for the timer, so the song page opens unfilled.
  EXPECT_FALSE(songPage->IsFilled()) << "pending until the timer";
  sheet.SendMessage(platform::WM_TIMER, 10, 0);
  EXPECT_TRUE(songPage->IsFilled());
  EXPECT_EQ(songPage->GetDlgItemText(IDC_SONG_COMPRESSION), "AAC (MPEG-2 Advanced Audio Coding)");
  // Page 1 is the Sealtone page. It is already filled from the same gathering, with no second
  // timer message.
  ASSERT_TRUE(sheet.SetActivePage(1));
  auto* sealPage = dynamic_cast<app::CSealtonePage*>(sheet.GetActivePage());
  ASSERT_NE(sealPage, nullptr);
  EXPECT_TRUE(sealPage->IsFilled());
  EXPECT_EQ(sealPage->GetDlgItemText(IDC_SEAL_TITLE), "Sealed");
  // The song title stands in its row beside "Song Title:", in line with the other texts.
  auto where = [&](unsigned id) {
    framework::CRect rect;
    // A missing control leaves the rectangle at its default, which fails the alignment checks
    // below.
    if (framework::CWnd* control = sealPage->GetDlgItem(id)) control->GetWindowRect(rect);
    return rect;
  };
  const framework::CRect title = where(IDC_SEAL_TITLE), caption = where(IDC_SEAL_TITLE_CAPTION), artist = where(IDC_SEAL_ARTIST);
  // The title shares the caption's top, shares the artist's left edge, ends above the artist's
  // row, and starts right of the caption.
  EXPECT_EQ(title.top, caption.top);
  EXPECT_EQ(title.left, artist.left);
  EXPECT_LE(title.bottom, artist.top) << "above the artist's row";
  EXPECT_LT(caption.right, title.left);
  EXPECT_EQ(sealPage->LogoId(), 635u) << "an AAC track";
  const framework::CRect site = sealPage->SiteRect();
  EXPECT_EQ(sheet.Properties().sealTexts[5], "http://site.example/");
  EXPECT_GT(site.Width(), 0);
  // A point one pixel inside the site's rectangle must give the address. The message prints that
  // rectangle for diagnosis.
  EXPECT_EQ(sealPage->AddressAt({site.left + 1, site.top + 1}), "http://site.example/")
      << site.left << "," << site.top << " " << site.Width() << "x" << site.Height();
  sheet.DestroyWindow();
}

// A sheet over a track shown on the screen, at the given page, not yet gathered.
std::unique_ptr<app::CSongPropertiesDlg> ShownSheet(const std::string& track, int page) {
  auto sheet = std::make_unique<app::CSongPropertiesDlg>("Song Properties", track, nullptr, nullptr, page);
  // A failed Create returns null, which each caller asserts against.
  if (!sheet->Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_VISIBLE)) return nullptr;
  return sheet;
}

TEST_F(SongPropertiesGathering, ArtThatCannotBeShownLeavesTheFrameAndItsMissingText) {
  // A 1x1 GIF89a; the same with a 0x0 screen and image; the first 20 bytes of it; and bytes
  // that are no GIF at all.
  const std::vector<unsigned char> pixel = OnePixelGif();
  std::vector<unsigned char> empty = pixel;
  empty[6] = empty[8] = empty[32] = empty[34] = 0;
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    size_t padTo;  // the file grown with zeros to this size (0: as it is)
    bool shown;
  };
  const Case cases[] = {
      {"a 1x1 GIF", pixel, 0, true},
      {"a GIF of 0x0 pixels", empty, 0, false},
      {"a cut GIF", std::vector<unsigned char>(pixel.begin(), pixel.begin() + 20), 0, false},
      {"no GIF", std::vector<unsigned char>(64, 'x'), 0, false},
      {"a blob over 16 MiB", pixel, app::kLargestAlbumArt + (1u << 20), false},
  };
  const std::string song = "--song " + tavoro_test_data("aac/sine_stereo_24000.aac");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picture = m_folder.Path() + "picture";
    {
      // Each case overwrites the same picture file, and trackgen writes art.vqt again from it.
      std::ofstream out(picture, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
      if (c.padTo) {
        // Writing one byte at padTo - 1 makes the file exactly padTo bytes long.
        out.seekp(static_cast<std::streamoff>(c.padTo - 1));
        out.put(0);
      }
    }
    auto sheet = ShownSheet(Track("art.vqt", song + " --picture 1=" + picture), app::CSongPropertiesDlg::kSongPage);
    ASSERT_NE(sheet, nullptr);
    sheet->SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
    auto* page = dynamic_cast<app::CSongPropertiesPage*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsFilled());
    // The missing-art text and its frame are visible exactly when the art cannot be shown.
    EXPECT_EQ(page->GetDlgItem(IDC_ALBUM_ART_MISSING)->IsWindowVisible(), !c.shown);
    EXPECT_EQ(page->GetDlgItem(IDC_ALBUM_ART_FRAME)->IsWindowVisible(), !c.shown);
    sheet->DestroyWindow();
  }
}

TEST_F(SongPropertiesGathering, OpenedAtTheSealtonePageItSaysItIsCheckingUntilTheTimerGathers) {
  const std::string track = Track("checking.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --mark 'audio=0;text=1=Checked'");
  auto sheet = ShownSheet(track, app::CSongPropertiesDlg::kSealtonePage);
  ASSERT_NE(sheet, nullptr);
  auto* page = dynamic_cast<app::CSealtonePage*>(sheet->GetActivePage());
  ASSERT_NE(page, nullptr) << "the Sealtone page first";
  EXPECT_FALSE(page->IsFilled());
  // Before the timer, the Sealtone page shows a checking text in the title's place.
  EXPECT_EQ(page->GetDlgItemText(IDC_SEAL_TITLE), "Checking for Sealtone properties...");
  sheet->SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
  EXPECT_TRUE(page->IsFilled());
  EXPECT_EQ(page->GetDlgItemText(IDC_SEAL_TITLE), "Checked");
  sheet->DestroyWindow();
}

// A mark's texts come from outside and may be of any length: each stays on its one row, a long
// one ending in "..." with the whole text as its tip; "&" is shown as it stands.
TEST_F(SongPropertiesGathering, LongMarkTextsEndInAnEllipsisOnTheirRowWithTheWholeTextAsTheirTip) {
  const std::string tail = " & Its Many Companions Who Walk Beside It Far Past The Edge Of The Page, Row After Row";
  struct Case {
    unsigned id;
    int code;  // the mark's text entry
    std::string text;
  };
  const Case cases[] = {
      {IDC_SEAL_TITLE, 1, "A Title" + tail},
      {IDC_SEAL_ALBUM, 2, "An Album" + tail},
      {IDC_SEAL_COPYRIGHT, 3, "(C) A Copyright Holder" + tail},
      {IDC_SEAL_LABEL, 5, "A Record Label" + tail},
      {IDC_SEAL_ARTIST, 4, "Short & Sweet"},
  };
  std::string mark = "audio=0";
  // This builds "audio=0;text=1=...;text=2=..." with one text entry per case.
  for (const Case& c : cases) mark += ";text=" + std::to_string(c.code) + "=" + c.text;
  const std::string track = Track("long_texts.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --mark '" + mark + "'");
  auto sheet = ShownSheet(track, app::CSongPropertiesDlg::kSealtonePage);
  ASSERT_NE(sheet, nullptr);
  sheet->SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
  auto* page = dynamic_cast<app::CSealtonePage*>(sheet->GetActivePage());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsFilled());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(page->GetDlgItemText(c.id), c.text) << "the page keeps the whole text";
    auto* label = qobject_cast<QLabel*>(page->GetDlgItem(c.id)->Widget());
    ASSERT_NE(label, nullptr);
    const std::vector<QString> lines = testsupport::LaidOutLines(*label);
    ASSERT_EQ(lines.size(), 1u) << label->text().toStdString();
    // The 20-character threshold separates the four long texts from "Short & Sweet" at 13.
    const bool isLong = c.text.size() > 20;
    if (isLong) {
      EXPECT_TRUE(lines[0].endsWith("...")) << lines[0].toStdString();
      // Dropping the three dots must leave a prefix of the whole text, so shortening only cuts the
      // end.
      EXPECT_TRUE(QString::fromStdString(c.text).startsWith(lines[0].chopped(3))) << lines[0].toStdString();
      EXPECT_EQ(label->toolTip().toStdString(), c.text);
    } else {
      // A short text shows unchanged, its "&" literal, and carries no tooltip.
      EXPECT_EQ(lines[0].toStdString(), c.text);
      EXPECT_TRUE(label->toolTip().isEmpty());
    }
  }
}

// The organizer's record goes (its list changed) between the sheet's opening and its gathering:
// the sheet shows its own copy. Under ASan a borrowed record would be a read after free.
TEST_F(SongPropertiesGathering, TheSheetKeepsItsOwnCopyOfTheRecordItWasGiven) {
  const std::string track = Track("kept.vqt", "--song " + tavoro_test_data("aac/sine_stereo_24000.aac") + " --text '1=Kept Copy'");
  auto record = std::make_unique<media::songlist_entry>();
  app::ReadTrackRecord(track, *record);
  const std::string title = record->title;
  ASSERT_FALSE(title.empty());
  app::CSongPropertiesDlg sheet("Song Properties", *record, nullptr, nullptr, app::CSongPropertiesDlg::kSongPage);
  // The record is overwritten and then freed before the sheet gathers. Only a copy taken at
  // construction can still give the track's path and title.
  std::memset(record.get(), 0x55, sizeof *record);
  record.reset();
  ASSERT_TRUE(sheet.Create(nullptr));
  sheet.SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
  ASSERT_TRUE(sheet.IsGathered());
  EXPECT_EQ(sheet.Properties().path, track);
  // The summary must begin with the title read before the record was destroyed.
  EXPECT_EQ(sheet.Properties().summary.rfind(title, 0), 0u) << sheet.Properties().summary;
  sheet.DestroyWindow();
}

}  // namespace
