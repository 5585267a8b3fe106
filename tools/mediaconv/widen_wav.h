#pragma once
// Rewrites a WAV file of 8-bit samples (as the WAV writer leaves it: 46-byte header, then the
// data) as 16-bit samples of the same rate and channels; files of other widths stay as they are.
#include <string>

namespace mediaconv {

// 0, or kErrFileOpenFailed when the file cannot be read or written, kErrInvalidFile when it is
// not laid out as the writer writes.
int WidenWavTo16Bit(const std::string& path);

}  // namespace mediaconv
