// Importing play lists of other programs: the line reader on every split of its input, and whole
// imports of M3U and text lists into a SongList folder, each saved ".qsl" read back by a reader of
// the file layout written here, apart from the product's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/organizer_song_list.h"
#include "organizer/import_lines.h"
#include "organizer/track_list_import.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"
#include "support/saved_track_list.h"
#include "support/test_data_dir.h"

namespace {

using organizer::ImportLine;
using organizer::ImportLineKind;
using organizer::TrackListImportUser;

// TAVORO_TEST_DATA comes from the build; every track SetUp creates is a copy of this file, so each
// names real audio.
std::string ImportFixtureWav() { return std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav"; }

// Creates the parent folders first so that lists can be written into folders that do not exist
// yet; binary mode keeps CR LF, UTF-16 bytes and NULs exactly as given.
void WriteImportFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

using testsupport::ReadImportFile;
using testsupport::ReadSavedTrackList;
using testsupport::SavedTrackList;

// Answers the import's questions from a script and records what it was asked.
class ScriptedImportUser : public TrackListImportUser {
 public:
  // Answers are taken from the front, one for each missing line asked about.
  std::deque<MissingAnswer> missingAnswers;  // Remove when none is left
  // Returned by every Search; nullopt stands for a search that found nothing.
  std::optional<std::string> searchResult;
  // Returned when a search finds nothing; true drops the line and goes on, false ends the import.
  bool continueWithoutTrack = true;
  std::deque<std::string> names;             // cancel when none is left
  std::deque<bool> overwriteAnswers;         // No when none is left

  // Each is filled in call order, and the tests compare them whole.
  std::vector<std::string> missingAsked, namesProposed, overwriteAsked, added, saveFailures;
  // Left empty when the list opened; otherwise the latest path and cause.
  std::string openFailure, openCause;

  void ReportOpenFailure(const std::string& path, const std::string& cause) override {
    openFailure = path;
    openCause = cause;
  }
  // Records the path before answering, so missingAsked lists every line asked about even when the
  // script has run out.
  MissingAnswer AskMissing(const std::string& path) override {
    missingAsked.push_back(path);
    if (missingAnswers.empty()) return MissingAnswer::kRemove;
    const MissingAnswer answer = missingAnswers.front();
    missingAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> SearchForTrack(const std::string&, const std::string&) override { return searchResult; }
  bool AskContinueWithoutTrack() override { return continueWithoutTrack; }
  // count must be the number of tracks added so far: 1 on the first call, growing by one on each.
  void OnTrackAdded(const std::string& path, int count) override {
    added.push_back(path);
    EXPECT_EQ(count, static_cast<int>(added.size()));
  }
  // Records the name as it was proposed, before replacing it; a later call shows the name the
  // import proposes again after a refused overwrite.
  bool AskName(std::string& name) override {
    namesProposed.push_back(name);
    if (names.empty()) return false;
    name = names.front();
    names.pop_front();
    return true;
  }
  // Every path is recorded, whatever the answer, so the tests can see which existing lists were
  // asked about.
  bool AskOverwrite(const std::string& path) override {
    overwriteAsked.push_back(path);
    if (overwriteAnswers.empty()) return false;
    const bool answer = overwriteAnswers.front();
    overwriteAnswers.pop_front();
    return answer;
  }
  void ReportSaveFailure(const std::string& path) override { saveFailures.push_back(path); }
};

// ---- The line reader ----

// text (UTF-8, characters of the Basic Multilingual Plane) as UTF-16 bytes of either order.
std::string Utf16(const std::string& text, bool bigEndian) {
  std::string bytes;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t code = lead;
    size_t length = 1;
    // A lead of 0xE0 or above starts three bytes; the mark EF BB BF decodes to 0xFEFF, which
    // becomes FF FE or FE FF.
    if (lead >= 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      code = lead & 0x1F;
      length = 2;
    }
    // Each continuation byte adds its low six bits; since sequences are at most three bytes, the
    // code always fits in 16 bits.
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    const char high = static_cast<char>(code >> 8), low = static_cast<char>(code & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

std::string Repeated(const std::string& text, size_t times) {
  std::string repeated;
  for (size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Hands the bytes to one reader in slices of piece bytes, the last one possibly shorter, and
// returns every line the sink saw. Finish is needed to get the final line when it has no line end,
// and any partial character left over.
std::vector<ImportLine> ReadLinesInPieces(const std::string& bytes, size_t piece) {
  std::vector<ImportLine> lines;
  organizer::ImportLineReader reader;
  const auto sink = [&lines](const ImportLine& line) {
    lines.push_back(line);
    return true;
  };
  // substr clamps at the end, so the last slice is simply shorter than piece.
  for (size_t at = 0; at < bytes.size(); at += piece) reader.Feed(std::string_view(bytes).substr(at, piece), sink);
  reader.Finish(sink);
  return lines;
}

struct LineCase {
  const char* label;
  std::string bytes;
  std::vector<std::pair<ImportLineKind, std::string>> expected;
};

// Every case runs at each split size, so a CR LF, a byte-order mark, a UTF-16 pair or a %xx escape
// cut between Feed calls must yield the same lines as the whole buffer does.
TEST(ImportLineReaderTest, LinesAreTheSameWhereverTheBytesAreSplit) {
  testsupport::ScopedLocale locale("en_US");  // Windows-1252
  using K = ImportLineKind;
  // 511 bytes is the longest line the cases expect to be kept; at 512 the line is refused, and
  // reading resumes after its line end.
  const std::string longest(511, 'x');
  const std::vector<LineCase> cases = {
      {"LF and CR LF", "a\r\nb\nc\r\n", {{K::kPath, "a"}, {K::kPath, "b"}, {K::kPath, "c"}}},
      {"no final line end", "a\nb", {{K::kPath, "a"}, {K::kPath, "b"}}},
      {"a lone CR inside a line stays", "a\rb\n", {{K::kPath, "a\rb"}}},
      {"comments and empty lines", "#EXTM3U\n\n#EXTINF:12,X\r\n\r\nx", {{K::kComment, "#EXTM3U"}, {K::kEmpty, ""}, {K::kComment, "#EXTINF:12,X"}, {K::kEmpty, ""}, {K::kPath, "x"}}},
      {"byte-order mark before the first line only", "\xEF\xBB\xBF#EXTM3U\n\xEF\xBB\xBFx\n", {{K::kComment, "#EXTM3U"}, {K::kPath, "?x"}}},
      {"UTF-8 to the code page", "Caf\xC3\xA9\n", {{K::kPath, "Caf\xE9"}}},
      {"code page kept", "Caf\xE9\r\n", {{K::kPath, "Caf\xE9"}}},
      {"511 bytes kept, with or without CR", longest + "\n" + longest + "\r\n", {{K::kPath, longest}, {K::kPath, longest}}},
      {"512 bytes refused", longest + "y\r\nz", {{K::kRefused, ""}, {K::kPath, "z"}}},
      {"a long line refused whole", std::string(5000, 'q') + "\r\nz\n", {{K::kRefused, ""}, {K::kPath, "z"}}},
      {"mark and 511 bytes", "\xEF\xBB\xBF" + longest + "\r\n", {{K::kPath, longest}}},
      {"a NUL refuses the line", std::string("a\0b\nc", 5), {{K::kRefused, ""}, {K::kPath, "c"}}},
      {"addresses", "http://radio.example.com:8000/stream.mp3\nHTTPS://h/x\nmms://h/x\nc:\\x.mp3\n://x\n",
       {{K::kLocator, "http://radio.example.com:8000/stream.mp3"}, {K::kLocator, "HTTPS://h/x"}, {K::kLocator, "mms://h/x"},
        {K::kPath, "c:\\x.mp3"}, {K::kPath, "://x"}}},
      {"file URLs of this machine", "file:///m/Caf%C3%A9.mp3\nfile://localhost/m/with%20space.mp3\r\nFILE://LocalHost/m/x.mp3\nfile:/m/one%20slash.mp3\n",
       {{K::kPath, "/m/Caf\xE9.mp3"}, {K::kPath, "/m/with space.mp3"}, {K::kPath, "/m/x.mp3"}, {K::kPath, "/m/one slash.mp3"}}},
      {"a file URL decoded once, its bytes read as any line's", "file:///m/x%2541.mp3\nfile:///m/Caf%E9.mp3\nfile:///m/a%5Cb.mp3\n",
       {{K::kPath, "/m/x%41.mp3"}, {K::kPath, "/m/Caf\xE9.mp3"}, {K::kPath, "/m/a\\b.mp3"}}},
      {"file URLs naming no file here", "file:///m/a%00b.mp3\nfile:///m/a%G1.mp3\nfile:///m/a%4\nfile:///m/a%\nfile://server/m/a.mp3\nfile://localhost\n",
       {{K::kBadFileUrl, "file:///m/a%00b.mp3"}, {K::kBadFileUrl, "file:///m/a%G1.mp3"}, {K::kBadFileUrl, "file:///m/a%4"},
        {K::kBadFileUrl, "file:///m/a%"}, {K::kBadFileUrl, "file://server/m/a.mp3"}, {K::kBadFileUrl, "file://localhost"}}},
      {"file: without a slash is a relative path", "file:a.mp3\n", {{K::kPath, "file:a.mp3"}}},
      // The longest path an entry holds, every byte escaped, is kept; one byte more is refused.
      {"an escaped path of 511 bytes", "\xEF\xBB\xBF" "file://localhost/" + Repeated("%78", 510) + "\r\nfile:///" + Repeated("%78", 511) + "\r\n",
       {{K::kPath, "/" + std::string(510, 'x')}, {K::kRefused, ""}}},
      {"UTF-16 little-endian", Utf16("\uFEFFa\r\nCaf\u00E9\n#x", false), {{K::kPath, "a"}, {K::kPath, "Caf\xE9"}, {K::kComment, "#x"}}},
      {"UTF-16 big-endian", Utf16("\uFEFFa\nb", true), {{K::kPath, "a"}, {K::kPath, "b"}}},
      {"a lone UTF-16 byte at the end", Utf16("\uFEFFa\n", false) + "b", {{K::kPath, "a"}, {K::kPath, "?"}}},
      {"a mark alone", "\xFF\xFE", {}},
      {"one byte", "a", {{K::kPath, "a"}}},
      {"empty file", "", {}},
      {"one line end", "\n", {{K::kEmpty, ""}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Sizes 1, 2, 3 and 7 cut through marks, pairs and escapes; 512 and 4096 lie at and beyond the
    // line limit.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{512}, size_t{4096}}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      const std::vector<ImportLine> lines = ReadLinesInPieces(c.bytes, piece);
      // ASSERT stops this split size before the loop below could index past the shorter vector.
      ASSERT_EQ(lines.size(), c.expected.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].kind, c.expected[i].first) << "line " << i;
        EXPECT_EQ(lines[i].text, c.expected[i].second) << "line " << i;
      }
    }
  }
}

// The sink stops the reading on the second line, so neither the third line nor the unfinished "d"
// may reach it, and Finish must report the stop too.
TEST(ImportLineReaderTest, ASinkThatStopsEndsTheReading) {
  organizer::ImportLineReader reader;
  int seen = 0;
  // True only for the first line, since seen is 1 then; it becomes false on the second.
  const auto sink = [&seen](const ImportLine&) { return ++seen < 2; };
  EXPECT_FALSE(reader.Feed("a\nb\nc\nd", sink));
  EXPECT_FALSE(reader.Finish(sink));
  EXPECT_EQ(seen, 2);
}

// Candidates are expected in order: the line as written, then, only if it holds a '\', the line
// with '\' as separator. Relative lines are joined to the list folder, and "." and ".." are folded
// (one ".." from "/lists" gives "/up.mp3"; extra ones stop at the root).
TEST(ImportPathsTest, LinesResolveAgainstTheListFolderAndNamesComeFromTheFile) {
  // The line as written first; with a '\', then the line as a list written on Windows means it.
  const struct {
    const char* line;
    std::vector<std::string> expected;
  } lines[] = {
      {"a.mp3", {"/lists/a.mp3"}},
      {"sub\\b.mp3", {"/lists/sub\\b.mp3", "/lists/sub/b.mp3"}},
      {"sub/b.mp3", {"/lists/sub/b.mp3"}},
      {"/music/c.mp3", {"/music/c.mp3"}},
      {"\\music\\c.mp3", {"/lists/\\music\\c.mp3", "/music/c.mp3"}},
      {"../up.mp3", {"/up.mp3"}},
      {"./sub/../a.mp3", {"/lists/a.mp3"}},
      {"..\\..\\..\\root.mp3", {"/lists/..\\..\\..\\root.mp3", "/root.mp3"}},
      {"/music//x/./y.mp3", {"/music/x/y.mp3"}},
      {"/home/u/odd/AC\\DC.mp3", {"/home/u/odd/AC\\DC.mp3", "/home/u/odd/AC/DC.mp3"}},
      {"C:\\Music\\x.mp3", {"/lists/C:\\Music\\x.mp3", "/lists/C:/Music/x.mp3"}},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(organizer::ImportLinePaths(c.line, "/lists"), c.expected);
  }
  const struct {
    std::string path;
    std::string expected;
  } names[] = {
      {"/l/Party.List.txt", "Party.List"},
      {"/l/Party", ""},
      {"/l.d/Party", ""},
      {"/l/party.m3u", "party"},
      {"/l/.m3u", ""},
      {"/l/" + std::string(60, 'n') + ".m3u", std::string(39, 'n')},
  };
  // The proposed name strips only an extension of the file name itself (a dot in the folder does
  // not count), is empty when there is no stem or extension, and keeps at most 39 bytes: 60 'n'
  // give 39.
  for (const auto& c : names) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(organizer::ProposedTrackListName(c.path), c.expected);
  }
  EXPECT_EQ(organizer::ImportListFolder("/a/b/c.m3u"), "/a/b");
  // The name after the last '/' or '\', so a Windows-style line still shows just the file.
  EXPECT_EQ(organizer::MissingTrackFileName("/a/sub\\b.mp3"), "b.mp3");
}

// ---- Whole imports ----

// A path as a file URL's path, as Linux players write it: every byte but letters, digits, "-._~"
// and '/' escaped.
std::string EscapedPath(const std::string& path) {
  // For example the space of "with space" becomes %20, the two UTF-8 bytes C3 A9 become %C3%A9,
  // and '%' becomes %25, so "x%41" comes back unchanged after a single decoding.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : path) {
    // Comparing as unsigned puts every byte of 0x80 and above outside the letter and digit ranges,
    // so each is escaped.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || std::string_view("-._~/").find(c) != std::string_view::npos) {
      escaped += c;
    } else {
      // High nibble first, then low: 0xE9 gives "%E9".
      escaped += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  return escaped;
}

// A track named in Czech, Polish, Greek, Russian and Japanese.
const std::string kScriptTrack = "Dvo\xC5\x99\xC3\xA1k \xC5\x81\xC3\xB3" "d\xC5\xBA \xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC.wav";

class TrackListImportTest : public ::testing::Test {
 protected:
  // The lists folder holds the lists and relative tracks, music and odd hold the absolute ones,
  // and SongList is where imports save. Both odd/AC\DC.wav and odd/AC/DC.wav exist so a test can
  // tell which reading of a backslash line won; x%41.wav checks that escapes are decoded only
  // once.
  void SetUp() override {
    ASSERT_FALSE(m_temp.Path().empty());
    m_root = m_temp.Path();
    m_songLists = m_root + "SongList/";
    std::filesystem::create_directories(m_songLists);
    for (const std::string& track :
         std::vector<std::string>{"lists/a.wav", "lists/sub/b.wav", "music/c.wav", "lists/Caf\xC3\xA9.wav", "lists/" + kScriptTrack,
                                  "music/with space.wav", "lists/x%41.wav", "odd/AC\\DC.wav", "odd/AC/DC.wav", "lists/AC\\DC.wav"}) {
      std::filesystem::create_directories(std::filesystem::path(m_root + track).parent_path());
      std::filesystem::copy_file(ImportFixtureWav(), m_root + track);
    }
    // A real file that is not a track, so a line naming it must be left out.
    WriteImportFile(m_root + "lists/notes.txt", "not a track\n");
  }

  // Writes the list into lists/ so its relative lines resolve there, imports into a new empty
  // target, and returns the saved .qsl path, or nullopt when nothing was saved.
  std::optional<std::string> Import(const std::string& listName, const std::string& bytes, ScriptedImportUser& user) {
    WriteImportFile(m_root + "lists/" + listName, bytes);
    media::COrganizerSongList target;
    return organizer::ImportTrackList(target, m_root + "lists/" + listName, m_songLists, user);
  }

  testsupport::TempFolder m_temp;
  std::string m_root;
  std::string m_songLists;
};

TEST_F(TrackListImportTest, ListsOfEveryKindSaveTheirTracksInOrder) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> expected;  // below the sandbox
    std::vector<std::string> missing;   // asked, below the sandbox
  };
  // The user's code page: Windows-1252 where the locale names none, else UTF-8, where an earlier
  // list's Windows-1252 line is read as such and every script is kept.
  const struct {
    const char* locale;
    std::string cafe;
  } locales[] = {{"en_US", "lists/Caf\xE9.wav"}, {"C.UTF-8", "lists/Caf\xC3\xA9.wav"}};
  // Counts across both locales, so every case saves under a new name and no overwrite question
  // comes up.
  int n = 0;
  for (const auto& l : locales) {
  SCOPED_TRACE(l.locale);
  testsupport::ScopedLocale locale(l.locale);
  const std::string& cafe = l.cafe;
  // Built again for each locale because the file that a Café line must find differs between them.
  std::vector<Case> cases = {
      {"relative and absolute", "a.wav\nsub/b.wav\n" + m_root + "music/c.wav\n", {"lists/a.wav", "lists/sub/b.wav", "music/c.wav"}, {}},
      {"backslashes", "sub\\b.wav\r\n..\\music\\c.wav\r\n", {"lists/sub/b.wav", "music/c.wav"}, {}},
      {"UTF-16 with its mark", Utf16("\uFEFFa.wav\r\nCaf\u00E9.wav\r\n", false), {"lists/a.wav", cafe}, {}},
      {"UTF-16 big-endian with its mark", Utf16("\uFEFF#EXTM3U\nsub\\b.wav\nCaf\u00E9.wav", true), {"lists/sub/b.wav", cafe}, {}},
      {"extended M3U", "#EXTM3U\n#EXTINF:60,Artist - Title\na.wav\n#EXTINF:60,Other\nsub\\b.wav\n", {"lists/a.wav", "lists/sub/b.wav"}, {}},
      {"CR LF, no final line end", "a.wav\r\nsub\\b.wav", {"lists/a.wav", "lists/sub/b.wav"}, {}},
      {"long lines", std::string(600, 'x') + "\na.wav\n" + std::string(505, 'y') + ".wav\n", {"lists/a.wav"}, {"lists/" + std::string(505, 'y') + ".wav"}},
      {"UTF-8 without mark", "Caf\xC3\xA9.wav\n", {cafe}, {}},
      {"UTF-8 with mark", "\xEF\xBB\xBF" "Caf\xC3\xA9.wav\r\n", {cafe}, {}},
      {"Windows-1252", "Caf\xE9.wav\r\n", {cafe}, {}},
      {"not tracks and empty lines", "notes.txt\n\nsub\n\na.wav\n", {"lists/a.wav"}, {}},
      {"missing lines removed", "gone.wav\na.wav\nsub\\gone.wav\n", {"lists/a.wav"}, {"lists/gone.wav", "lists/sub/gone.wav"}},
      // A Linux name may hold a '\': the line as written wins over the line read as Windows writes it.
      {"a backslash in a Linux name beside Windows lines",
       m_root + "odd/AC\\DC.wav\nAC\\DC.wav\n..\\music\\c.wav\n..\\odd\\AC\\DC.wav\n..\\odd\\gone\\DC.wav\n",
       {"odd/AC\\DC.wav", "lists/AC\\DC.wav", "music/c.wav", "odd/AC/DC.wav"}, {"odd/gone/DC.wav"}},
      {"file URLs of this machine",
       "#EXTM3U\nfile://" + EscapedPath(m_root + "lists/Caf\xC3\xA9.wav") + "\r\nfile://localhost" + EscapedPath(m_root + "music/with space.wav") +
           "\r\nfile:" + EscapedPath(m_root + "lists/a.wav") + "\nfile://" + EscapedPath(m_root + "odd/AC\\DC.wav") +
           "\nfile://" + EscapedPath(m_root + "lists/x%41.wav") + "\nfile://" + EscapedPath(m_root + "lists/gone.wav") + "\n",
       {cafe, "music/with space.wav", "lists/a.wav", "odd/AC\\DC.wav", "lists/x%41.wav"}, {"lists/gone.wav"}},
      {"a file URL of Windows-1252 bytes", "file://" + EscapedPath(m_root + "lists/Caf\xE9.wav") + "\n", {cafe}, {}},
  };
  // Only a UTF-8 locale can hold the names in every script, so these cases run only there.
  if (std::string(l.locale) == "C.UTF-8") {
    cases.push_back({"every script", kScriptTrack + "\n", {"lists/" + kScriptTrack}, {}});
    cases.push_back({"every script, escaped", "file://" + EscapedPath(m_root + "lists/" + kScriptTrack) + "\n", {"lists/" + kScriptTrack}, {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedImportUser user;
    const std::string name = "case" + std::to_string(++n);
    // One scripted name: the first proposal is taken, and it must have been "party", from
    // party.m3u.
    user.names = {name};
    const std::optional<std::string> saved = Import("party.m3u", c.bytes, user);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, m_songLists + name + ".qsl");
    EXPECT_EQ(user.namesProposed, std::vector<std::string>{"party"});
    const SavedTrackList list = ReadSavedTrackList(*saved);
    ASSERT_TRUE(list.readable);
    EXPECT_EQ(list.name, name);
    std::vector<std::string> expected, missing;
    for (const std::string& path : c.expected) expected.push_back(m_root + path);
    for (const std::string& path : c.missing) missing.push_back(m_root + path);
    EXPECT_EQ(list.paths, expected);
    // Tracks are reported to the user in the same order as they are saved.
    EXPECT_EQ(user.added, expected);
    EXPECT_EQ(user.missingAsked, missing);
  }
  }
}

// A line of Latin-1 bytes whose own file is there, beside the file its letters name in UTF-8
// ("Caf\xE9" read as Windows-1252 is "Caf\xC3\xA9"): the line means its own file, which the player
// cannot hold. It is left out without a question (whose Search would find the other file by its
// name) and named for the report, and the other file never joins the list. Where the bytes name
// no file, the line is an earlier list's Windows-1252 and finds the UTF-8 file.
TEST_F(TrackListImportTest, ALineNamingAFileThePlayerCannotHoldNeverTakesItsTwin) {
  // In a UTF-8 locale the Latin-1 name is not UTF-8, so the player cannot hold a file of that
  // name.
  testsupport::ScopedLocale locale("C.UTF-8");
  const std::string twin = m_root + "lists/Na\xC3\xAFve.wav";
  std::filesystem::copy_file(ImportFixtureWav(), m_root + "lists/Na\xEFve.wav");
  std::filesystem::copy_file(ImportFixtureWav(), twin);
  ScriptedImportUser user;
  user.names = {"latin"};
  // The plain and the escaped lines both name the Latin-1 file; "Caf\xE9.wav" has no file of those
  // bytes, so it is expected to find the UTF-8 Café file.
  const std::string lines = "Na\xEFve.wav\nfile://" + EscapedPath(m_root + "lists/Na\xEFve.wav") + "\n" +
                            "Caf\xE9.wav\na.wav\n";
  WriteImportFile(m_root + "lists/latin.m3u", lines);
  media::COrganizerSongList target;
  organizer::ImportSkips skipped;
  const std::optional<std::string> saved = organizer::ImportTrackList(target, m_root + "lists/latin.m3u", m_songLists, user, &skipped);
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(user.missingAsked.empty());
  // Reported once for each line, so the same path appears twice.
  EXPECT_EQ(skipped.unheldNames, (std::vector<std::string>{m_root + "lists/Na\xEFve.wav", m_root + "lists/Na\xEFve.wav"}));
  EXPECT_EQ(ReadSavedTrackList(*saved).paths, (std::vector<std::string>{m_root + "lists/Caf\xC3\xA9.wav", m_root + "lists/a.wav"}));
}

// An address line names no file of the list's folder: it is asked about as written, like any
// missing line, never kept as an address (a track list holds files) and counted; Search... looks
// for a file of its name.
TEST_F(TrackListImportTest, AddressLinesAreAskedAboutAsMissingTracksAndCounted) {
  using A = TrackListImportUser::MissingAnswer;
  ScriptedImportUser user;
  user.names = {"radio"};
  // Remove drops the http line; Search on the https line returns a.wav, which is why a.wav is
  // saved twice.
  user.missingAnswers = {A::kRemove, A::kSearch};
  user.searchResult = m_root + "lists/a.wav";
  WriteImportFile(m_root + "lists/radio.m3u", "#EXTM3U\nhttp://radio.example.com:8000/stream.mp3\na.wav\nhttps://h/a.wav\n");
  media::COrganizerSongList target;
  organizer::ImportSkips skipped;
  const std::optional<std::string> saved = organizer::ImportTrackList(target, m_root + "lists/radio.m3u", m_songLists, user, &skipped);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(skipped.addresses, 2);
  EXPECT_EQ(user.missingAsked, (std::vector<std::string>{"http://radio.example.com:8000/stream.mp3", "https://h/a.wav"}));
  EXPECT_EQ(ReadSavedTrackList(*saved).paths, (std::vector<std::string>{m_root + "lists/a.wav", m_root + "lists/a.wav"}));
}

// A file URL of another host, or with an escape that is bad or a NUL, names no file here: it is
// asked about as written, never taken for an address.
TEST_F(TrackListImportTest, FileUrlsNamingNoFileHereAreAskedAboutAsWritten) {
  const std::string track = EscapedPath(m_root + "lists/a.wav");
  // Each line is expected to reach AskMissing exactly as written, and by default it is removed;
  // only the final localhost line is kept.
  const std::vector<std::string> unusable = {
      "file://otherhost" + track,  // names a file of this machine's path, on another
      "file://" + track + "%00",
      "file://" + EscapedPath(m_root + "lists/") + "a%G1.wav",
      "file://" + track + "%",
      "file:" + track + "%4",
      "file://localhost",
  };
  std::string bytes = "#EXTM3U\n";
  for (const std::string& line : unusable) bytes += line + "\n";
  bytes += "file://localhost" + track + "\n";
  ScriptedImportUser user;
  user.names = {"elsewhere"};
  WriteImportFile(m_root + "lists/elsewhere.m3u", bytes);
  media::COrganizerSongList target;
  organizer::ImportSkips skipped;
  const std::optional<std::string> saved = organizer::ImportTrackList(target, m_root + "lists/elsewhere.m3u", m_songLists, user, &skipped);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(user.missingAsked, unusable);
  // Zero shows that file URLs, even unusable ones, are never counted as addresses.
  EXPECT_EQ(skipped.addresses, 0);
  EXPECT_EQ(ReadSavedTrackList(*saved).paths, std::vector<std::string>{m_root + "lists/a.wav"});
}

TEST_F(TrackListImportTest, AbortAndSearchDecideWhatIsSaved) {
  using A = TrackListImportUser::MissingAnswer;
  {
    SCOPED_TRACE("abort at the first missing line saves nothing");
    ScriptedImportUser user;
    user.names = {"never"};
    user.missingAnswers = {A::kAbort};
    // Naming comes only after the lines are read, so an abort means no name is proposed and no
    // file is written.
    EXPECT_FALSE(Import("abort.m3u", "a.wav\ngone.wav\nsub\\b.wav\n", user).has_value());
    EXPECT_TRUE(user.namesProposed.empty());
    EXPECT_FALSE(std::filesystem::exists(m_songLists + "never.qsl"));
  }
  {
    SCOPED_TRACE("a search that finds the file inserts what it found");
    ScriptedImportUser user;
    user.names = {"found"};
    user.missingAnswers = {A::kSearch};
    user.searchResult = m_root + "music/c.wav";
    // The found file takes the missing line's place, between a.wav and sub/b.wav.
    const auto saved = Import("search.m3u", "a.wav\nelsewhere\\c.wav\nsub\\b.wav\n", user);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(ReadSavedTrackList(*saved).paths,
              (std::vector<std::string>{m_root + "lists/a.wav", m_root + "music/c.wav", m_root + "lists/sub/b.wav"}));
  }
  {
    SCOPED_TRACE("a search that finds nothing: No ends the import");
    ScriptedImportUser user;
    user.names = {"never"};
    user.missingAnswers = {A::kSearch};
    user.continueWithoutTrack = false;
    EXPECT_FALSE(Import("search.m3u", "gone.wav\na.wav\n", user).has_value());
    EXPECT_FALSE(std::filesystem::exists(m_songLists + "never.qsl"));
  }
  {
    SCOPED_TRACE("a search that finds nothing: Yes drops the line");
    ScriptedImportUser user;
    user.names = {"dropped"};
    user.missingAnswers = {A::kSearch};
    const auto saved = Import("search.m3u", "gone.wav\na.wav\n", user);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(ReadSavedTrackList(*saved).paths, std::vector<std::string>{m_root + "lists/a.wav"});
  }
}

// Each block expects the import to keep the old kept.qsl unless the user says Yes to overwriting
// it.
TEST_F(TrackListImportTest, NamingOverwritingAndFailedSavesKeepOldLists) {
  const std::string old = m_songLists + "kept.qsl";
  WriteImportFile(old, "old list");
  {
    SCOPED_TRACE("No, then Cancel: nothing saved, the old file untouched");
    ScriptedImportUser user;
    user.names = {"kept"};
    // "kept" exists and the default answer is No, so the name is asked for again, with "kept"
    // proposed; the empty script then cancels.
    EXPECT_FALSE(Import("x.m3u", "a.wav\n", user).has_value());
    EXPECT_EQ(user.overwriteAsked, std::vector<std::string>{old});
    EXPECT_EQ(user.namesProposed, (std::vector<std::string>{"x", "kept"}));
    EXPECT_EQ(ReadImportFile(old), "old list");
  }
  {
    SCOPED_TRACE("No, then another name");
    ScriptedImportUser user;
    user.names = {"kept", "fresh"};
    const auto saved = Import("x.m3u", "a.wav\n", user);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, m_songLists + "fresh.qsl");
    EXPECT_EQ(ReadImportFile(old), "old list");
  }
  {
    SCOPED_TRACE("a name no file may hold is made one");
    ScriptedImportUser user;
    user.names = {"a/b:c"};
    const auto saved = Import("x.m3u", "a.wav\n", user);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, m_songLists + "a_b_c.qsl");
    EXPECT_EQ(ReadSavedTrackList(*saved).name, "a_b_c");
  }
  {
    SCOPED_TRACE("a save that fails says so and the old one stands");
    // A folder holding a file takes the target's name, so the save cannot replace it; Yes is
    // answered so that writing is attempted.
    std::filesystem::create_directories(m_songLists + "taken.qsl/inside");
    ScriptedImportUser user;
    user.names = {"taken"};
    user.overwriteAnswers = {true};
    EXPECT_FALSE(Import("x.m3u", "a.wav\n", user).has_value());
    EXPECT_EQ(user.saveFailures, std::vector<std::string>{m_songLists + "taken.qsl"});
    EXPECT_TRUE(std::filesystem::exists(m_songLists + "taken.qsl/inside"));
  }
  {
    SCOPED_TRACE("Yes replaces the old list");
    ScriptedImportUser user;
    user.names = {"kept"};
    user.overwriteAnswers = {true};
    const auto saved = Import("x.m3u", "sub\\b.wav\n", user);
    ASSERT_TRUE(saved.has_value());
    // Reads the path the import replaced, showing that the new tracks now stand under the old
    // name.
    EXPECT_EQ(ReadSavedTrackList(old).paths, std::vector<std::string>{m_root + "lists/sub/b.wav"});
  }
}

TEST_F(TrackListImportTest, AListThatCannotBeOpenedIsNamedWithItsCause) {
  // The named pipe is a path that exists but is neither a file nor a folder.
  ASSERT_EQ(mkfifo((m_root + "lists/pipe.m3u").c_str(), 0600), 0);
  const struct {
    const char* label;
    std::string path;
    std::string cause;
  } cases[] = {
      {"missing", m_root + "lists/none.m3u", std::strerror(ENOENT)},
      {"a folder", m_root + "lists/sub", std::strerror(EISDIR)},
      // Opening a pipe nobody writes to would wait for ever.
      {"a pipe", m_root + "lists/pipe.m3u", "Not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedImportUser user;
    user.names = {"never"};
    media::COrganizerSongList target;
    // A fresh target and user per case; a list that cannot be opened must end the import before
    // any name is asked.
    EXPECT_FALSE(organizer::ImportTrackList(target, c.path, m_songLists, user).has_value());
    EXPECT_EQ(user.openFailure, c.path);
    EXPECT_EQ(user.openCause, c.cause);
    EXPECT_TRUE(user.namesProposed.empty());
  }
}

}  // namespace
