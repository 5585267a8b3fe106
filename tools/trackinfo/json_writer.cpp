/*
 * Builds JSON text into one string, which Result returns. The only other state is m_needComma: it
 * is set after each value or closer and cleared after an opener or a key, so commas fall only
 * between siblings. Callers must follow each Key with exactly one value and pair every Begin with
 * its End.
 */
#include "tools/trackinfo/json_writer.h"

#include <cstdio>

#include "platform/code_page.h"

namespace tools {
namespace {

constexpr unsigned kFallbackCodePage = 1252;

}  // namespace

std::string JsonString(std::string_view text) {
  std::string utf8;
  if (platform::IsValidUtf8(text)) {
    utf8 = text;
  } else {
    // Text that is not valid UTF-8 is converted as code page 1252; if the conversion fails, an
    // empty string is written.
    utf8 = platform::SingleByteToUtf8(text, kFallbackCodePage).value_or(std::string());
  }
  std::string out = "\"";
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", b);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void JsonWriter::BeforeValue() {
  if (m_needComma) m_out += ',';
  m_needComma = true;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  m_out += '{';
  m_needComma = false;
}

void JsonWriter::EndObject() {
  m_out += '}';
  m_needComma = true;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  m_out += '[';
  m_needComma = false;
}

void JsonWriter::EndArray() {
  m_out += ']';
  m_needComma = true;
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  m_out += JsonString(key);
  m_out += ':';
  m_needComma = false;
}

void JsonWriter::Text(std::string_view text) {
  BeforeValue();
  m_out += JsonString(text);
}

void JsonWriter::Number(int64_t value) {
  BeforeValue();
  m_out += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  m_out += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  m_out += "null";
}

void JsonWriter::TextMember(std::string_view key, std::string_view text) {
  Key(key);
  Text(text);
}

void JsonWriter::NumberMember(std::string_view key, int64_t value) {
  Key(key);
  Number(value);
}

void JsonWriter::BoolMember(std::string_view key, bool value) {
  Key(key);
  Bool(value);
}

}  // namespace tools
