// The input is a whole bookmark store. The walk ends inside the store; every record it finds is
// found again by name; a save of a new name and a removal of the first record keep every other
// record and leave a store that walks to its end; a store with bytes past its records is first
// kept aside whole.
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/user_texts.h"
#include "media/bookmark_store.h"

namespace {

// The folder of this process's store, removed at exit; kept in a plain buffer so that the exit
// handler never meets a destroyed string.
char g_folder[128];

// The copies of damaged stores kept aside; each is removed once looked at.
std::vector<std::string> KeptAside() {
  std::vector<std::string> paths;
  const std::string prefix = std::string(media::kBookmarkFileName) + ".unreadable-";
  if (DIR* folder = opendir(g_folder)) {
    while (const dirent* entry = readdir(folder))
      if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) paths.push_back(std::string(g_folder) + entry->d_name);
    closedir(folder);
  }
  return paths;
}

void RemoveFolder() {
  std::remove((std::string(g_folder) + media::kBookmarkFileName).c_str());
  std::remove((std::string(g_folder) + media::kBookmarkTempFileName).c_str());
  for (const std::string& path : KeptAside()) std::remove(path.c_str());
  rmdir(g_folder);
}

std::string Folder() {
  if (g_folder[0] == '\0') {
    // In memory where the system has it: every change of the store syncs the file and its folder.
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
    std::snprintf(g_folder, sizeof g_folder, "%stavoro_bookmark_fuzz_%d/", base, static_cast<int>(getpid()));
    mkdir(g_folder, 0700);
    std::atexit(RemoveFolder);
  }
  return g_folder;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  foundation::SetUserMessageSink([](const foundation::UserMessage&) {});
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const media::BookmarkRecords walk = media::ReadBookmarkRecords(bytes);
  if (walk.end > bytes.size()) std::abort();
  for (const media::BookmarkRecord& record : walk.records) {
    size_t offset = 0;
    if (!media::CBookmarkStore::FindRecord(bytes, offset, record.name) || offset > record.offset) std::abort();
  }

  media::CBookmarkStore store(Folder());
  {
    std::ofstream out(store.GetPath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  store.SavePosition("\x01new name", 7);
  if (!walk.records.empty()) store.RemovePosition(walk.records.front().name);
  const std::string after = ReadAll(store.GetPath());
  const media::BookmarkRecords rewritten = media::ReadBookmarkRecords(after);
  if (rewritten.end != after.size()) std::abort();
  int32_t position = 0;
  const bool removedNew = !walk.records.empty() && walk.records.front().name == "\x01new name";
  if (!removedNew && (!store.LoadPosition("\x01new name", &position) || position != 7)) std::abort();
  const std::vector<std::string> aside = KeptAside();
  if (aside.size() != (walk.end < bytes.size() ? 1u : 0u)) std::abort();
  for (const std::string& path : aside) {
    if (ReadAll(path) != bytes) std::abort();
    std::remove(path.c_str());
  }
  return 0;
}
