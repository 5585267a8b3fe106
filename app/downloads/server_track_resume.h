#pragma once
// Reopening a partial download as a server track that goes on downloading it.
#include <string>

namespace engine {
class CMediaNode;
}

namespace app {

// Opens the partial download path on media, a server track: 0 or an engine error code.
int OpenPartialDownload(engine::CMediaNode* media, const std::string& path);

}  // namespace app
