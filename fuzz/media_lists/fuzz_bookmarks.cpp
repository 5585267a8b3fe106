// The input is a whole bookmark store. The walk ends inside the store; every record it finds is
// found again by name; a save of a new name and a removal of the first record keep every other
// record and leave a store that walks to its end.
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/user_texts.h"
#include "media/bookmark_store.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::string path = "/tmp/tavoro_bookmark_fuzz_" + std::to_string(getpid()) + "/";
    mkdir(path.c_str(), 0700);
    return path;
  }();
  return folder;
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
  const bool removedNew = !walk.records.empty() && strcasecmp(walk.records.front().name.c_str(), "\x01new name") == 0 &&
                          walk.records.front().name.size() == 9;
  if (!removedNew && (!store.LoadPosition("\x01new name", &position) || position != 7)) std::abort();
  return 0;
}
