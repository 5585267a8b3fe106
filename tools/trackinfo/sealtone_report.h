#pragma once
// The "sealtone" member of a report: whether the file carries marks, and the Sealtone record its
// reader made of them (texts with their validated flags, and one item per loaded mark).
#include "tools/trackinfo/json_writer.h"

namespace engine {
class CFileSource;
}

namespace tools {

void WriteSealtone(JsonWriter& json, engine::CFileSource& source);

}  // namespace tools
