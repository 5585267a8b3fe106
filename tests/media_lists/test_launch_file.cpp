// Track-link documents and locators: what CLaunchFile reads from documents with every element,
// missing elements, odd whitespace, entities, long values and non-ASCII text, and how the two
// locator parsers split what they are given.
#include <gtest/gtest.h>

#include "foundation/url_scheme.h"
#include "media/launch_file.h"
#include "media/song_list.h"
#include "media/stream_locator.h"
#include "platform/file_system.h"
#include "song_list_bytes.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace {

using testsupport::WriteFile;

TEST(UrlScheme, PrefixesInAnyCase) {
  const struct {
    const char* text;
    int scheme;
    size_t prefix;
  } cases[] = {
      {"qvv://h", 1, 6}, {"QVV://h", 1, 6}, {"qvvs://h", 2, 7}, {"Http://h", 4, 7}, {"dhttp://h", 5, 8},
      {"https://h", 0, 99}, {"qvv:/h", 0, 99}, {"", 0, 99}, {"/music/a.vqt", 0, 99},
  };
  for (const auto& c : cases) {
    size_t prefix = 99;
    EXPECT_EQ(foundation::GetUrlScheme(c.text, &prefix), c.scheme) << c.text;
    EXPECT_EQ(prefix, c.prefix) << c.text;
  }
}

TEST(StreamLocator, SplitsServerPortNumberAndName) {
  media::StreamLocator l;
  // The trailing CR LF is no part of the name: "Song Name" is nine characters, and
  // media_name_length counts exactly those.
  ASSERT_EQ(media::ParseStreamLocator("server:5555/7/Song Name\r\n", false, l), 1);
  EXPECT_STREQ(l.host, "server");
  EXPECT_EQ(l.port, 5555u);
  EXPECT_EQ(l.media_number, 7u);
  EXPECT_STREQ(l.media_name, "Song Name");
  EXPECT_EQ(l.media_name_length, 9u);
  // The second argument marks a download, which cuts the name at the first slash. Without it,
  // "dir/file" stays whole.
  ASSERT_EQ(media::ParseStreamLocator("server:5555/7/dir/file\n", true, l), 1);
  EXPECT_STREQ(l.media_name, "dir") << "a download's name stops at a slash";
  ASSERT_EQ(media::ParseStreamLocator("server:5555/7/dir/file", false, l), 1);
  EXPECT_STREQ(l.media_name, "dir/file");

  // The name buffer takes 511 characters, so "h:" plus 1/2/ and 511 n's parses, while one more n
  // is refused.
  const std::string longest(511, 'n');
  EXPECT_EQ(media::ParseStreamLocator("h:1/2/" + longest, false, l), 1);
  // Each refused text lacks a host, a colon, a numeric port, a number, a name or a slash, or its
  // port of eleven digits is too large.
  const char* refused[] = {
      ":1/2/n", "h", "h:", "h:/2/n", "h:x/2/n", "h:1//n", "h:1/2/", "h:1/2/\n", "h:1/2", "h:99999999999/2/n",
  };
  for (const char* text : refused) EXPECT_EQ(media::ParseStreamLocator(text, false, l), 0) << text;
  EXPECT_EQ(media::ParseStreamLocator("h:1/2/" + longest + "n", false, l), 0) << "512 characters do not fit";
  // A host of 127 characters fits and one of 128 does not.
  EXPECT_EQ(media::ParseStreamLocator(std::string(128, 'h') + ":1/2/n", false, l), 0);
  EXPECT_EQ(media::ParseStreamLocator(std::string(127, 'h') + ":1/2/n", false, l), 1);
}

