#pragma once
// The versions a track announces in its text item 81 and how the player compares its own with
// them. The announcement is either a bare version (the newest) or "text|W=minimum:newest|...".
#include <array>
#include <cstdint>
#include <string>

namespace app {

using PlayerVersion = std::array<uint32_t, 4>;

struct AnnouncedVersions {
  PlayerVersion minimum{};
  PlayerVersion newest{};
};

// Up to four decimal numbers separated by runs of ".", "," and " "; missing ones are 0, each
// saturates at the largest 32-bit value.
PlayerVersion ParseVersion(const std::string& text);
AnnouncedVersions ParseAnnouncement(const std::string& text);
// Lower by the first three numbers only.
bool IsLowerVersion(const PlayerVersion& a, const PlayerVersion& b);

}  // namespace app
