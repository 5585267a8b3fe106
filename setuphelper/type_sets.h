#pragma once
// The groups of types that the player's Music File Types page offers, each written in the
// registry and on the desktop exactly as Porlan's exports write it, so that the ownership tests
// of both agree. Every step is attempted; each answers true only when all its steps succeeded.
#include <string>

namespace setuphelper {

// ".mp3", and the player as the desktop's program for audio/mpeg.
bool RegisterMp3Types(const std::string& programPath);
// ".vqt", ".qv1" (each with ".qsl"), and audio/x-tavoro-file on the desktop.
bool RegisterTrackFileTypes(const std::string& programPath);
// The track-link types with their MIME entries and Navigator's viewers, and audio/x-tavoro and
// audio/x-tavoro-secure on the desktop.
bool RegisterLinkTypes(const std::string& programPath);

}  // namespace setuphelper
