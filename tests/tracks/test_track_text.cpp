// Track texts in each encoding, converted to the ANSI code page: 1252 in a locale that names no
// character set, UTF-8 in a UTF-8 locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/track_text.h"
#include "platform/ansi_text.h"
#include "support/scoped_locale.h"

namespace {

struct TextCase {
  int encoding;
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
};

TEST(TrackText, ConvertsEachEncodingInPlace) {
  testsupport::ScopedLocale locale("en_US");
  const TextCase cases[] = {
      {2, {0x43, 0x61, 0x66, 0x8E}, {0x43, 0x61, 0x66, 0xE9}},  // Mac "é"
      {2, {0x41}, {0x41}},
      {2, {0xA5, 0xCA, 0xDB, 0xA2}, {0x95, 0x20, 0xA4, 0x7F}},  // bullet, space, currency, none
      {3, {0xC3, 0xA9}, {0xE9}},
      {3, {0x61, 0x62, 0xC3}, {0x61, 0x62}},              // a cut sequence at the end is dropped
      {3, {0x61, 0x80, 0x62, 0x63, 0x64}, {}},           // a stray continuation byte: nothing
      {3, {0xE2, 0x82, 0xAC}, {0x80}},                   // euro sign in 1252
      {3, {0x41, 0xF0, 0x9F, 0x8E, 0xB5, 0x42}, {0x41, 0x3F, 0x42}},  // an emoji 1252 lacks: the rest stays
      {4, {0x41, 0x00, 0x42, 0x00}, {0x41, 0x42}},
      {4, {0xE9, 0x00}, {0xE9}},
      {1, {0x8E, 0x41}, {0x8E, 0x41}},
      {7, {0xC3, 0xA9}, {0xC3, 0xA9}},
  };
  for (const TextCase& c : cases) {
    std::string buffer(c.in.begin(), c.in.end());
    buffer.push_back('\0');
    media::ConvertMetadataText(c.encoding, buffer.data(), c.in.size());
    const std::string result(buffer.c_str());
    EXPECT_EQ(result, std::string(c.out.begin(), c.out.end())) << "encoding " << c.encoding;
  }
}

// Under UTF-8 every encoding becomes UTF-8, however much longer; Mac Roman goes through 1252.
TEST(TrackText, EachEncodingBecomesUtf8InAUtf8Locale) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const struct {
    int encoding;
    std::string in, out;
  } cases[] = {
      {2, "Caf\x8E", "Caf\xC3\xA9"},
      {3, "Dvo\xC5\x99\xC3\xA1k \xE6\x9D\xB1", "Dvo\xC5\x99\xC3\xA1k \xE6\x9D\xB1"},
      {3, "A \xF0\x9F\x8E\xB5 B", "A \xF0\x9F\x8E\xB5 B"},  // an emoji, kept whole
      {4, std::string("\x41\x01\x1C\x04\x71\x67", 6), "\xC5\x81\xD0\x9C\xE6\x9D\xB1"},  // Ł, М, 東
      {1, "Caf\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(media::MetadataTextToAnsi(c.encoding, c.in), c.out) << "encoding " << c.encoding;
    // In place the room is the stored length: the text is cut before the character that would not fit.
    std::string buffer = c.in + '\0';
    media::ConvertMetadataText(c.encoding, buffer.data(), c.in.size());
    const std::string cut(buffer.c_str());
    EXPECT_EQ(cut, c.out.substr(0, cut.size())) << "encoding " << c.encoding;
    EXPECT_LE(cut.size(), c.in.size());
    EXPECT_EQ(platform::AnsiCutLength(cut, cut.size()), cut.size());
  }
}

TEST(TrackText, Utf8DecodingStopsAtZeroAndRefusesBadForms) {
  const uint8_t withZero[] = {0x61, 0x00, 0x62};
  EXPECT_EQ(media::Utf8ToWide(nullptr, withZero, 3), 1);
  const uint8_t four[] = {0xF0, 0x9F, 0x98, 0x80};
  EXPECT_EQ(media::Utf8DecodeOne(nullptr, four, 4), -1);
  // In a text a four-byte form is a surrogate pair; a cut or out-of-range one still refuses the text.
  char16_t pair[2] = {};
  EXPECT_EQ(media::Utf8ToWide(pair, four, 4), 2);
  EXPECT_EQ(pair[0], 0xD83D);
  EXPECT_EQ(pair[1], 0xDE00);
  const uint8_t beyond[] = {0xF4, 0x90, 0x80, 0x80, 0x61};
  EXPECT_EQ(media::Utf8ToWide(nullptr, beyond, 5), -1);
  const uint8_t cutFour[] = {0xF0, 0x9F, 0x98, 0x61};
  EXPECT_EQ(media::Utf8ToWide(nullptr, cutFour, 4), -1);
  char16_t unit = 0;
  const uint8_t three[] = {0xE2, 0x82, 0xAC};
  EXPECT_EQ(media::Utf8DecodeOne(&unit, three, 3), 3);
  EXPECT_EQ(unit, u'\u20AC');
  EXPECT_EQ(media::Utf8DecodeOne(&unit, three, 2), -1);  // missing byte
}

}  // namespace