TEST(StreamLocator, ProxiedLocatorsNameProxyAndServer) {
  media::StreamLocator l;
  ASSERT_EQ(media::ParseProxiedStreamLocator("dhttp://P:8080/p</proxy>S:5555|7|N", true, l), 1);
  EXPECT_STREQ(l.host, "P");
  EXPECT_EQ(l.port, 8080u);
  EXPECT_STREQ(l.proxy_url, "http://P:8080/p");
  EXPECT_STREQ(l.server_host, "S");
  EXPECT_EQ(l.server_port, 5555u);
  EXPECT_EQ(l.media_number, 7u);
  EXPECT_STREQ(l.media_name, "N");

  // With no proxy port the port is 80, and proxy_url is rebuilt with ":80" placed after the host.
  ASSERT_EQ(media::ParseProxiedStreamLocator("http://proxy/a/b</proxy>S:1|2|Name", false, l), 1);
  EXPECT_EQ(l.port, 80u);
  EXPECT_STREQ(l.proxy_url, "http://proxy:80/a/b");

  const char* refused[] = {
      "http://P:8080/p",                 // no </proxy>
      "http://P:8080/p</proxy>S|1|2|N",  // no server port
      "http://P:8080/p</proxy>:1|2|N",   // no server host
      "http://P:8080/p</proxy>S:|2|N",   // empty server port
      "http://P:8080/p</proxy>S:1|2|",   // no name
      "http://P:8080/p</proxy>S:1|2",    // no bar before the name
      "http:///p</proxy>S:1|2|N",        // no proxy host
      "http://P:x/p</proxy>S:1|2|N",     // proxy port not a number
      "qvv://P:1/p</proxy>S:1|2|N",      // not this parser's scheme
  };
  for (const char* text : refused) EXPECT_EQ(media::ParseProxiedStreamLocator(text, false, l), 0) << text;
  EXPECT_EQ(media::ParseProxiedStreamLocator("http://P:1/p</proxy>S:1|2|N", true, l), 0) << "a download needs dhttp://";
}

class LaunchFileTest : public ::testing::Test {
 protected:
  // Every call writes the same doc.qvv, so each document replaces the one before it.
  std::string Write(const std::string& text) {
    const std::string path = m_folder.Path() + "doc.qvv";
    WriteFile(path, text);
    return path;
  }
  testsupport::TempFolder m_folder;
};

