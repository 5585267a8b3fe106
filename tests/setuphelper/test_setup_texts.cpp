// What setup reads out of texts: the browser's name from its command line and its DDE service,
// the program of a desktop entry, a player's window title, an older player's edition and
// version, and the display warning.
#include <gtest/gtest.h>

#include "platform/program_version.h"
#include "setuphelper/browser_probe.h"
#include "setuphelper/desktop_entry.h"
#include "setuphelper/display_warning.h"
#include "setuphelper/player_probe.h"
#include "setuphelper/previous_install.h"

namespace {

// Each case pairs a browser's command line with the name expected from it: the file name without
// its path, quotes or extension. The path may be quoted or bare and use either slash. A command
// with no extension, or one in mixed case, yields no name.
TEST(BrowserName, IsCutFromTheCommandLine) {
  struct Case {
    const char* command;
    std::optional<std::string> name;
  };
  // In the last case the path holds both spellings; the name comes from the upper-case one even
  // though the lower-case one stands first, so a search for ".exe" alone would fail this case.
  const Case cases[] = {
      {"C:\\Program Files\\Netscape\\Communicator\\Program\\NETSCAPE.EXE -h \"%1\"", "NETSCAPE"},
      {"\"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE\" -nohome", "IEXPLORE"},
      {"\"IEXPLORE.EXE\" -nohome", "IEXPLORE"},
      {"opera.exe %1", "opera"},
      {"/opt/web/Zebrowse.exe --new", "Zebrowse"},
      // A capital E with small xe is neither spelling: the browser cannot be named.
      {"C:\\Web\\Browser.Exe", std::nullopt},
      {"/usr/bin/firefox %u", std::nullopt},
      {"", std::nullopt},
      // ".EXE" is looked for before ".exe", wherever each stands.
      {"C:\\a.exe\\B.EXE", "B"},
  };
  // The command is streamed with each failure so the report shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(setuphelper::BrowserNameFromCommand(c.command), c.name) << c.command;
}

// The cases expect each known browser's service in one fixed spelling, whatever case its name
// comes in. Any other name is passed through unchanged, including one that only begins with a
// known name.
TEST(BrowserName, NamesTheDdeServiceOfTheTwoKnownBrowsersOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"NETSCAPE", "NETSCAPE"}, {"netscape", "NETSCAPE"}, {"IEXPLORE", "IExplore"},
      {"iExplore", "IExplore"}, {"Zebrowse", "Zebrowse"}, {"NETSCAPE6", "NETSCAPE6"},
  };
  for (const auto& [name, service] : cases) EXPECT_EQ(setuphelper::DdeServiceName(name), service) << name;
}

// The Exec text is unescaped twice, as the entry rules require. First, string escapes turn a
// doubled backslash into one and "\s" into a space. Then quoting applies, where a backslash before
// a quote or a dollar sign escapes it. So the unquoted "\s" case splits at the space it became and
// yields "/opt/my". An unclosed quote or empty text yields nothing.
TEST(DesktopEntry, ExecNamesItsProgramByTheEntryRules) {
  struct Case {
    const char* exec;
    std::optional<std::string> program;
  };
  const Case cases[] = {
      {"firefox %u", "firefox"},
      {"  /usr/bin/web-browser", "/usr/bin/web-browser"},
      {"\"/opt/my browser/run\" %U", "/opt/my browser/run"},
      {"\"/opt/a\\\\\"b\\\\$c/run\" %u", "/opt/a\"b$c/run"},
      {"/opt/my\\sbrowser %u", "/opt/my"},
      {"\"/opt/unclosed", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(setuphelper::ExecProgram(c.exec), c.program) << c.exec;

  // Exec is taken only from the [Desktop Entry] group. Spaces around '=' and a trailing carriage
  // return are dropped, and an Exec in a later group is ignored.
  EXPECT_EQ(setuphelper::EntryExec("[Desktop Entry]\nName=W\nExec = web %u\r\n[Desktop Action x]\nExec=other\n"),
            std::optional<std::string>("web %u"));
  // An Exec that stands before the main group, in another group, is not taken even though the main
  // group has none.
  EXPECT_EQ(setuphelper::EntryExec("[Desktop Action x]\nExec=other\n[Desktop Entry]\nName=W\n"), std::nullopt);
}

// The match is case-sensitive and needs the " - " after the prefix; a bare prefix or one followed
// by "-" alone does not count. A prefix starting after 238 filler characters is found, but one
// starting after 248 lies past the part examined.
TEST(PlayerWindowTitle, HoldsOneOfTheEditionsPrefixesInItsExaminedPart) {
  const std::pair<std::string, bool> cases[] = {
      {"Tavoro Player - Welcome.qv1", true},
      {"Tavoro Player", false},
      {"Tavoro Player-", false},
      {"Music: Tavoro Express Player - x", true},
      {"Tavoro MusicPlayer CD - y", true},
      {"Tavoro Music Player - z", true},
      {"tavoro player - lower", false},
      {std::string(248, 'x') + "Tavoro Player - late", false},
      {std::string(238, 'x') + "Tavoro Player - early", true},
  };
  for (const auto& [title, ours] : cases) EXPECT_EQ(setuphelper::IsPlayerWindowTitle(title), ours) << title;
}

// File names are compared without regard to case, and the edition comes back in its own spelling.
// A name with extra characters does not match, nor does a directory's name.
TEST(OlderPlayer, EditionsAreKnownByFileNameWithoutExtension) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/opt/old/TavoroMusicPlayer.exe", "TavoroMusicPlayer"},
      {"/opt/old/tavoroexpressplayer.EXE", "TavoroExpressPlayer"},
      {"/opt/old/TavoroMusicPlayerKestra", "TavoroMusicPlayerKestra"},
      {"/opt/old/TavoroPlayer", std::nullopt},
      {"/opt/old/TavoroMusicPlayer2.exe", std::nullopt},
      {"/opt/TavoroMusicPlayer.d/other", std::nullopt},
  };
  for (const auto& [path, edition] : cases) EXPECT_EQ(setuphelper::EditionOf(path), edition) << path;
}

