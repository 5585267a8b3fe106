#pragma once
// ID3v2 tags at the start of MP3 and ADTS files: where the audio behind a leading tag starts.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tools {

// The offset of the first byte after a leading ID3v2 tag (with its footer, when it has one);
// 0 when the file does not start with a tag or the tag's declared size runs past the file.
size_t Id3v2TagEnd(std::span<const uint8_t> file);

}  // namespace tools
