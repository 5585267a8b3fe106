// Song lists across code pages: a list an earlier build wrote in Windows-1252 reads unchanged in
// a UTF-8 locale (its texts as UTF-8, its file untouched until the list changes), and the
// fixed-size fields are cut at whole characters in every script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/song_list.h"
#include "media/song_list_entry.h"
#include "platform/code_page.h"
#include "song_list_bytes.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace {

using namespace testsupport;

std::string Repeated(const std::string& character, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += character;
  return out;
}

// The list as an earlier build wrote it: every text in Windows-1252, a blob of bytes that are no text.
struct EarlierList {
  std::string bytes;
  std::string blob = "http://proxy:8080/p\xE9\xFF</proxy>server|7|S";

  EarlierList() {
    EntryTexts local;
    local.path = "/music/Caf\xE9 M\xFCller.vqt";
    local.title = "Caf\xE9 M\xFCller";
    local.artist = "Dvor\xE1k \x80";
    local.album = Repeated("\xE9", 63);  // a full field: twice as long in UTF-8
    local.extra = "\xC5";
    EntryTexts remote;
    remote.kind = "remote";
    remote.path = "qvv://server:5555/7/Song";
    remote.title = "Sm\xF6rg\xE5sbord";
    remote.blobCount = 1;
    remote.blob = blob;
    bytes = Header("Caf\xE9 list", "sls5", 2) + Arrays({EntryText(local, 5), EntryText(remote, 5)});
  }
};

// The earlier list on disk, loaded under the locale given.
class EarlierListLoad {
 public:
  explicit EarlierListLoad(const char* localeName) : m_locale(localeName) { WriteFile(path, earlier.bytes); }

  ScopedLocale m_locale;
  TempFolder folder;
  const EarlierList earlier;
  const std::string path = folder.Path() + "earlier.qsl";
};

TEST(SongListCodePage, AnEarlierBuildsWindows1252ListReadsAsUtf8AndIsLeftAsItIs) {
  const EarlierListLoad load("C.UTF-8");
  const EarlierList& earlier = load.earlier;
  const std::string& path = load.path;
  media::CSongList list;
  ASSERT_EQ(list.Load(path), 0);
  EXPECT_EQ(list.GetName(), "Caf\xC3\xA9 list");
  ASSERT_EQ(list.GetCount(), 2);
  media::songlist_entry local{}, remote{};
  ASSERT_EQ(list.GetEntry(0, local), 1);
  ASSERT_EQ(list.GetEntry(1, remote), 1);
  EXPECT_EQ(std::string(local.path), "/music/Caf\xC3\xA9 M\xC3\xBCller.vqt");
  EXPECT_EQ(std::string(local.title), "Caf\xC3\xA9 M\xC3\xBCller");
  EXPECT_EQ(std::string(local.artist), "Dvor\xC3\xA1k \xE2\x82\xAC");
  EXPECT_EQ(std::string(local.album), Repeated("\xC3\xA9", 31)) << "cut at a whole character to the field";
  EXPECT_EQ(std::string(local.extra), "\xC3\x85");
  EXPECT_EQ(std::string(remote.title), "Sm\xC3\xB6rg\xC3\xA5sbord");
  EXPECT_EQ(std::string(remote.blob), earlier.blob) << "a blob is no text";
  EXPECT_EQ(ReadFileText(path), earlier.bytes) << "a load writes nothing";

  // Changed, the list is written in the code page of today.
  const std::string renamed = "Caf\xC3\xA9 \xC5\x81\xC3\xB3" "d\xC5\xBA";
  ASSERT_EQ(list.Save(nullptr, &renamed), 0);
  media::CSongList again;
  ASSERT_EQ(again.Load(path), 0);
  EXPECT_EQ(again.GetName(), renamed);
  EXPECT_EQ(ReadFileText(path).substr(0, renamed.size()), renamed);
}

TEST(SongListCodePage, ALegacyLocaleReadsTheEarlierListAsToday) {
  const EarlierListLoad load("en_US");
  media::CSongList list;
  ASSERT_EQ(list.Load(load.path), 0);
  EXPECT_EQ(list.GetName(), "Caf\xE9 list");
  media::songlist_entry local{};
  ASSERT_EQ(list.GetEntry(0, local), 1);
  EXPECT_EQ(std::string(local.title), "Caf\xE9 M\xFCller");
  EXPECT_EQ(std::string(local.album), Repeated("\xE9", 63));
}

// The name field holds 39 bytes: a name in any script is cut before the character that would
// not fit, and what is saved is a whole UTF-8 text that loads as it was saved.
TEST(SongListCodePage, NamesOfEveryScriptAreCutAtWholeCharacters) {
  ScopedLocale locale("C.UTF-8");
  TempFolder folder;
  const struct {
    const char* script;
    std::string character;
  } cases[] = {
      {"Czech", "\xC5\x99"},   {"Polish", "\xC5\x81"},       {"Greek", "\xCE\xA9"},
      {"Russian", "\xD0\x96"}, {"Japanese", "\xE6\x97\xA5"}, {"emoji", "\xF0\x9F\x8E\xB5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string path = folder.Path() + c.script + ".qsl";
    const std::string name = "a" + Repeated(c.character, 30);
    media::CSongList list;
    ASSERT_EQ(list.Save(&path, &name), 0);
    media::CSongList loaded;
    ASSERT_EQ(loaded.Load(path), 0);
    // "a" and as many whole characters as the remaining 38 bytes hold.
    const std::string expected = "a" + Repeated(c.character, 38 / c.character.size());
    EXPECT_EQ(loaded.GetName(), expected);
    EXPECT_TRUE(platform::IsValidUtf8(loaded.GetName()));
  }
}

}  // namespace
