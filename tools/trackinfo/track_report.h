#pragma once
// trackinfo's report of a track file (.vqt, .qv1, .vqm, .qvd): what the track file reader reads
// and how its checks ended.
#include <string>

#include "tools/trackinfo/json_writer.h"

namespace tools {

bool IsTrackFile(const std::string& path);
// Writes "result" and the "track" object into the open JSON object.
void ReportTrack(JsonWriter& json, const std::string& path);

}  // namespace tools
