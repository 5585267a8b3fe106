// Layout texts and the rows they give, written out by hand from the tag rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faceplate/faceplate_layout.h"
#include "support/scoped_locale.h"

namespace {

// Each row becomes an "id type text" string, so a failed comparison shows every row.
std::vector<std::string> RowsOf(const std::string& text) {
  app::FaceplateLayout layout;
  layout.Parse(text.data(), text.size());
  std::vector<std::string> rows;
  for (const auto& row : layout.Rows()) rows.push_back(std::to_string(row.id) + " " + std::to_string(row.type) + " " + row.text);
  return rows;
}

struct LayoutCase {
  const char* name;
  std::string text;
  std::vector<std::string> rows;
};

// length must be at least 13: the 12 opening characters plus '>'. Tag(511) is those 12 characters,
// 498 blanks and '>'.
std::string Tag(size_t length) {
  // "<gap "10,10"" padded with blanks and closed, length characters in all.
  std::string tag = "<gap \"10,10\"";
  tag += std::string(length - tag.size() - 1, ' ');
  return tag + ">";
}

const std::vector<LayoutCase>& Cases() {
  // The cases show several rules. A plain text value gives two rows. Row ids depend on the section
  // last opened and on any open button. A one-character value is dropped from gap and plain text
  // but kept from enabled=. An 11-character value is kept and a 12-character one dropped. A
  // 511-character tag is read, while a 512-character one is skipped whole. Content with no closing
  // tag runs to the end, and a zero byte ends the text.
  static const std::vector<LayoutCase> cases = {
      {"name_without_attribute", "<faceplate><name>Blue Steel</name></faceplate>", {"101 1 Blue Steel"}},
      {"name_with_mac_attribute_converted", "<name charset=\"MAC\">Caf\x8e</name>", {"108 1 MAC", "101 1 Caf\xe9"}},
      {"name_with_other_attribute_kept", "<name charset=\"ansi\">Caf\x8e</name>", {"108 1 ansi", "101 1 Caf\x8e"}},
      {"mac_designer_leaves_name", "<name>N\x8e</name><designer x=\"mac\">D\x8e</designer><copyright c=\"x\">C</copyright>",
       {"101 1 N\x8e", "109 1 mac", "102 1 D\xe9", "110 1 x", "103 1 C"}},
      {"transport_text_pair_without_button", "<transport><text enabled=\"0,0,0\" disabled=\"153,153,102\">",
       {"310 3 0,0,0", "310 3 153,153,102"}},
      {"media_button_plain_value_then_flag_cleared", "<media><button><text \"12,34,56\"><text \"1,2,3\">",
       {"409 3 12,34,56", "408 3 12,34,56", "405 3 1,2,3", "406 3 1,2,3"}},
      {"enabled_only_keeps_button_flag", "<media><button><text enabled=\"1,1,1\"><text \"2,2,2\">",
       {"409 3 1,1,1", "409 3 2,2,2", "408 3 2,2,2"}},
      {"transport_button_pair", "<transport><button><text enabled=\"1,1,1\" disabled=\"2,2,2\">", {"307 3 1,1,1", "308 3 2,2,2"}},
      {"media_plain_pair", "<media><text enabled=\"1,1,1\" disabled=\"2,2,2\">", {"405 3 1,1,1", "406 3 2,2,2"}},
      {"text_in_no_section", "<button><text \"1,2,3\"><transport><text \"4,5,6\">", {"307 3 4,5,6", "308 3 4,5,6"}},
      {"size_only_in_media", "<size \"SMALL\"><transport><size \"MEDIUM\"><media><size \"LARGE\">", {"403 1 LARGE"}},
      {"font_size_is_a_marker", "<media><font size=\"3\">", {}},
      {"colour_by_section", "<color \"9,9,9\"><transport><color \"1,1,1\"><media><color \"2,2,2\">",
       {"311 3 1,1,1", "404 3 2,2,2"}},
      {"version_three_values", "<version \"1\" \"2\" \"3\">", {"105 2 1", "106 2 2", "107 2 3"}},
      {"version_one_value", "<version \"7\">", {"105 2 7"}},
      {"bevel_by_section", "<bevel \"0,0,0\" \"1,1,1\"><transport><bevel \"2,2,2\" \"3,3,3\"><media><bevel \"4,4,4\">",
       {"301 3 2,2,2", "302 3 3,3,3", "401 3 4,4,4"}},
      {"gap_in_any_section", "<gap \"10,20,30\">", {"303 3 10,20,30"}},
      {"gap_of_one_character_unseen", "<gap \"5\">", {}},
      {"gap_two_characters", "<gap \"12\">", {"303 3 12"}},
      {"enabled_value_of_one_character", "<transport><text enabled=\"5\">", {"310 3 5"}},
      {"plain_text_value_of_one_character_unseen", "<transport><text \"5\">", {}},
      {"colour_value_of_11_kept_12_dropped", "<transport><text \"255,255,255\"><gap \"0255,255,255\">",
       {"310 3 255,255,255", "310 3 255,255,255"}},
      {"tag_of_511_read", Tag(511), {"303 3 10,10"}},
      {"tag_of_512_skipped_whole", Tag(512) + "<gap \"1,1\">", {"303 3 1,1"}},
      {"content_runs_to_end", "<promo>http://example.com/x", {"201 1 http://example.com/x"}},
      {"tag_after_content_skipped", "<promo>a<name>B</name><branding>b</branding><modified>m", {"201 1 a", "202 1 b", "104 1 m"}},
      {"open_tag_without_close_ends", "<gap \"10,10\"> <gap \"2,2\"", {"303 3 10,10"}},
      {"zero_byte_ends_text", std::string("<promo>a\0<gap \"9,9\">", 20), {"201 1 a"}},
      {"text_before_first_tag_belongs_to_it", "xx <faceplate> <gap \"3,3\">", {"303 3 3,3"}},
      {"closing_and_unknown_tags_ignored", "</transport><foo \"1,1\"><gap \"4,4\">", {"303 3 4,4"}},
      {"empty_text", "", {}},
      {"first_key_wins", "<gap \"5,5\" <transport><color \"1,1,1\">", {"311 3 1,1,1"}},
  };
  return cases;
}

class LayoutTexts : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTexts, GiveTheirRows) {
  testsupport::ScopedLocale locale("en_US");  // Mac texts become Windows-1252
  EXPECT_EQ(RowsOf(GetParam().text), GetParam().rows);
}

