/*
 * Reads the whole file into memory and lists the records that ReadBookmarkRecords finds in it.
 * Each record's stored position is paired with what CBookmarkStore::PositionIn returns for its
 * name over the same bytes, so the two can be compared.
 */
#include "tools/trackinfo/bookmark_report.h"

#include <fstream>
#include <iterator>

#include "media/bookmark_store.h"
#include "platform/file_system.h"

namespace tools {

void ReportBookmarks(JsonWriter& json, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A folder gets result 1 even when the stream opens on it.
  if (!in || platform::FolderExists(path)) {
    json.NumberMember("result", 1);
    return;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read error partway through still reports the records in the bytes that did arrive.
  json.NumberMember("result", in.bad() ? 1 : 0);
  const media::BookmarkRecords walk = media::ReadBookmarkRecords(bytes);
  json.Key("records");
  json.BeginArray();
  for (const media::BookmarkRecord& record : walk.records) {
    json.BeginObject();
    json.TextMember("name", record.name);
    json.NumberMember("position", record.position);
    json.Key("lookup");
    if (const auto position = media::CBookmarkStore::PositionIn(bytes, record.name)) json.Number(*position);
    else json.Null();
    json.EndObject();
  }
  json.EndArray();
  json.NumberMember("trailing_bytes", static_cast<int64_t>(bytes.size() - walk.end));
}

}  // namespace tools