TEST(OlderPlayer, IsOldBelowFourOrUpToFourZeroTwelve) {
  const std::pair<platform::ProductVersion, bool> cases[] = {
      {{3, 9, 0, 0}, true},   {{4, 0, 12, 0}, true},  {{4, 0, 0, 0}, true},  {{4, 0, 13, 0}, false},
      {{4, 0, 12, 1}, false}, {{4, 1, 0, 0}, false},  {{0, 0, 0, 0}, true},  {{5, 0, 0, 0}, false},
  };
  for (const auto& [version, old] : cases)
    EXPECT_EQ(setuphelper::IsOldVersion(version), old) << version[0] << "." << version[1] << "." << version[2] << "." << version[3];
}

// The fixed part of a version resource as the resource format lays it out.
std::vector<uint8_t> FixedVersionBlock(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  // Every 32-bit word is appended least significant byte first.
  std::vector<uint8_t> block;
  auto word = [&](uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<uint8_t>(v >> shift));
  };
  word(0xFEEF04BD);
  word(0x00010000);
  word(0x00050006);  // file version, not the product's
  word(0x00070008);
  // Each product version word packs two 16-bit parts, the first in the high half: 4 and 0 give
  // 0x00040000.
  word((uint32_t{a} << 16) | b);
  word((uint32_t{c} << 16) | d);
  // Seven zero words complete the 13 words (52 bytes) of the fixed block.
  for (int i = 0; i < 7; ++i) word(0);
  return block;
}

TEST(OlderPlayer, ProductVersionIsFoundByItsSignatureAnywhere) {
  // The filler matches the signature's first byte everywhere, so the search meets a false start at
  // every offset.
  std::vector<uint8_t> bytes(1000, 0xBD);  // the signature's first byte, again and again
  const auto block = FixedVersionBlock(4, 0, 12, 3);
  // The block is inserted at the odd offset 501, so a search that stepped by four bytes would miss
  // it.
  bytes.insert(bytes.begin() + 501, block.begin(), block.end());
  // The product version occupies bytes 16 to 23 of the block. The cut below keeps 23 bytes, one
  // short of that field's end.
  EXPECT_EQ(platform::FindProductVersion(bytes.data(), bytes.size()), (platform::ProductVersion{4, 0, 12, 3}));
  // Cut inside the block: none.
  EXPECT_EQ(platform::FindProductVersion(bytes.data(), 501 + 23), std::nullopt);
  // A signature without the structure version that follows it is not a block.
  std::vector<uint8_t> loose = block;
  // Byte 6 is the third byte of the structure version word. Setting it to 2 turns 0x00010000 into
  // 0x00020000.
  loose[6] = 2;
  EXPECT_EQ(platform::FindProductVersion(loose.data(), loose.size()), std::nullopt);
}

// The depth is planes times bits per pixel: 4 planes of 1 bit warn as 4-bit, while 16 planes of 1
// bit reach 16 and give no warning.
TEST(DisplayWarning, NamesTheDepthBelowSixteenBits) {
  const std::pair<platform::DisplayDepth, std::optional<std::string>> cases[] = {
      {{1, 8}, "Note: Your display is currently set to 8 bit color. For best results, change your display settings to 16 bit color or higher"},
      {{4, 1}, "Note: Your display is currently set to 4 bit color. For best results, change your display settings to 16 bit color or higher"},
      {{1, 15}, "Note: Your display is currently set to 15 bit color. For best results, change your display settings to 16 bit color or higher"},
      {{1, 16}, std::nullopt},
      {{1, 24}, std::nullopt},
      {{16, 1}, std::nullopt},
  };
  for (const auto& [depth, warning] : cases)
    EXPECT_EQ(setuphelper::DisplayDepthWarning(depth), warning) << depth.planes << ":" << depth.bitsPerPixel;
}

// A bare number is one plane of that many bits, and "P:B" gives planes and bits. Zero, 65, a
// trailing colon, non-digits and empty text are all refused.
TEST(DisplayWarning, DepthSetForTestsIsReadBack) {
  const std::pair<const char*, std::optional<platform::DisplayDepth>> cases[] = {
      {"8", platform::DisplayDepth{1, 8}}, {"4:1", platform::DisplayDepth{4, 1}}, {"32", platform::DisplayDepth{1, 32}},
      {"0", std::nullopt},                 {"65", std::nullopt},                  {"8:", std::nullopt},
      {"x", std::nullopt},                 {"", std::nullopt},
  };
  for (const auto& [text, depth] : cases) EXPECT_EQ(platform::ParseDisplayDepth(text), depth) << text;
}

}  // namespace