TEST(FaceplateLayout, AMacNameBecomesUtf8InAUtf8Locale) {
  testsupport::ScopedLocale locale("C.UTF-8");
  // In a UTF-8 locale, \x8e and \x8a come out as the two-byte UTF-8 forms of é and ä.
  EXPECT_EQ(RowsOf("<name charset=\"MAC\">Caf\x8e \x8a</name>"), (std::vector<std::string>{"108 1 MAC", "101 1 Caf\xC3\xA9 \xC3\xA4"}));
}

INSTANTIATE_TEST_SUITE_P(Faceplate, LayoutTexts, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(FaceplateLayout, GrowsPastItsFirstCapacityAndFindsTheFirstRow) {
  std::string text;
  // Values 100 to 699, one gap tag each, give enough rows to pass the layout's first capacity.
  for (int i = 0; i < 600; ++i) text += "<gap \"" + std::to_string(100 + i) + "\">";
  app::FaceplateLayout layout;
  layout.Parse(text.data(), text.size());
  ASSERT_EQ(layout.Rows().size(), 600u);
  // Rows stay in text order after the layout grows.
  EXPECT_EQ(layout.Rows()[599].text, "699");
  ASSERT_NE(layout.Find(303, app::kLayoutAttribute), nullptr);
  // Find returns the first row with id 303, not a later one.
  EXPECT_EQ(layout.Find(303, app::kLayoutAttribute)->text, "100");
  // A row matches only when its kind matches too; rows from gap tags are attributes, so a
  // text-kind look-up finds none.
  EXPECT_EQ(layout.Find(303, app::kLayoutText), nullptr);
}

}  // namespace
