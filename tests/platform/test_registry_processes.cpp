// The registry store shared by processes: a writer killed in the middle of its flushes never
// leaves a store that fails to load or lacks a value it had flushed, and two writers at once
// keep each other's values.
#include <gtest/gtest.h>

#include <random>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

using namespace platform;

namespace {

const char* kKey = "Software\\Tavoro Audio\\Crash Test";

// Files beside the store that are not store files: what a reader would have moved aside.
std::vector<std::string> SetAsideFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : ListFolder(folder, "*.unreadable-*")) names.push_back(entry.name);
  return names;
}

TEST(RegistryProcesses, AKilledWriterNeverLosesAFlushedValue) {
  testsupport::RegistrySandbox sandbox;
  std::mt19937 random(20261212);
  uint32_t next = 1;
  uint32_t lastFlushed = 0;
  for (int round = 0; round < 30; ++round) {
    {
      testsupport::ChildProcess writer("registry_writer", {kKey, "v", std::to_string(next), "0"});
      ASSERT_TRUE(writer.Started());
      // Let it flush a few times, then kill it at a random moment of a later flush.
      const int acknowledgements = std::uniform_int_distribution<int>(1, 3)(random);
      std::string line;
      for (int i = 0; i < acknowledgements; ++i) {
        ASSERT_TRUE(writer.ReadLine(line, 10000)) << "writer stopped in round " << round;
        lastFlushed = static_cast<uint32_t>(std::stoul(line));
      }
      SleepMs(std::uniform_int_distribution<int>(0, 4)(random));
      writer.Kill();
      writer.Wait();
      // What it printed before it died was flushed too.
      while (writer.ReadLine(line, 0)) lastFlushed = static_cast<uint32_t>(std::stoul(line));
    }

    sandbox.Reload();
    auto key = RegistryKey::Open(RegistryRoot::CurrentUser, kKey);
    ASSERT_TRUE(key) << "round " << round;
    auto last = key->QueryDword("v last");
    ASSERT_TRUE(last) << "round " << round;
    EXPECT_GE(*last, lastFlushed) << "round " << round;
    EXPECT_EQ(key->QueryDword("v " + std::to_string(lastFlushed)), lastFlushed) << "round " << round;
    ASSERT_TRUE(SetAsideFiles(sandbox.Folder()).empty()) << "round " << round;
    next = *last + 1;
  }
  // Every value ever flushed is still there, and a flush clears what the killed ones left.
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, kKey);
  ASSERT_TRUE(key);
  for (uint32_t i = 1; i <= lastFlushed; ++i) ASSERT_EQ(key->QueryDword("v " + std::to_string(i)), i) << i;
  ASSERT_TRUE(key->SetDword("v after", 1) && key->Flush());
  std::vector<std::string> files;
  for (const auto& entry : ListFolder(sandbox.Folder())) files.push_back(entry.name);
  EXPECT_EQ(files, (std::vector<std::string>{"HKEY_CURRENT_USER.ini", "HKEY_CURRENT_USER.ini.guard"}));
}

TEST(RegistryProcesses, TwoWritersAtOnceKeepEachOthersValues) {
  testsupport::RegistrySandbox sandbox;
  const int count = 40;
  {
    testsupport::ChildProcess first("registry_writer", {kKey, "a", "1", std::to_string(count)});
    testsupport::ChildProcess second("registry_writer", {kKey, "b", "1", std::to_string(count)});
    ASSERT_TRUE(first.Started() && second.Started());
    int status = first.Wait();
    EXPECT_EQ(testsupport::ExitCode(status), 0);
    status = second.Wait();
    EXPECT_EQ(testsupport::ExitCode(status), 0);
  }
  sandbox.Reload();
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, kKey);
  ASSERT_TRUE(key);
  for (const char* prefix : {"a", "b"})
    for (int i = 1; i <= count; ++i)
      EXPECT_EQ(key->QueryDword(std::string(prefix) + " " + std::to_string(i)), static_cast<uint32_t>(i))
          << prefix << i;
}

// This process keeps its own unflushed change while another one flushes, and a flush of its own
// then merges both.
TEST(RegistryProcesses, AFlushMergesWhatAnotherProcessFlushed) {
  testsupport::RegistrySandbox sandbox;
  auto key = RegistryKey::Create(RegistryRoot::CurrentUser, kKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("mine", "unflushed"));
  {
    testsupport::ChildProcess other("registry_writer", {kKey, "other", "1", "3"});
    ASSERT_TRUE(other.Started());
    other.Wait();
  }
  ASSERT_TRUE(key->Flush());
  sandbox.Reload();
  EXPECT_EQ(key->QueryString("mine"), "unflushed");
  EXPECT_EQ(key->QueryDword("other last"), 3u);
}

TEST(RegistryProcesses, WritesReachTheFileWhenTheProgramEnds) {
  testsupport::RegistrySandbox sandbox;
  {
    testsupport::ChildProcess writer("registry_writer", {kKey, "quiet", "1", "4", "noflush"});
    ASSERT_TRUE(writer.Started());
    int status = writer.Wait();
    ASSERT_EQ(testsupport::ExitCode(status), 0);
  }
  auto key = RegistryKey::Open(RegistryRoot::CurrentUser, kKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->QueryDword("quiet last"), 4u);
}

}  // namespace
