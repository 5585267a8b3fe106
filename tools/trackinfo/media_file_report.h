#pragma once
// trackinfo's reports of MP3 files (kind "mp3") and WAV files (kind "wav"): what the MP3 file
// source and the WAV reader read from them.
#include <string>

#include "tools/trackinfo/json_writer.h"

namespace tools {

// For a path ending in ".mp3" or ".wav" (any case): writes "kind", "result" and the file's
// values into the open JSON object and answers true; false for any other path.
bool ReportMediaFile(JsonWriter& json, const std::string& path);

}  // namespace tools
