// CPlayerEngine: choosing the faceplate, by hand (the Faceplate menu) or as a track asks.
#include <optional>
#include <string>
#include <vector>

#include "app/faceplate/faceplate_manager.h"
#include "app/player_engine.h"
#include "engine/media_node.h"

namespace app {

namespace {

std::vector<std::string> SplitFaceplateList(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

}  // namespace

int CPlayerEngine::SelectFaceplate(const std::string& list, bool offerDownload) {
  return SelectFaceplateNames(SplitFaceplateList(list), offerDownload);
}

int CPlayerEngine::SelectTrackFaceplate(bool offerDownload) {
  // A track may only name faceplates of the faceplate folder: a name with a folder, a drive or
  // a leading dot is taken as not installed and never fetched.
  std::vector<std::string> names;
  for (std::string& name : SplitFaceplateList(TextItem(kItemFaceplates)))
    if (IsPlainFaceplateName(name)) names.push_back(std::move(name));
  if (names.empty()) return 0;
  return SelectFaceplateNames(names, offerDownload);
}

int CPlayerEngine::SelectFaceplateNames(const std::vector<std::string>& names, bool offerDownload) {
  CFaceplateManager* manager = TheFaceplateManager();
  if (!manager) return 0;
  const std::optional<std::string> before = manager->GetSelectedName();
  for (const std::string& name : names) {
    if (!manager->SelectFaceplate(name)) continue;
    if (manager->GetSelectedName() != before) ResetFace();
    return 1;
  }
  // Fetching a missing faceplate needs the faceplate download dialogs; without them a track's
  // faceplate that is not installed leaves the face as it is.
  (void)offerDownload;
  return 0;
}

}  // namespace app
