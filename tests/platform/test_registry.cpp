#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/registry_names.h"
#include "support/descriptors_taken.h"
#include "support/file_size_limit.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

using namespace platform;

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class RegistryTest : public ::testing::Test {
 protected:
  testsupport::RegistrySandbox sandbox;
};

TEST_F(RegistryTest, NamesKeepTheirSpellingAndCompareWithoutCase) {
  auto created = RegistryKey::Create(RegistryRoot::ClassesRoot, "MIME\\Database\\Content Type\\audio/x-Tavoro");
  ASSERT_TRUE(created);
  ASSERT_TRUE(created->SetString("Extension", ".qvv"));
  sandbox.Reload();

  auto opened = RegistryKey::Open(RegistryRoot::ClassesRoot, "mime\\DATABASE\\content type\\AUDIO/X-TAVORO");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Path(), "MIME\\Database\\Content Type\\audio/x-Tavoro");
  EXPECT_EQ(opened->QueryString("extension"), ".qvv");
  ASSERT_TRUE(opened->SetString("EXTENSION", ".qvvs"));  // replaces, keeps the first spelling
  EXPECT_EQ(opened->ValueNames(), std::vector<std::string>{"Extension"});
  EXPECT_EQ(created->QueryString("Extension"), ".qvvs");
}

TEST_F(RegistryTest, AwkwardNamesRoundTrip) {
  const char* names[] = {"", "@", "@key", "a/b", "back\\slash", "100%", "%41", "General", "[section]", "x=y",
                         "semi;colon", "caf\xc3\xa9", " lead", "#hash"};
  auto key = RegistryKey::Create(RegistryRoot::LocalMachine, "Software\\Names");
  ASSERT_TRUE(key);
  for (size_t i = 0; i < std::size(names); ++i) ASSERT_TRUE(key->SetDword(names[i], static_cast<uint32_t>(i)));
  ASSERT_TRUE(key->Flush());
  sandbox.Reload();
  auto values = key->ValueNames();
  EXPECT_EQ(values.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(key->QueryDword(names[i]), i) << '"' << names[i] << '"';

  // Key names may hold anything but the separator.
  for (const char* name : {"@", "@key", "a/b", "100%", "General", "caf\xc3\xa9"}) {
    ASSERT_TRUE(key->CreateSubKey(name)) << name;
  }
  sandbox.Reload();
  EXPECT_EQ(key->SubKeyNames().size(), 6u);
  EXPECT_TRUE(key->OpenSubKey("a/b"));
  EXPECT_TRUE(key->OpenSubKey("@KEY"));
}

// Byte for byte under a legacy code page, where every byte is a text's; under UTF-8 bytes that
// are not UTF-8 are an earlier build's Windows-1252 (the test after this one).
TEST_F(RegistryTest, AnyTextRoundTripsAndKeepsTheFileReadable) {
  testsupport::ScopedLocale legacy("en_US");
  const std::string texts[] = {std::string("nul\0inside", 11), "\r\n\x01\x7f", "\xff\xfe not UTF-8 \xc3", "100%25 %",
                               "=[x];#", "tab\there", "\xe2\x82\xac euro"};
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Texts\x01\xff");
  ASSERT_TRUE(key);
  for (size_t i = 0; i < std::size(texts); ++i) {
    ASSERT_TRUE(key->SetString("t" + std::to_string(i), texts[i]));
    ASSERT_TRUE(key->SetDword(texts[i], static_cast<uint32_t>(i)));  // as a value name too
  }
  ASSERT_TRUE(key->Flush());
  sandbox.Reload();
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(key->QueryString("t" + std::to_string(i)), texts[i]) << i;
    EXPECT_EQ(key->QueryDword(texts[i]), i) << i;
  }
  EXPECT_TRUE(ListFolder(sandbox.Folder(), "*.unreadable-*").empty());
}

