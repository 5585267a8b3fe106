#pragma once
// The conversions mediaconv offers, one per input kind, chosen by the input's extension. Inputs
// the product has a chain for (WAV, MP3 and track files) go through that chain.
#include <string>

namespace mediaconv {

// 0 or an engine error code; *message may say more (e.g. where an ADTS stream is damaged).
int ConvertFile(const std::string& input, const std::string& output, bool native, std::string* message);

// The input kinds by extension: WAV files, MP3 files (the MP3 CD-image chain, or with native
// the same decoding at the stream's own rate and channels), raw ADTS AAC and raw A/52 sync
// frames.
int ConvertWav(const std::string& input, const std::string& output, bool native, std::string* message);
// Track files (.vqt, .qv1, .vqm, .qvd): the track CD-image chain, or with native the song file
// the player would choose at its own rate.
int ConvertTrack(const std::string& input, const std::string& output, bool native, std::string* message);
int ConvertAdts(const std::string& input, const std::string& output, bool native, std::string* message);
int ConvertMp3(const std::string& input, const std::string& output, bool native, std::string* message);
int ConvertAc3(const std::string& input, const std::string& output, bool native, std::string* message);

}  // namespace mediaconv
