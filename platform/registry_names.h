#pragma once
// How the registry store writes names and values into its text files.
//
// A key path becomes a group of the file, its names joined by '/'; value names become the
// file's keys. Characters that could clash with the file's syntax, its separators or the
// reserved names are written as %XX, as are control characters and bytes that are not UTF-8, so
// that any name and text survives: "@" stands for a key's default (unnamed) value and "@key"
// marks a key that exists while it holds nothing. Values carry their type in front, in the
// manner of registry export files: "sz:text", "dword:0000002a", "hex:01,ff".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace platform {

inline constexpr const char* kKeyMarker = "@key";

// The names of a backslash-separated key path; nothing when a name is empty (the empty path is
// the root and has no names).
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

std::string EncodeKeyName(std::string_view name);
std::string DecodeKeyName(const std::string& stored);
std::string EncodeValueName(std::string_view name);
std::string DecodeValueName(const std::string& stored);

// Registry names compare without regard to (ASCII) case.
bool SameRegistryName(std::string_view a, std::string_view b);

std::string EncodeRegistryValue(const RegistryValue& value);
// Nothing when the text is not a value this store wrote.
std::optional<RegistryValue> DecodeRegistryValue(std::string_view text);

// Whether bytes can be a store file: UTF-8 text without control characters other than tab and
// line ends, every line blank, a [group] header, a ; or # comment, or a key=value line. Anything
// else was not written by the store and is not read as one.
bool IsStoreText(std::string_view bytes);
// The lines of bytes that a store file may hold, each ended by a line break: a damaged file's
// values that can still be read where they stand. A value under a damaged [group] header is left
// out with it, for its group is not known.
std::string ReadableStoreLines(std::string_view bytes);

}  // namespace platform