// A settings store an earlier build wrote holds its texts in Windows-1252: in a UTF-8 locale they
// read as UTF-8, and stay as they were in the file until they are set anew. Texts set in a UTF-8
// locale read in a legacy one in its code page, a letter it lacks as '?'.
TEST_F(RegistryTest, AnEarlierBuildsWindows1252SettingsReadInAUtf8Locale) {
  {
    testsupport::ScopedLocale legacy("en_US");
    auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Earlier");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("Download Path", "/home/u/Caf\xE9 M\xFCller/"));
    ASSERT_TRUE(key->SetString("Proxy", "plain"));
    ASSERT_TRUE(key->Flush());
  }
  sandbox.Reload();
  {
    testsupport::ScopedLocale utf8("C.UTF-8");
    auto key = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Earlier");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->QueryString("Download Path"), "/home/u/Caf\xC3\xA9 M\xC3\xBCller/");
    EXPECT_EQ(key->QueryString("Proxy"), "plain");
    ASSERT_TRUE(key->SetString("Proxy", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"));
    ASSERT_TRUE(key->SetString("File1", "/m/Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 na\xC3\xAFve.mp3"));
    ASSERT_TRUE(key->Flush());
  }
  sandbox.Reload();
  testsupport::ScopedLocale legacy("en_US");
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Earlier");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryString("Download Path"), "/home/u/Caf\xE9 M\xFCller/") << "not rewritten: it did not change";
  EXPECT_EQ(key->QueryString("Proxy"), "??????");
  EXPECT_EQ(key->QueryString("File1"), "/m/Caf\xE9 cr\xE8me \x97 na\xEFve.mp3");
}

TEST_F(RegistryTest, MalformedPathsAreRefused) {
  for (const char* path : {"\\Software", "Software\\", "Software\\\\Tavoro", "\\"}) {
    EXPECT_FALSE(RegistryKey::Create(RegistryRoot::CurrentUser, path)) << path;
    EXPECT_FALSE(RegistryKey::Open(RegistryRoot::CurrentUser, path)) << path;
  }
  EXPECT_TRUE(RegistryKey::Open(RegistryRoot::CurrentUser, ""));  // the root itself
  EXPECT_FALSE(RegistryKey::Delete(RegistryRoot::CurrentUser, ""));
}

TEST_F(RegistryTest, KeysExistWhileEmptyAndDeleteWithTheirSubtree) {
  ASSERT_TRUE(RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Empty\\Deep\\Er"));
  sandbox.Reload();
  EXPECT_TRUE(RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Empty\\Deep\\Er"));
  ASSERT_TRUE(RegistryKey::Delete(RegistryRoot::CurrentUser, "Software\\Empty\\Deep\\Er"));
  // The parents stay, although empty now.
  auto parent = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Empty\\Deep");
  ASSERT_TRUE(parent);
  EXPECT_TRUE(parent->SubKeyNames().empty());
  EXPECT_TRUE(parent->ValueNames().empty());

  auto branch = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Branch\\Leaf");
  ASSERT_TRUE(branch && branch->SetString("v", "x"));
  // Siblings whose names start alike stay.
  for (const char* sibling : {"Software\\Branch x", "Software\\Branch-", "Software\\Branch0", "Software\\Branc"})
    ASSERT_TRUE(RegistryKey::Create(RegistryRoot::CurrentUser, sibling)->SetDword("kept", 1));
  RegistryKey::Open(RegistryRoot::CurrentUser, "Software")->SetDword("Branch", 1);  // a value of that name stays
  ASSERT_TRUE(RegistryKey::Delete(RegistryRoot::CurrentUser, "software\\branch"));
  EXPECT_FALSE(RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Branch\\Leaf"));
  EXPECT_FALSE(branch->QueryString("v"));
  for (const char* sibling : {"Software\\Branch x", "Software\\Branch-", "Software\\Branch0", "Software\\Branc"})
    EXPECT_EQ(RegistryKey::Open(RegistryRoot::CurrentUser, sibling)->QueryDword("kept"), 1u) << sibling;
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::CurrentUser, "Software")->QueryDword("Branch"), 1u);
  EXPECT_FALSE(RegistryKey::Delete(RegistryRoot::CurrentUser, "Software\\Branch"));
  EXPECT_TRUE(RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Empty"));
}

TEST_F(RegistryTest, AValueTakesTheTypeOfItsLastWrite) {
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Types");
  ASSERT_TRUE(key);
  key->SetDword("v", 5);
  key->SetString("v", "five");
  EXPECT_FALSE(key->QueryDword("v"));
  EXPECT_EQ(key->QueryString("v"), "five");
  key->SetBinary("v", {5});
  EXPECT_EQ(key->QueryValue("v"), RegistryValue::Binary({5}));
  EXPECT_TRUE(key->DeleteValue("V"));
  EXPECT_FALSE(key->QueryValue("v"));
  EXPECT_FALSE(key->DeleteValue("v"));
}

TEST_F(RegistryTest, RootsAreSeparateFiles) {
  RegistryKey::Create(RegistryRoot::CurrentUser, "Same")->SetDword("root", 1);
  RegistryKey::Create(RegistryRoot::LocalMachine, "Same")->SetDword("root", 2);
  RegistryKey::Create(RegistryRoot::ClassesRoot, "Same")->SetDword("root", 3);
  sandbox.Reload();
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::CurrentUser, "Same")->QueryDword("root"), 1u);
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::LocalMachine, "Same")->QueryDword("root"), 2u);
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::ClassesRoot, "Same")->QueryDword("root"), 3u);
  for (const char* file : {"HKEY_CURRENT_USER.ini", "HKEY_LOCAL_MACHINE.ini", "HKEY_CLASSES_ROOT.ini"})
    EXPECT_TRUE(FileExists(sandbox.Folder() + file)) << file;
}

