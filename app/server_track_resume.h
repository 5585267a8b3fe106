#pragma once
// What the player asks of a server track about resuming: the partial file it resumes, and
// reopening a partial file to go on downloading it.
#include <string>

namespace engine {
class CMediaNode;
}

namespace app {

// True, with the path, when media is a server track that resumes a partial file.
bool ResumeFilePathOf(engine::CMediaNode* media, std::string* path);
// Opens the partial download path on media, a server track: 0 or an engine error code.
int OpenPartialDownload(engine::CMediaNode* media, const std::string& path);

}  // namespace app
