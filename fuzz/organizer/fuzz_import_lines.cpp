// A play list of another program fed to the import's line reader in pieces whose size the first
// byte chooses, each path line resolved against a list folder and the list's proposed name made
// from a line, as the import does. Every line must fit an entry's path, and every resolved path
// must begin at the root, be free of "." and ".." steps, and lie in the list's folder unless its
// line climbs out of it; the path asked about when none exists holds no '\'.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "organizer/import_lines.h"
#include "organizer/track_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr std::string_view kFolder = "/lists/Caf\xE9";
  organizer::ImportLineReader reader;
  int lines = 0;
  const organizer::ImportLineReader::Sink sink = [&](const organizer::ImportLine& line) {
    if (line.text.size() > organizer::kMaxEntryPathLength) std::abort();
    if (line.kind == organizer::ImportLineKind::kPath) {
      const std::vector<std::string> paths = organizer::ImportLinePaths(line.text, kFolder);
      if (paths.empty() || paths.size() > 2) std::abort();
      if (paths.back().find('\\') != std::string::npos) std::abort();
      for (const std::string& path : paths) {
        if (!path.starts_with('/')) std::abort();
        // Resolved paths are normal: no "." or ".." step is left, and a relative line that climbs
        // no folder stays in the list's own.
        if (path.find("/../") != std::string::npos || path.ends_with("/..") || path.find("/./") != std::string::npos) std::abort();
        const bool climbs = line.text.find("..") != std::string::npos;
        if (line.text.front() != '/' && line.text.front() != '\\' && !climbs && !path.starts_with(kFolder)) std::abort();
        organizer::ProposedTrackListName(path);
        organizer::ImportListFolder(path);
      }
    }
    return ++lines < 100000;
  };
  for (size_t at = 0; at < bytes.size(); at += piece)
    if (!reader.Feed(bytes.substr(at, piece), sink)) return 0;
  reader.Finish(sink);
  return 0;
}
