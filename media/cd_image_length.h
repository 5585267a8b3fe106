#pragma once
// The length of the CD image the player's conversion makes of a file, bounded from above
// without converting it: the recorder checks a track list against the disc with it, so that a
// list it takes always fits.
//
// Threads: any; each call opens the file on its own.
#include <cstdint>
#include <optional>
#include <string>

namespace media {

// The conversion a file goes through, by its extension in any case: ".MP3" and ".WAV" files
// have chains of their own, anything else is taken for a track file.
enum class CdImageSource { kMp3, kWav, kTrackFile };
CdImageSource CdImageSourceOf(const std::string& path);

// The most sample frames at 44,100 Hz the image of path can hold: every frame an MP3 holds
// (one more for a cut last frame), a WAV's whole data, a track file's last song file (its data
// when it is linear PCM, else its length rounded up to seconds and one second more), each at
// its rate converted to 44,100 Hz, rounded up. nullopt when the file does not open as its kind:
// then nothing of it is recorded.
std::optional<uint64_t> MostCdImageFrames(const std::string& path);

// Sample frames at rate converted to 44,100 Hz, rounded up.
uint64_t CdFramesAt44100(uint64_t frames, uint32_t rate);

}  // namespace media