TEST_F(RegistryTest, AnUnreadableFileIsKeptAsideAndDefaultsLoad) {
  static const char kJunk[] = "\x00\xff[Software\x01=\n\x00\x00 binary junk \x7f";
  const std::string garbage(kJunk, sizeof kJunk - 1);
  WriteWholeFile(sandbox.UserFile(), garbage);

  testing::internal::CaptureStderr();
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, "Software");
  RegistryKey::Open(RegistryRoot::LocalMachine, "Software");  // a readable (absent) file says nothing
  const std::string report = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(key);
  auto aside = ListFolder(sandbox.Folder(), "HKEY_CURRENT_USER.ini.unreadable-*");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadWholeFile(sandbox.Folder() + aside[0].name), garbage);
  EXPECT_NE(report.find(aside[0].name), std::string::npos) << report;
  EXPECT_EQ(report.find("HKEY_LOCAL_MACHINE"), std::string::npos) << report;

  // The store goes on empty and writes a fresh file.
  auto created = RegistryKey::Create(RegistryRoot::CurrentUser, "Software");
  ASSERT_TRUE(created && created->SetDword("after", 1) && created->Flush());
  sandbox.Reload();
  EXPECT_EQ(RegistryKey::Open(RegistryRoot::CurrentUser, "Software")->QueryDword("after"), 1u);
  EXPECT_EQ(ListFolder(sandbox.Folder(), "*.unreadable-*").size(), 1u);
}

