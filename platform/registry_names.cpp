#include "platform/registry_names.h"

#include <cstdio>

#include "platform/ascii_case.h"

namespace platform {

namespace {

const char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned byte) {
  out += kHex[(byte >> 4) & 15];
  out += kHex[byte & 15];
}

// Length of the UTF-8 sequence that starts at text[i], 0 when it is malformed (overlong forms,
// surrogates and code points past U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned lowest, highest = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = lead == 0xE0 ? 0xA0 : 0x80;
    if (lead == 0xED) highest = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = lead == 0xF0 ? 0x90 : 0x80;
    if (lead == 0xF4) highest = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < lowest || byte(i + 1) > highest) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

// Writes text so that it is safe in a store file: '%', control characters, bytes that are not
// part of well-formed UTF-8 and the given specials become %XX.
std::string Escape(std::string_view text, std::string_view specials) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = Utf8SequenceLength(text, i);
    if (length == 1 && c >= 0x20 && c != 0x7F && c != '%' && specials.find(static_cast<char>(c)) == std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (length > 1) {
      out.append(text.substr(i, length));
    } else {
      out += '%';
      AppendHexByte(out, c);
      i += 1;
      continue;
    }
    i += length;
  }
  return out;
}

// Undoes Escape; a '%' not followed by two hex digits stays as it is.
std::string Unescape(const std::string& stored) {
  std::string out;
  out.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '%' && i + 2 < stored.size()) {
      int high = AsciiHexDigitValue(stored[i + 1]), low = AsciiHexDigitValue(stored[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += stored[i];
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
  std::vector<std::string> names;
  if (path.empty()) return names;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (name.empty()) return std::nullopt;
    names.emplace_back(name);
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

// Key names are file groups joined by '/'; value names are file keys.
std::string EncodeKeyName(std::string_view name) { return Escape(name, "/\\@[]"); }

std::string DecodeKeyName(const std::string& stored) { return Unescape(stored); }

std::string EncodeValueName(std::string_view name) {
  return name.empty() ? std::string("@") : Escape(name, "/\\@=[];#");
}

std::string DecodeValueName(const std::string& stored) { return stored == "@" ? std::string() : Unescape(stored); }

bool SameRegistryName(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

std::string EncodeRegistryValue(const RegistryValue& value) {
  switch (value.type) {
    case RegistryType::String:
      return "sz:" + Escape(value.text, "");
    case RegistryType::Dword: {
      char text[16];
      std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value.dword));
      return text;
    }
    case RegistryType::Binary: {
      std::string out = "hex:";
      for (size_t i = 0; i < value.bytes.size(); ++i) {
        if (i) out += ',';
        AppendHexByte(out, value.bytes[i]);
      }
      return out;
    }
  }
  return {};
}

std::optional<RegistryValue> DecodeRegistryValue(std::string_view text) {
  if (StartsWith(text, "sz:")) return RegistryValue::String(Unescape(std::string(text.substr(3))));
  if (StartsWith(text, "dword:")) {
    std::string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t number = 0;
    for (char c : digits) {
      int digit = AsciiHexDigitValue(c);
      if (digit < 0) return std::nullopt;
      number = number << 4 | static_cast<uint32_t>(digit);
    }
    return RegistryValue::Dword(number);
  }
  if (StartsWith(text, "hex:")) {
    std::string_view digits = text.substr(4);
    std::vector<uint8_t> bytes;
    // Bytes are two hex digits each, separated by commas.
    for (size_t i = 0; i < digits.size(); i += 3) {
      if (i + 2 > digits.size()) return std::nullopt;
      int high = AsciiHexDigitValue(digits[i]), low = AsciiHexDigitValue(digits[i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      if (i + 2 < digits.size() && digits[i + 2] != ',') return std::nullopt;
      if (i + 2 == digits.size() - 1) return std::nullopt;  // a trailing comma
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return RegistryValue::Binary(std::move(bytes));
  }
  return std::nullopt;
}

namespace {

bool IsStoreLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return true;
  line.remove_prefix(start);
  if (line.front() == ';' || line.front() == '#') return true;
  if (line.front() == '[') return line.find(']') != std::string_view::npos;
  return line.find('=') != std::string_view::npos;
}

}  // namespace

namespace {

// UTF-8 text without control characters other than tab and line ends.
bool IsStoreBytes(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (c == 0x7F) return false;
    size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

template <typename EachLine>
void ForEachLine(std::string_view bytes, EachLine each) {
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    each(bytes.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

bool IsStoreText(std::string_view bytes) {
  if (!IsStoreBytes(bytes)) return false;
  bool lines = true;
  ForEachLine(bytes, [&](std::string_view line) { lines = lines && IsStoreLine(line); });
  return lines;
}

std::string ReadableStoreLines(std::string_view bytes) {
  std::string kept;
  // Whether the lines that follow belong to a group whose header was read.
  bool groupKnown = true;
  ForEachLine(bytes, [&](std::string_view line) {
    const size_t bracket = line.find('['), equals = line.find('=');
    const bool header = bracket != std::string_view::npos && (equals == std::string_view::npos || bracket < equals);
    if (IsStoreBytes(line) && IsStoreLine(line)) {
      const size_t first = line.find_first_not_of(" \t");
      if (first != std::string_view::npos && line[first] == '[') groupKnown = true;
      if (groupKnown) kept.append(line).push_back('\n');
      return;
    }
    // A damaged header leaves the group of the values under it unknown: they are left out up to
    // the next header. A damaged value or a stray line costs only itself.
    if (header) groupKnown = false;
  });
  return kept;
}

}  // namespace platform
