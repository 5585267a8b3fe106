#pragma once
// A small writer of one-line JSON objects. Texts are written as their bytes when they are valid
// UTF-8, else byte by byte as Windows-1252 (undefined bytes as the character of that number).
#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value inside an object.
  void Key(std::string_view key);
  void Text(std::string_view text);
  void Number(int64_t value);
  void Bool(bool value);
  void Null();
  // A key and its value inside an object.
  void TextMember(std::string_view key, std::string_view text);
  void NumberMember(std::string_view key, int64_t value);
  void BoolMember(std::string_view key, bool value);

  const std::string& Result() const { return m_out; }

 private:
  void BeforeValue();

  std::string m_out;
  bool m_needComma = false;
};

// A text as a JSON string literal, quotes included.
std::string JsonString(std::string_view text);

}  // namespace tools
