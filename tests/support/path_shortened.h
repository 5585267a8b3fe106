#pragma once
// A path shortened as the path labels show one, found by trying every cut, the longest kept
// first: the folders in front of the last '/' lose characters from their end before "...", and
// only when "..." and the file name alone do not fit does the name lose characters from its start.
// Characters are UTF-8 ones; fits says whether a candidate fits the room.
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Where text's UTF-8 characters start, and its end.
inline std::vector<size_t> Utf8CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

inline std::string PathShortenedByHand(const std::string& path, const std::function<bool(const std::string&)>& fits) {
  if (fits(path)) return path;
  const size_t slash = path.rfind('/');
  const std::string folders = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash);
  const std::vector<size_t> kept = Utf8CharacterStarts(folders);
  for (auto at = kept.rbegin(); at != kept.rend(); ++at)
    if (fits(folders.substr(0, *at) + "..." + name)) return folders.substr(0, *at) + "..." + name;
  for (size_t at : Utf8CharacterStarts(name))
    if (fits("..." + name.substr(at))) return "..." + name.substr(at);
  return "...";
}

}  // namespace testsupport
