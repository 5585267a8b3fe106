// The length a text field may hold is counted in bytes of the user's code page, the room of the
// record the text goes into. In UTF-8 a letter beyond ASCII takes two or more of them: a text with
// fewer letters than the limit can still be too long, and its message says why.
#include <gtest/gtest.h>

#include <string>

#include "framework/data_exchange.h"
#include "support/repeated_text.h"
#include "support/scoped_locale.h"

namespace {

using testsupport::Repeated;

TEST(DataExchangeLimits, ATextOfFewLettersButManyBytesIsToldWhyItIsTooLong) {
  testsupport::ScopedLocale locale("C.UTF-8");
  struct Case {
    const char* name;
    std::string text;
    bool note;
  };
  const Case cases[] = {
      {"fits", Repeated("\u03A9", 19), false},
      {"39 ASCII letters", std::string(39, 'a'), false},
      {"40 ASCII letters: the plain message says it all", std::string(40, 'a'), false},
      {"20 Greek letters in 40 bytes", Repeated("\u03A9", 20), true},
      {"39 Greek letters", Repeated("\u03A9", 39), true},
      {"40 Greek letters: more letters than the limit", Repeated("\u03A9", 40), false},
      {"an emoji among ASCII", std::string(36, 'a') + "\U0001F3B5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string note = framework::LettersTakePlacesNote(c.text, 39);
    EXPECT_EQ(!note.empty(), c.note) << note;
  }
  EXPECT_NE(framework::LettersTakePlacesNote(Repeated("\u03A9", 20), 39).find("20 letters but takes 40 places"), std::string::npos);
}

}  // namespace
