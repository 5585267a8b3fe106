#include "platform/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/mutex.h"

namespace platform {
namespace {

std::string IconvName(unsigned codePage) {
  return codePage == kUtf8CodePage ? std::string("UTF-8") : "CP" + std::to_string(codePage);
}

// One iconv descriptor for the life of a conversion.
class IconvHandle {
 public:
  IconvHandle(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (IsOpen()) iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // True when the byte alone starts a character that needs more bytes.
  bool IsIncompleteAlone(char byte) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* in = &byte;
    size_t inLeft = 1;
    char out[8];
    char* outPtr = out;
    size_t outLeft = sizeof(out);
    const bool incomplete = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) && errno == EINVAL;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    return incomplete;
  }

  // Converts one whole run of input; false on an invalid or incomplete sequence.
  bool Convert(const char* in, size_t inLength, std::string& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = inLength;
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof(buffer);
      const size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, sizeof(buffer) - outLeft);
      if (result == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);  // the shift state's end, for stateful pages
    out.append(buffer, sizeof(buffer) - outLeft);
    return true;
  }

 private:
  iconv_t m_cd;
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// True when the code page gives the byte, alone, no character (1252's 81, 8D, 8F, 90, 9D).
bool IsUndefinedByte(unsigned codePage, char16_t byte) {
  IconvHandle cd("UTF-16LE", IconvName(codePage));
  const char in = static_cast<char>(byte);
  std::string converted;
  return cd.IsOpen() && !cd.IsIncompleteAlone(in) && !cd.Convert(&in, 1, converted);
}

// The UTF-8 of every byte of a single-byte code page, a byte the page leaves undefined as the
// character of its number. Made once per code page: opening the converters for every text cost
// more than converting it.
using SingleByteTable = std::array<std::string, 256>;

std::shared_ptr<const SingleByteTable> MakeSingleByteTable(unsigned codePage) {
  IconvHandle cd("UTF-8", IconvName(codePage));
  if (!cd.IsOpen()) return nullptr;
  auto table = std::make_shared<SingleByteTable>();
  for (unsigned b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    if (!cd.Convert(&c, 1, (*table)[b])) {
      (*table)[b].clear();
      AppendUtf8((*table)[b], b);
    }
  }
  return table;
}

// Code pages are few (the locale's, the Western one): tables beyond this many are made per use.
constexpr size_t kMostSingleByteTables = 16;

struct SingleByteTables {
  Mutex lock;
  std::map<unsigned, std::shared_ptr<const SingleByteTable>> byCodePage GUARDED_BY(lock);
};

// Kept to the process's end, never destroyed: a thread may still convert a text while it exits.
SingleByteTables& KeptSingleByteTables() {
  static SingleByteTables* const tables = new SingleByteTables();
  return *tables;
}

// Null when the code page is unknown or not single-byte.
std::shared_ptr<const SingleByteTable> SingleByteTableFor(unsigned codePage) {
  SingleByteTables& kept = KeptSingleByteTables();
  {
    MutexLock held(kept.lock);
    if (auto found = kept.byCodePage.find(codePage); found != kept.byCodePage.end()) return found->second;
  }
  // Made outside the lock; two threads making the same table keep the first.
  std::shared_ptr<const SingleByteTable> table = GetCodePageMaxCharSize(codePage) == 1u ? MakeSingleByteTable(codePage) : nullptr;
  MutexLock held(kept.lock);
  if (kept.byCodePage.size() >= kMostSingleByteTables) return table;
  return kept.byCodePage.emplace(codePage, std::move(table)).first->second;
}

}  // namespace

std::optional<unsigned> GetCodePageMaxCharSize(unsigned codePage) {
  if (codePage == kUtf8CodePage) return 4u;
  IconvHandle cd("UTF-16LE", IconvName(codePage));
  if (!cd.IsOpen()) return std::nullopt;
  // A code page is double-byte when some byte alone is the start of an unfinished character.
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    if (cd.IsIncompleteAlone(static_cast<char>(b))) return 2u;
  }
  return 1u;
}

bool IsLeadByte(unsigned codePage, char byte) {
  IconvHandle cd("UTF-16LE", IconvName(codePage));
  return cd.IsOpen() && cd.IsIncompleteAlone(byte);
}

std::optional<std::string> WideToCodePage(std::u16string_view text, unsigned codePage, char defaultChar,
                                          bool keepUndefinedBytes) {
  IconvHandle cd(IconvName(codePage), "UTF-16LE");
  if (!cd.IsOpen()) return std::nullopt;
  std::string out;
  // Character by character, so that one the code page lacks becomes the default character.
  for (size_t i = 0; i < text.size(); ++i) {
    size_t units = 1;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) units = 2;
    char bytes[4];
    for (size_t u = 0; u < units; ++u) {
      bytes[2 * u] = static_cast<char>(text[i + u] & 0xFF);
      bytes[2 * u + 1] = static_cast<char>(text[i + u] >> 8);
    }
    std::string converted;
    if (cd.Convert(bytes, 2 * units, converted)) {
      out += converted;
    } else if (keepUndefinedBytes && units == 1 && text[i] >= 0x80 && text[i] <= 0xFF && IsUndefinedByte(codePage, text[i])) {
      out += static_cast<char>(text[i]);
    } else {
      out += defaultChar;
    }
    i += units - 1;
  }
  return out;
}

std::optional<std::u16string> CodePageToWide(std::string_view text, unsigned codePage) {
  IconvHandle cd("UTF-16LE", IconvName(codePage));
  if (!cd.IsOpen()) return std::nullopt;
  std::string bytes;
  if (!cd.Convert(text.data(), text.size(), bytes)) return std::nullopt;
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::optional<std::string> SingleByteToUtf8(std::string_view text, unsigned codePage) {
  const std::shared_ptr<const SingleByteTable> table = SingleByteTableFor(codePage);
  if (!table) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += (*table)[static_cast<uint8_t>(c)];
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      return false;
    }
    if (extra > text.size() - i - 1) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::u16string> Utf8ToWide(std::string_view text) {
  if (!IsValidUtf8(text)) return std::nullopt;
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + static_cast<size_t>(k)]) & 0x3F);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(length);
  }
  return out;
}

}  // namespace platform