// A file damaged in one place (a byte another editor saved in its own code page, a header
// overwritten, a cut end) is kept aside whole, and every value that can still be read where it
// stands is kept and written back; only what the damage touched returns to its default.
TEST_F(RegistryTest, ADamagedFileKeepsTheValuesThatCanStillBeRead) {
  struct Case {
    const char* what;
    std::string from, to;  // the damage: a text of the written file and what replaces it
    std::vector<std::string> lost;  // "group value" pairs no longer there
  };
  const Case cases[] = {
      {"a Latin-1 byte in one value", "Proxy=sz:host", "Proxy=sz:caf\xE9", {"A Proxy"}},
      {"a damaged group header", "[Software/B]", "[Soft\x01ware/B]", {"B Count", "B Name"}},
      {"a stray binary line", "Volume=", "\x7f\x01\x02\nVolume=", {}},
      {"a cut end with junk", "Tail=sz:last line\n", std::string("Tail=sz:la\0\0junk", 16), {"C Tail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(sandbox.UserFile());
    for (const auto& aside : ListFolder(sandbox.Folder(), "*.unreadable-*")) std::filesystem::remove(sandbox.Folder() + aside.name);
    sandbox.Reload();
    {
      auto a = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\A");
      auto b = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\B");
      auto tail = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\C");
      ASSERT_TRUE(a && b && tail);
      ASSERT_TRUE(a->SetString("Proxy", "host") && a->SetDword("Volume", 7) && b->SetDword("Count", 3) &&
                  b->SetString("Name", "Ölmühle") && tail->SetDword("Early", 1) && tail->SetString("Tail", "last line") &&
                  tail->Flush());
    }
    sandbox.Reload();
    std::string bytes = ReadWholeFile(sandbox.UserFile());
    const size_t at = bytes.find(c.from);
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(at, c.from.size(), c.to);
    WriteWholeFile(sandbox.UserFile(), bytes);

    const std::vector<std::pair<std::string, std::string>> all{{"A", "Proxy"}, {"A", "Volume"}, {"B", "Count"},
                                                                {"B", "Name"},  {"C", "Early"},  {"C", "Tail"}};
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "as read from the damaged file" : "as written back");
      testing::internal::CaptureStderr();
      for (const auto& [group, name] : all) {
        auto key = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\" + group);
        const bool lost = std::find(c.lost.begin(), c.lost.end(), group + " " + name) != c.lost.end();
        const bool there = key && key->QueryValue(name).has_value();
        EXPECT_EQ(there, !lost) << group << " " << name;
      }
      testing::internal::GetCapturedStderr();
      if (pass == 0) {
        // The next write of the store: here the flush that every start's settings end with.
        auto any = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\A");
        ASSERT_TRUE(any && any->Flush());
        sandbox.Reload();
      }
    }
    EXPECT_TRUE(IsStoreText(ReadWholeFile(sandbox.UserFile())));
    const auto aside = ListFolder(sandbox.Folder(), "HKEY_CURRENT_USER.ini.unreadable-*");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadWholeFile(sandbox.Folder() + aside[0].name), bytes);
  }
}

// An open that fails (here: no descriptor left) says nothing of the file: it is not set aside,
// the flush that follows does not replace it with this process's values alone, and once it
// reads again every value of both is kept.
TEST_F(RegistryTest, AFailedOpenIsNoDamagedFile) {
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software");
  ASSERT_TRUE(key && key->SetDword("kept", 7) && key->SetString("name", "value") && key->Flush());
  const std::string before = ReadWholeFile(sandbox.UserFile());
  key.reset();
  sandbox.Reload();

  testing::internal::CaptureStderr();
  bool flushedWhileFailing = true;
  {
    testsupport::DescriptorsTaken taken;
    auto mine = RegistryKey::Create(RegistryRoot::CurrentUser, "Software");
    flushedWhileFailing = mine && mine->SetDword("mine", 1) && mine->Flush();
  }
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(flushedWhileFailing);
  EXPECT_EQ(ReadWholeFile(sandbox.UserFile()), before);
  EXPECT_TRUE(ListFolder(sandbox.Folder(), "*.unreadable-*").empty()) << report;

  auto again = RegistryKey::Create(RegistryRoot::CurrentUser, "Software");
  ASSERT_TRUE(again && again->SetDword("mine", 1) && again->Flush());
  sandbox.Reload();
  auto read = RegistryKey::Open(RegistryRoot::CurrentUser, "Software");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->QueryDword("kept"), 7u);
  EXPECT_EQ(read->QueryDword("mine"), 1u);
  EXPECT_EQ(read->QueryString("name"), "value");
}

// Another program wrote garbage over the file while the store was open: the next flush keeps the
// garbage aside and writes what this process knew together with its new values.
TEST_F(RegistryTest, AFileSpoiledWhileOpenIsKeptAsideAtTheNextFlush) {
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software");
  ASSERT_TRUE(key && key->SetDword("before", 1) && key->Flush());
  WriteWholeFile(sandbox.UserFile(), std::string("\0\0spoilt", 8));
  EXPECT_EQ(key->QueryDword("before"), 1u);  // reads go on from memory
  ASSERT_TRUE(key->SetDword("after", 2));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(key->Flush());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("unreadable"), std::string::npos);
  sandbox.Reload();
  EXPECT_EQ(key->QueryDword("before"), 1u);
  EXPECT_EQ(key->QueryDword("after"), 2u);
  auto aside = ListFolder(sandbox.Folder(), "*.unreadable-*");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadWholeFile(sandbox.Folder() + aside[0].name), std::string("\0\0spoilt", 8));
}