// The locator is the line without its line end (LF, CR LF, a lone CR, none) and the blanks
// around it, as text editors save a one-line document.
TEST_F(LaunchFileTest, SingleLocatorIsOneTrackAndIsNeverWiped) {
  // Each text is one locator with a different line end or blanks before or after it; all must give
  // the same URL.
  for (const char* text : {"QVV://server:5555/7/Song\n", "QVV://server:5555/7/Song\r\n", "QVV://server:5555/7/Song",
                           "QVV://server:5555/7/Song \t \n", "  QVV://server:5555/7/Song\r", "QVV://server:5555/7/Song  \r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    const std::string path = Write(text);
    media::CLaunchFile doc;
    ASSERT_TRUE(doc.Read(path));
    EXPECT_TRUE(doc.IsSingleLocator());
    EXPECT_EQ(doc.GetFirstLineScheme(), 1);
    EXPECT_EQ(doc.GetTrackCount(), 1);
    media::LaunchTrack track;
    ASSERT_EQ(doc.ReadTrack(0, track), 1);
    EXPECT_STREQ(track.url, "QVV://server:5555/7/Song");
    // Wiping a one-line document leaves its bytes as they were, unlike the truncation in
    // EveryElement.
    doc.Wipe();
    EXPECT_EQ(testsupport::ReadFileText(path), text);
  }
}

TEST_F(LaunchFileTest, DocumentsThatAreNotLinkDocuments) {
  media::CLaunchFile doc;
  // A missing file and an empty one are refused. So are a first line that is no known locator, a
  // version other than 1.0, a version tag without a version, and a second line without a version
  // tag.
  EXPECT_FALSE(doc.Read(m_folder.Path() + "none.qvv"));
  EXPECT_FALSE(doc.Read(Write("")));
  EXPECT_FALSE(doc.Read(Write("ftp://x/y\n<qvvl version=\"1.0\">\n")));
  // A 1.1 version line alone is refused; in EveryElement the document is read because a 1.0 line
  // follows it.
  EXPECT_FALSE(doc.Read(Write("qvv://h:1/2/n\n<qvvl version=\"1.1\">\n<track>\n")));
  EXPECT_FALSE(doc.Read(Write("qvv://h:1/2/n\n<qvvl version=\"2.0\">\n")));
  EXPECT_FALSE(doc.Read(Write("qvv://h:1/2/n\n<qvvl>\n")));
  EXPECT_FALSE(doc.Read(Write("qvv://h:1/2/n\nno version line\n")));
}

// Every element, with proxies: a track's own proxy line before </track> applies to it and to
// every later track.
TEST_F(LaunchFileTest, EveryElement) {
  // Besides every element, the document holds a stray </track> before the first track, a
  // commented-out title, and an unclosed <track> after </tracklist>. Neither the stray tag nor the
  // unclosed track adds one to the count of two.
  const std::string path = Write(
      "qvvs://server:5555/7/first\n"
      "<?xml version=\"1.0\"?>\n"
      "<qvvl version=\"1.1\">\n"
      "<qvvl version=\"1.0\">\n"
      "<title>Best%20of%2fAll %zz</title>\n"
      "<merchant>Record Shop</merchant>\n"
      "<tracklist>\n"
      "</track>\n"
      "<track>\n"
      "<url>qvvs://server:5555/7/Song/extra</url>\n"
      "<title>First</title>\n"
      "<artist>Band</artist>\n"
      "<album>Record</album>\n"
      "<!-- <title>ignored</title> -->\n"
      "<duration>215000</duration>\n"
      "<size>3500000</size>\n"
      "<action>buy</action>\n"
      "<proxy>http://proxy:8080/gate</proxy>\n"
      "</track>\n"
      "<track>\n"
      "<url>qvv://other:6000/9/Second</url>\n"
      "</track>\n"
      "</tracklist>\n"
      "<track>\n");
  media::CLaunchFile doc;
  ASSERT_TRUE(doc.Read(path));
  EXPECT_FALSE(doc.IsSingleLocator());
  // %20 and %2f are decoded to a space and a slash; "%zz" is no escape and stays as written.
  EXPECT_EQ(doc.GetTitle(), "Best of/All %zz");
  EXPECT_EQ(doc.GetMerchant(), "Record Shop");
  ASSERT_EQ(doc.GetTrackCount(), 2);
  media::LaunchTrack t;
  doc.ReadTrack(0, t);
  EXPECT_STREQ(t.url, "qvvs://server:5555/7/Song/extra");
  EXPECT_STREQ(t.title, "First");
  EXPECT_STREQ(t.artist, "Band");
  EXPECT_STREQ(t.album, "Record");
  // A track without a genre element reads genre "0".
  EXPECT_STREQ(t.genre, "0");
  EXPECT_STREQ(t.action, "buy");
  EXPECT_EQ(t.duration, 215000);
  EXPECT_EQ(t.size, 3500000);
  EXPECT_STREQ(t.proxy, "dhttp://proxy:8080/gate</proxy>server:5555|7|Song");
  doc.ReadTrack(1, t);
  EXPECT_STREQ(t.url, "qvv://other:6000/9/Second");
  EXPECT_STREQ(t.title, "");
  EXPECT_STREQ(t.proxy, "http://proxy:8080/gate</proxy>other:6000|9|Second");

  // Wiping a full document empties it to zero bytes but keeps the file.
  doc.Wipe();
  EXPECT_EQ(platform::FileSize(path), 0u);
  EXPECT_TRUE(platform::FileExists(path));
}

// An error_url gives a single track whose URL is that address, whatever track tags surround it.
TEST_F(LaunchFileTest, ErrorUrlGivesOneTrackWithTheAddress) {
  media::CLaunchFile doc;
  ASSERT_TRUE(doc.Read(Write("qvv://h:1/2/n\n<qvvl version=\"1.0\">\n<track>\n<track>\n"
                             "  <error_url>http://shop/error?id=5</error_url>\n<track>\n")));
  ASSERT_EQ(doc.GetTrackCount(), 1);
  media::LaunchTrack t;
  // Index 3 is past the count of one, yet ReadTrack still fills in the error address.
  for (int i : {0, 3}) {
    doc.ReadTrack(i, t);
    EXPECT_STREQ(t.url, "http://shop/error?id=5");
  }
}

// Whitespace around tags and inside values, Windows line ends, entities and non-ASCII bytes are
// taken as they stand, but for locators, which lose the blanks around them; missing closing tags
// leave a field empty.
TEST_F(LaunchFileTest, OddWhitespaceEntitiesAndNonAscii) {
  media::CLaunchFile doc;
  // The version tag with blanks before it and inside it is accepted.
  ASSERT_TRUE(doc.Read(Write("qvv://h:1/2/n\r\n  <qvvl version=\"1.0\"  >\r\n\t<title> Spaced </title>\r\n"
                             "<merchant>Caf\xc3\xa9 &amp; Co\r\n"
                             "   <track>  \r\n"
                             "\t<url> qvv://h:1/2/n </url>\r\n"
                             "<title>Rock &amp; Roll</title>\r\n"
                             "<artist>Bj\xf6rk</artist>\r\n"
                             "<album>\xe6\x97\xa5\xe6\x9c\xac</album>\r\n"
                             "<action>stream\r\n"
                             "<duration>  12</duration>\r\n"
                             "</track>\r\n")));
  EXPECT_EQ(doc.GetFirstLine(), "qvv://h:1/2/n") << "a locator without its line end";
  EXPECT_EQ(doc.GetTitle(), " Spaced ");
  // The merchant line has no closing tag but still yields its text without the CR LF. The unclosed
  // action below, by contrast, stays empty.
  EXPECT_EQ(doc.GetMerchant(), "Caf\xc3\xa9 &amp; Co");
  media::LaunchTrack t;
  doc.ReadTrack(0, t);
  EXPECT_STREQ(t.url, "qvv://h:1/2/n") << "a locator without the blanks around it";
  EXPECT_STREQ(t.title, "Rock &amp; Roll");
  EXPECT_STREQ(t.artist, "Bj\xf6rk");
  EXPECT_STREQ(t.album, "\xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_STREQ(t.action, "") << "no closing tag";
  // Blanks before the duration's digits are skipped.
  EXPECT_EQ(t.duration, 12);
}

// Lines longer than 511 characters are read in pieces; values longer than their fields are cut.
TEST_F(LaunchFileTest, VeryLongValues) {
  const std::string longTitle(600, 'T');
  const std::string longUrl = "qvv://h:1/2/" + std::string(480, 'u');
  media::CLaunchFile doc;
  ASSERT_TRUE(doc.Read(Write("qvv://h:1/2/" + std::string(700, 'x') + "\n<qvvl version=\"1.0\">\n<track>\n<url>" + longUrl +
                             "</url>\n<title>\n" + longTitle + "\n</title>\n</track>\n")));
  EXPECT_EQ(doc.GetFirstLine().size(), 511u) << "the first piece of the first line";
  media::LaunchTrack t;
  doc.ReadTrack(0, t);
  EXPECT_EQ(std::string(t.url), longUrl);
  // The title is taken from just after <title>, so it begins with the line break. It is then cut
  // to 63 characters: the break and 62 T's.
  EXPECT_EQ(std::string(t.title), "\n" + std::string(62, 'T'));
}

TEST_F(LaunchFileTest, SongListFromTheDocumentHasOneRemoteEntryPerTrack) {
  media::CLaunchFile doc;
  // The 70-letter title becomes the list name cut to 63 letters.
  ASSERT_TRUE(doc.Read(Write("qvv://h:1/2/n\n<qvvl version=\"1.0\">\n<title>" + std::string(70, 'L') +
                             "</title>\n<track>\n<url>qvvs://S:5555/7/N</url>\n<action>buy</action>\n"
                             "<proxy>http://P:8080/p</proxy>\n</track>\n")));
  // Both list versions get one remote entry with placeholder texts. Only version 5 fills extra,
  // with "0".
  for (int version : {4, 5}) {
    media::CSongList list;
    list.SetVersion(version);
    list.LoadFromLinkFile(doc);
    EXPECT_EQ(list.GetName(), std::string(63, 'L'));
    ASSERT_EQ(list.GetCount(), 1);
    media::songlist_entry e;
    ASSERT_EQ(list.GetEntry(0, e), 1) << version;
    EXPECT_EQ(e.kind, media::kEntryRemote);
    EXPECT_STREQ(e.path, "qvvs://S:5555/7/N");
    EXPECT_STREQ(e.title, "Remote File");
    EXPECT_STREQ(e.artist, "Artist Unknown");
    EXPECT_STREQ(e.album, "Album Unknown");
    EXPECT_STREQ(e.genre, "0");
    EXPECT_STREQ(e.volume_name, "Volume Name Unknown");
    EXPECT_STREQ(e.extra, version == 5 ? "0" : "");
    EXPECT_EQ(e.blob_count, 1u);
    EXPECT_STREQ(e.blob, "dhttp://P:8080/p</proxy>S:5555|7|N");
  }
}

// A list name cut to its length ends on a whole letter: 40 "ş" (two bytes each) keep 31.
TEST_F(LaunchFileTest, AListNameOfLettersBeyondAsciiIsCutAtALettersEnd) {
  // The cut is made under a UTF-8 locale that lasts only for this test.
  testsupport::ScopedLocale locale("C.UTF-8");
  std::string title;
  for (int i = 0; i < 40; ++i) title += "ş";
  media::CLaunchFile doc;
  ASSERT_TRUE(doc.Read(Write("qvv://h:1/2/n\n<qvvl version=\"1.0\">\n<title>" + title +
                             "</title>\n<track>\n<url>qvvs://S:5555/7/N</url>\n</track>\n")));
  media::CSongList list;
  list.LoadFromLinkFile(doc);
  // Sixty-three bytes would split the 32nd two-byte letter, so the name ends at 62 bytes.
  EXPECT_EQ(list.GetName(), title.substr(0, 62));
}

}  // namespace
