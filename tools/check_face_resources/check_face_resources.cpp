// Fails the build when the compiled program resources lack a bitmap, cursor or icon that the
// face, the organizer's track-state icons and the organizer's windows load.
#include <cstdio>
#include <string>

#include "faceplate/face_resource_ids.h"
#include "framework/resource/resource_module.h"
#include "organizer/track_state.h"
#include "organizer/window/organizer_bitmap_ids.h"
#include "resources/player_resources.h"

// Loads the compiled resources and checks every bitmap, cursor and icon ID the face and the
// organizer use. Each missing ID is reported, and the check goes on, so one run lists every gap.
// Any missing ID makes the exit status 1.
int main() {
  std::string error;
  auto module = framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error);
  if (!module) {
    std::fprintf(stderr, "check_face_resources: the program's resources do not load: %s\n", error.c_str());
    return 1;
  }
  int missing = 0;
  auto report = [&](const char* kind, uint32_t id) {
    std::fprintf(stderr, "check_face_resources: the program has no %s %u\n", kind, id);
    ++missing;
  };
  for (uint32_t id : app::kFaceBitmapIds)
    if (!module->FindBitmap(id)) report("bitmap", id);
  // Each track-state icon needs both its image bitmap and its mask bitmap.
  for (const organizer::TrackStateIconPair& pair : organizer::kTrackStateIcons) {
    if (!module->FindBitmap(pair.image)) report("bitmap", pair.image);
    if (!module->FindBitmap(pair.mask)) report("bitmap", pair.mask);
  }
  for (uint32_t id : organizer::kOrganizerBitmapIds)
    if (!module->FindBitmap(id)) report("bitmap", id);
  for (uint32_t id : app::kFaceCursorIds)
    if (!module->FindCursor(id)) report("cursor", id);
  if (!module->FindIcon(app::kProgramIconId)) report("icon", app::kProgramIconId);
  return missing ? 1 : 0;
}
