// Folders named by the environment: which values serve, and that one the code page cannot hold
// is never turned into another folder's name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/environment_folder.h"
#include "support/environment_override.h"
#include "support/run_without_root.h"
#include "support/scoped_locale.h"

namespace {

using platform::FolderFromEnvironment;
using platform::FolderPathRule;
using testsupport::EnvironmentOverride;

// A variable of the test's own, set or unset for each case by EnvironmentOverride.
constexpr const char* kVariable = "TAVORO_TEST_NAMED_FOLDER";

// Turns an absent folder into "(none)" so a result and its expectation compare, and print, as
// plain strings.
std::string Shown(const std::optional<std::string>& folder) { return folder ? *folder : "(none)"; }

// Both rules refuse an unset or empty value and add a final '/' to a folder they take; kAny also
// takes a relative path, kAbsolute does not.
TEST(EnvironmentFolder, OnlyASetRepresentableFolderServes) {
  struct Case {
    const char* name;
    const char* locale;
    const char* value;  // null: unset
    const char* any;    // the folder with either rule, null for none
    const char* absolute;
  };
  const Case cases[] = {
      {"unset", "C.UTF-8", nullptr, nullptr, nullptr},
      {"empty", "C.UTF-8", "", nullptr, nullptr},
      {"relative", "C.UTF-8", "music/folder", "music/folder/", nullptr},
      {"absolute", "C.UTF-8", "/srv/music/", "/srv/music/", "/srv/music/"},
      {"Greek under UTF-8", "C.UTF-8", "/srv/\xCE\x9C\xCE\xBF\xCF\x85", "/srv/\xCE\x9C\xCE\xBF\xCF\x85/", "/srv/\xCE\x9C\xCE\xBF\xCF\x85/"},
      {"Latin-1 byte under UTF-8", "C.UTF-8", "/tmp/x/pl\xE9home", nullptr, nullptr},
      // Under Windows-1252 the folder is held in the page's bytes; Greek has no place there.
      {"UTF-8 accent under 1252", "en_US", "/tmp/x/pl\xC3\xA9home", "/tmp/x/pl\xE9home/", "/tmp/x/pl\xE9home/"},
      {"Greek under 1252", "en_US", "/srv/\xCE\x9C\xCE\xBF\xCF\x85", nullptr, nullptr},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whether a value can be held depends on the locale's code page, so each case sets its own;
    // under "en_US" the UTF-8 accent is expected back as a single byte.
    testsupport::ScopedLocale locale(c.locale);
    EnvironmentOverride value(kVariable, c.value);
    EXPECT_EQ(Shown(FolderFromEnvironment(kVariable, FolderPathRule::kAny)), c.any ? c.any : "(none)");
    EXPECT_EQ(Shown(FolderFromEnvironment(kVariable, FolderPathRule::kAbsolute)), c.absolute ? c.absolute : "(none)");
  }
  const std::string told = testing::internal::GetCapturedStderr();
  // One line for the variable, however often it was looked up.
  const std::string line = std::string("tavoro: the folder path in $") + kVariable +
                           " cannot be held in the locale's character set; it is not used\n";
  // Two cases are refused for their characters and each is looked up under both rules, four
  // lookups in all, yet stderr holds this single line.
  EXPECT_EQ(told, line);
}

// The home folder comes from HOME only when it is a set, absolute, representable path; otherwise
// the account database's home is used.
TEST(EnvironmentFolder, AnUnusableHomeGivesWayToTheAccountsHome) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  // The account's home gets a final '/' unless it has one, the form UserHomeFolder returns.
  const std::string accountHome = std::string(account->pw_dir) + (std::string(account->pw_dir).ends_with('/') ? "" : "/");
  struct Case {
    const char* home;  // null: unset
    std::string folder;
  };
  const Case cases[] = {
      {"/home/ann", "/home/ann/"},
      {nullptr, accountHome},
      {"", accountHome},
      {"ann", accountHome},
      {"/tmp/x/pl\xE9home", accountHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(unset)");
    EnvironmentOverride home("HOME", c.home);
    EXPECT_EQ(Shown(platform::UserHomeFolder()), c.folder);
  }

  // With HOME unusable and no account entry to fall back on, no home folder is found at all.
  EnvironmentOverride home("HOME", "/tmp/x/pl\xE9home");
  const std::optional<std::string> withoutAccount =
      testsupport::RunAsUserWithoutAccount([] { return Shown(platform::UserHomeFolder()); });
  // The helper gives no value when it cannot switch users, which only root can do.
  if (!withoutAccount) GTEST_SKIP() << "only root can run as a user without an account entry";
  EXPECT_EQ(*withoutAccount, "(none)");
}

}  // namespace
