/*
 * Tests CAppProfile against a sandboxed registry store. Each value type written through the
 * profile must read back unchanged after the sandbox reloads the store. Missing or mistyped values
 * give the caller's default, and null arguments delete an entry or a whole section. A flushing
 * write reaches the backing file at once, and reads follow TAVORO_REGISTRY_DIR whenever the store
 * is opened anew.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "foundation/app_profile.h"
#include "platform/registry.h"
#include "support/registry_sandbox.h"

namespace {

class AppProfileTest : public ::testing::Test {
 protected:
  // Declared before profile, so the sandbox is constructed first and destroyed last, and the
  // profile only ever works on the sandbox's store.
  testsupport::RegistrySandbox sandbox;
  CAppProfile profile{"Tavoro Audio", "Tavoro MusicPlayer"};
};

TEST_F(AppProfileTest, EveryValueTypeRoundTripsThroughAReload) {
  // The extremes INT_MIN and INT_MAX, with -1 and 0, check that the stored form keeps the sign and
  // the full 32-bit range.
  const int integers[] = {0, 1, -1, 18888, INT_MAX, INT_MIN};
  // These texts hold characters with meaning in ini syntax ('=', ';', '[', ']', '#'), a leading
  // '@', a line break, a tab, UTF-8 bytes and outer spaces; each must come back exactly as
  // written.
  const char* texts[] = {"", "plain", "C:\\Tracks\\", "a=b;c [d] #e", "@at start", "line\nbreak\ttab",
                         ("gr\xc3\xbc\xc3\x9f" "e"), " spaced "};
  std::vector<uint8_t> allBytes;
  // A blob of every byte value 0 to 255, so that no byte is dropped or escaped on the way.
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<uint8_t>(i));

  for (size_t i = 0; i < std::size(integers); ++i)
    ASSERT_TRUE(profile.WriteProfileInt("Numbers", ("n" + std::to_string(i)).c_str(), integers[i]));
  for (size_t i = 0; i < std::size(texts); ++i)
    ASSERT_TRUE(profile.WriteProfileString("Texts", ("t" + std::to_string(i)).c_str(), texts[i]));
  ASSERT_TRUE(profile.WriteProfileBinary("Blobs", "all", allBytes.data(), allBytes.size()));
  // An empty blob given as a null pointer and size 0 must still be stored, and read back as
  // present but empty.
  ASSERT_TRUE(profile.WriteProfileBinary("Blobs", "empty", nullptr, 0));

  // Reloading between the writes and the reads makes each value pass through its stored form
  // rather than only this run's state.
  sandbox.Reload();
  for (size_t i = 0; i < std::size(integers); ++i)
    EXPECT_EQ(profile.GetProfileInt("Numbers", ("n" + std::to_string(i)).c_str(), 7), integers[i]) << i;
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(profile.GetProfileString("Texts", ("t" + std::to_string(i)).c_str(), "default"), texts[i]) << i;
  std::vector<uint8_t> read;
  ASSERT_TRUE(profile.GetProfileBinary("Blobs", "all", read));
  EXPECT_EQ(read, allBytes);
  // The same vector still holds the 256 bytes here, so this also checks that the call replaces its
  // contents.
  ASSERT_TRUE(profile.GetProfileBinary("Blobs", "empty", read));
  EXPECT_TRUE(read.empty());
}

TEST_F(AppProfileTest, MissingOrMistypedValuesGiveTheDefault) {
  profile.WriteProfileString("Settings", "text", "12");
  profile.WriteProfileInt("Settings", "number", 12);
  std::vector<uint8_t> data{1, 2};
  // Reads check the stored type: the text "12" is not taken as an integer, and the integer 12 is
  // not taken as text.
  EXPECT_EQ(profile.GetProfileInt("Settings", "text", 5), 5);
  EXPECT_EQ(profile.GetProfileString("Settings", "number", "d"), "d");
  // A failed binary read leaves the caller's vector as it was, {1, 2}.
  EXPECT_FALSE(profile.GetProfileBinary("Settings", "number", data));
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(profile.GetProfileInt("Settings", "absent", 9), 9);
  // A null default gives an empty string when nothing is stored.
  EXPECT_EQ(profile.GetProfileString("No Such Section", "absent", nullptr), "");
  EXPECT_EQ(profile.GetProfileInt(nullptr, "number", 3), 3);
}

TEST_F(AppProfileTest, ValuesLiveUnderTheCompanyAndApplicationKey) {
  // The section becomes a key under Software\Company\Application, and the integer is stored there
  // as a DWORD.
  profile.WriteProfileInt("Settings", "Buffer MS", 2500);
  auto key = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser,
                                         "Software\\Tavoro Audio\\Tavoro MusicPlayer\\Settings");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryDword("Buffer MS"), 2500u);
}

TEST_F(AppProfileTest, NullTextDeletesTheEntryAndNullEntryTheSection) {
  profile.WriteProfileString("Recent", "File1", "a.vqt");
  profile.WriteProfileString("Recent", "File2", "b.vqt");
  // A null text removes only that entry; File2 is kept.
  EXPECT_TRUE(profile.WriteProfileString("Recent", "File1", nullptr));
  EXPECT_EQ(profile.GetProfileString("Recent", "File1", "gone"), "gone");
  EXPECT_EQ(profile.GetProfileString("Recent", "File2", "gone"), "b.vqt");
  // A null entry removes the whole section, so its key no longer opens.
  EXPECT_TRUE(profile.WriteProfileString("Recent", nullptr, nullptr));
  EXPECT_FALSE(platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, profile.SectionKeyPath("Recent")));
}

// What a flush wrote is in the file at once: a copy of the file taken then holds it, while a
// write without flush reaches the file only later.
TEST_F(AppProfileTest, FlushWritesTheFileAtOnce) {
  ASSERT_TRUE(profile.WriteProfileIntFlush("Settings", "early", 1, false));
  // This flushing write also brings the earlier unflushed "early" into the file, as the copy shows
  // below.
  ASSERT_TRUE(profile.WriteProfileStringFlush("Settings", "path", "/music", true));
  ASSERT_TRUE(profile.WriteProfileIntFlush("Settings", "late", 2, false));

  testsupport::TempFolder copy;
  // The copy is taken before the reload, so it holds only what the flush wrote.
  std::filesystem::copy_file(sandbox.UserFile(), copy.Path() + "HKEY_CURRENT_USER.ini");
  sandbox.Reload();  // writes "late" into the original
  // Reads now go to the copied file, where "late" is missing and reads as 0.
  setenv("TAVORO_REGISTRY_DIR", copy.Path().c_str(), 1);
  EXPECT_EQ(profile.GetProfileString("Settings", "path", ""), "/music");
  EXPECT_EQ(profile.GetProfileInt("Settings", "early", 0), 1);
  EXPECT_EQ(profile.GetProfileInt("Settings", "late", 0), 0);
  // Closes the store opened on the copy, so that the next read opens it anew in the sandbox
  // folder, where the reload wrote "late".
  platform::CloseRegistryStore();
  setenv("TAVORO_REGISTRY_DIR", sandbox.Folder().c_str(), 1);
  EXPECT_EQ(profile.GetProfileInt("Settings", "late", 0), 2);
}

}  // namespace
