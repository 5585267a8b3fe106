#pragma once
// The conversions mediaconv offers, one per input kind, chosen by the input's extension. The
// MP3, track-file and AC-3 conversions join here as their chains land.
#include <string>

namespace mediaconv {

// 0 or an engine error code; *message may say more (e.g. where an ADTS stream is damaged).
int ConvertFile(const std::string& input, const std::string& output, bool native, std::string* message);

// The input kinds by extension.
int ConvertWav(const std::string& input, const std::string& output, bool native);
int ConvertAdts(const std::string& input, const std::string& output, bool native, std::string* message);

}  // namespace mediaconv
