/*
 * Reads the program's title, preferring the faceplate manager's string and falling back to the
 * framework's string table. Either way it is capped at 259 characters.
 */
#include "app/program_title.h"

#include <algorithm>

#include "faceplate/faceplate_manager.h"
#include "framework/resource/resource_module.h"
#include "resources/resource.h"

namespace app {

std::string LoadProgramTitle() {
  constexpr size_t kTitleRoom = 260;
  if (CFaceplateManager* faceplates = TheFaceplateManager()) {
    char buffer[kTitleRoom] = {};
    // A zero or negative length falls through to the program's own string. A larger length is
    // clamped so it never reads past the buffer.
    const int length = faceplates->LoadString(IDS_PLAYER_TITLE, buffer, sizeof buffer, true);
    if (length > 0) return std::string(buffer, std::min<size_t>(static_cast<size_t>(length), kTitleRoom - 1));
  }
  std::string title;
  framework::LoadString(IDS_PLAYER_TITLE, title);
  return title.substr(0, kTitleRoom - 1);
}

}  // namespace app
