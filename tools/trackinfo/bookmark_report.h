#pragma once
// trackinfo's report of a bookmark store: its records as the store walks them.
#include <string>

#include "tools/trackinfo/json_writer.h"

namespace tools {

// "result" 0 when the file opens, else 1; "records" [{name, position, lookup}] in file order,
// lookup being what the store's LoadPosition gives for the name (null when it finds nothing);
// "trailing_bytes" after the last whole record.
void ReportBookmarks(JsonWriter& json, const std::string& path);

}  // namespace tools