// Every start writes back settings it has just read: a flush whose changes leave the contents as
// they are must not replace the file (a rename and two waits for the disk), while any real change,
// including one that only creates an empty key, still must.
TEST_F(RegistryTest, AFlushThatChangesNothingLeavesTheFileInPlace) {
  const auto inode = [&] {
    struct stat info {};
    return stat(sandbox.UserFile().c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
  ASSERT_TRUE(key && key->SetString("Faceplate", "TavoroMusicPlayer") && key->SetDword("Volume", 7) && key->Flush());
  const ino_t written = inode();
  ASSERT_NE(written, ino_t{0});
  const std::string bytes = ReadWholeFile(sandbox.UserFile());

  struct Case {
    const char* what;
    std::function<bool(RegistryKey&)> change;
    bool rewrites;
  };
  const Case cases[] = {
      {"the same text again", [](RegistryKey& k) { return k.SetString("Faceplate", "TavoroMusicPlayer"); }, false},
      {"the same number again", [](RegistryKey& k) { return k.SetDword("Volume", 7); }, false},
      {"a value set and set back", [](RegistryKey& k) { return k.SetDword("Volume", 8) && k.SetDword("Volume", 7); }, false},
      {"removing a value that is not there", [](RegistryKey& k) {
         k.DeleteValue("Absent");
         return true;
       }, false},
      {"another number", [](RegistryKey& k) { return k.SetDword("Volume", 9); }, true},
      {"an empty subkey", [](RegistryKey& k) { return k.CreateSubKey("Empty").has_value(); }, true},
  };
  for (const Case& c : cases) {
    const ino_t before = inode();
    const std::string beforeBytes = ReadWholeFile(sandbox.UserFile());
    ASSERT_TRUE(c.change(*key)) << c.what;
    ASSERT_TRUE(key->Flush()) << c.what;
    if (c.rewrites) {
      EXPECT_NE(inode(), before) << c.what;
    } else {
      EXPECT_EQ(inode(), before) << c.what;
      EXPECT_EQ(ReadWholeFile(sandbox.UserFile()), beforeBytes) << c.what;
    }
  }
  sandbox.Reload();
  auto reopened = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->QueryDword("Volume"), 9u);
  EXPECT_EQ(reopened->QueryString("Faceplate"), "TavoroMusicPlayer");
  EXPECT_TRUE(RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Tavoro Audio\\Empty"));
  EXPECT_NE(bytes, ReadWholeFile(sandbox.UserFile()));
}

// A settings file kept elsewhere through a link (a dotfiles folder, a link of a link, one still to
// be made) is read and written where it is: the link stays a link and its target takes the change.
TEST_F(RegistryTest, ASettingsFileBehindALinkIsWrittenWhereTheLinkLeads) {
  namespace fs = std::filesystem;
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
  ASSERT_TRUE(key && key->SetDword("viewMode", 2) && key->Flush());
  const std::string file = sandbox.UserFile();
  const std::string kept = fs::path(file).parent_path().string() + "/dotfiles/";
  fs::create_directories(kept + "deeper");
  const struct {
    const char* what;
    std::string target;  // where the file's bytes live
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
  } cases[] = {
      {"a link to a file elsewhere", kept + "cu.ini", {{file, kept + "cu.ini"}}},
      {"a link named relative to its folder", kept + "rel.ini", {{file, "dotfiles/rel.ini"}}},
      {"a link to a link", kept + "deeper/cu.ini", {{file, kept + "hop.ini"}, {kept + "hop.ini", "deeper/cu.ini"}}},
      {"a link to a file not made yet", kept + "new.ini", {{file, kept + "new.ini"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = ReadWholeFile(file);
    for (const auto& link : c.links) fs::remove(link.first);
    if (c.what != std::string("a link to a file not made yet")) WriteWholeFile(c.target, bytes);
    for (const auto& link : c.links) fs::create_symlink(link.second, link.first);
    sandbox.Reload();
    auto opened = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
    ASSERT_TRUE(opened && opened->SetDword("viewMode", 1) && opened->Flush());
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(link.first)) << link.first;
    EXPECT_NE(ReadWholeFile(c.target).find("viewMode"), std::string::npos);
    sandbox.Reload();
    auto again = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->QueryDword("viewMode"), 1u);
    ASSERT_TRUE(again->SetDword("viewMode", 2) && again->Flush());
    for (const auto& link : c.links) fs::remove(link.first);
    fs::copy_file(c.target, file);
    fs::remove(c.target);
  }
  // No temporary file was left beside a link or a target.
  for (const auto& entry : fs::directory_iterator(kept)) EXPECT_TRUE(entry.is_directory()) << entry.path();
}

// The listener hears of the first change after each flush of the whole store, once, and hears
// again at the next change when it could not arrange a flush; a flush it arranged writes what was
// changed, and reads tell it nothing.
TEST_F(RegistryTest, TheChangeListenerHearsOncePerFlushAndAgainWhenItArrangedNone) {
  static int calls;
  static bool arranges;
  calls = 0;
  arranges = false;
  SetRegistryPendingListener([] {
    ++calls;
    return arranges;
  });
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Listened");
  ASSERT_TRUE(key);
  EXPECT_EQ(calls, 1) << "making a key is a change";
  arranges = true;
  ASSERT_TRUE(key->SetDword("a", 1));
  EXPECT_EQ(calls, 2) << "the first call arranged no flush";
  ASSERT_TRUE(key->SetString("b", "two"));
  ASSERT_TRUE(RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Listened"));
  EXPECT_EQ(key->QueryDword("a"), 1u);
  EXPECT_EQ(calls, 2) << "a flush is arranged already";
  EXPECT_TRUE(FlushRegistryStore());
  EXPECT_NE(ReadWholeFile(sandbox.UserFile()).find("b=sz:two"), std::string::npos) << ReadWholeFile(sandbox.UserFile());
  EXPECT_TRUE(key->DeleteValue("a"));
  EXPECT_EQ(calls, 3);
  SetRegistryPendingListener(nullptr);
}

// A flush that cannot write says which file failed and the system's reason, keeps the changes,
// and writes them at the next flush that can.
TEST_F(RegistryTest, AFlushThatCannotWriteSaysWhichFileAndWhyAndKeepsTheChanges) {
  const std::string guard = sandbox.UserFile() + ".guard";
  struct Blocked {
    const char* what;
    bool applies;
    std::string failedPath;
    int error;
    std::function<void()> block, unblock;
  };
  std::optional<testsupport::FileSizeLimit> full;
  std::optional<testsupport::DescriptorsTaken> taken;
  const Blocked cases[] = {
      // The lock cannot be made: what could not be saved is the settings file, not its lock.
      {"no descriptor left for its lock", true, sandbox.UserFile(), EMFILE, [&] { taken.emplace(); }, [&] { taken.reset(); }},
      {"its lock a folder", true, guard, EISDIR, [&] { ASSERT_EQ(unlink(guard.c_str()), 0); ASSERT_EQ(mkdir(guard.c_str(), 0700), 0); },
       [&] { ASSERT_EQ(rmdir(guard.c_str()), 0); }},
      {"a full disk", true, sandbox.UserFile(), EFBIG, [&] { full.emplace(); }, [&] { full.reset(); }},
      // Root writes in any folder.
      {"a read-only folder", geteuid() != 0, sandbox.UserFile(), EACCES, [&] { chmod(sandbox.Folder().c_str(), 0500); },
       [&] { chmod(sandbox.Folder().c_str(), 0700); }},
  };
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Blocked");
  ASSERT_TRUE(key);
  uint32_t value = 0;
  for (const Blocked& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.applies) continue;
    ASSERT_TRUE(key->SetDword("n", ++value));
    ASSERT_TRUE(FlushRegistryStore());
    c.block();
    ASSERT_TRUE(key->SetDword("n", ++value));
    const RegistryFlushResult result = FlushRegistryStore();
    c.unblock();
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.failedPath, c.failedPath);
    EXPECT_EQ(result.error, c.error) << std::strerror(result.error);
    EXPECT_TRUE(FlushRegistryStore());
    char expected[32];
    std::snprintf(expected, sizeof expected, "n=dword:%08x", value);
    EXPECT_NE(ReadWholeFile(sandbox.UserFile()).find(expected), std::string::npos) << ReadWholeFile(sandbox.UserFile());
  }
}

TEST_F(RegistryTest, ThreadsShareTheStore) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Thread " + std::to_string(t));
      for (uint32_t i = 0; i < 25; ++i) {
        key->SetDword("n", i);
        key->QueryDword("n");
        RegistryKey::Open(RegistryRoot::CurrentUser, "Software")->SubKeyNames();
        if (i % 10 == 0) key->Flush();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  sandbox.Reload();
  auto software = RegistryKey::Open(RegistryRoot::CurrentUser, "Software");
  ASSERT_TRUE(software);
  EXPECT_EQ(software->SubKeyNames().size(), 4u);
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(software->OpenSubKey("Thread " + std::to_string(t))->QueryDword("n"), 24u) << t;
}

TEST(RegistryNames, StoredValuesDecodeOnlyWhenWellFormed) {
  const struct {
    const char* text;
    std::optional<RegistryValue> expected;
  } cases[] = {
      {"sz:", RegistryValue::String("")},
      {"sz:a:b", RegistryValue::String("a:b")},
      {"dword:0000002a", RegistryValue::Dword(42)},
      {"dword:ffffffff", RegistryValue::Dword(0xffffffffu)},
      {"dword:7", RegistryValue::Dword(7)},
      {"dword:", std::nullopt},
      {"dword:123456789", std::nullopt},
      {"dword:12x4", std::nullopt},
      {"hex:", RegistryValue::Binary({})},
      {"hex:00,ff,7A", RegistryValue::Binary({0, 0xff, 0x7a})},
      {"hex:0", std::nullopt},
      {"hex:00,", std::nullopt},
      {"hex:00ff", std::nullopt},
      {"hex:0g", std::nullopt},
      {"text", std::nullopt},
      {"", std::nullopt},
      {"SZ:upper", std::nullopt},
  };
  for (const auto& item : cases) EXPECT_EQ(DecodeRegistryValue(item.text), item.expected) << item.text;
  for (const auto& item : cases)
    if (item.expected) {
      EXPECT_EQ(DecodeRegistryValue(EncodeRegistryValue(*item.expected)), item.expected);
    }
}

}  // namespace

// Under a legacy code page a text stored under UTF-8 reads with '?' for the letters the page
// lacks. Written back unchanged, or moved to another name in its stored form, it keeps them.
TEST_F(RegistryTest, TextsTheCodePageCannotHoldSurviveBeingWrittenBackOrMoved) {
  const std::string cyrillic = "/tmp/x/\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0/\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mp3";
  const std::string latin = "/m/Caf\xC3\xA9.mp3";
  {
    testsupport::ScopedLocale utf8("C.UTF-8");
    auto key = RegistryKey::Create(RegistryRoot::CurrentUser, "Software\\Moved");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("File1", cyrillic));
    ASSERT_TRUE(key->SetString("File2", latin));
    ASSERT_TRUE(key->Flush());
  }
  sandbox.Reload();
  {
    testsupport::ScopedLocale legacy("de_DE.ISO-8859-1");
    auto key = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Moved");
    ASSERT_TRUE(key);
    const std::optional<std::string> shown = key->QueryString("File1");
    EXPECT_EQ(shown, "/tmp/x/?????????" "/?????.mp3");
    const std::optional<std::string> stored = key->QueryStoredString("File1");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(StoredTextReadsWhole(*stored));
    EXPECT_TRUE(StoredTextReadsWhole(*key->QueryStoredString("File2")));
    ASSERT_TRUE(key->SetString("File1", *shown));
    ASSERT_TRUE(key->SetString("File2", *key->QueryString("File2")));
    ASSERT_TRUE(key->SetStoredString("File3", *stored));
    ASSERT_TRUE(key->Flush());
  }
  sandbox.Reload();
  testsupport::ScopedLocale utf8("C.UTF-8");
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, "Software\\Moved");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryString("File1"), cyrillic);
  EXPECT_EQ(key->QueryString("File2"), latin);
  EXPECT_EQ(key->QueryString("File3"), cyrillic);
}
