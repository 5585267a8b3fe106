#pragma once
// The fixed-size text fields of the plain records (songlist_entry, LaunchTrack, StreamLocator,
// the song-list header): NUL-terminated within their capacity.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/ansi_text.h"

namespace media {

// The field's text up to its NUL, never past its capacity.
inline std::string_view FieldText(const char* field, size_t capacity) { return std::string_view(field, strnlen(field, capacity)); }

template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// Sets the field to text, cut at a whole character of the code page to the field's capacity
// less its NUL.
inline void SetFieldText(char* field, size_t capacity, std::string_view text) {
  const size_t n = platform::AnsiCutLength(text, capacity - 1);
  // An empty view may hold no buffer at all, which memcpy must not be given.
  std::copy_n(text.data(), n, field);
  std::memset(field + n, 0, capacity - n);
}

template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  SetFieldText(field, N, text);
}

}  // namespace media
