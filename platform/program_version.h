#pragma once
// The version information of a program file, as GetFileVersionInfo reads it: the fixed part of
// a version resource (VS_FIXEDFILEINFO, found by its signature 0xFEEF04BD), whose product
// version is four 16-bit parts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using ProductVersion = std::array<uint16_t, 4>;

// The product version of the first fixed version block in the bytes; nothing when there is none.
std::optional<ProductVersion> FindProductVersion(const uint8_t* bytes, size_t size);

// The same for a file, of which at most the first 64 MiB are read; nothing when it cannot be
// read or holds no version block.
std::optional<ProductVersion> ReadProductVersion(const std::string& path);

}  // namespace platform
