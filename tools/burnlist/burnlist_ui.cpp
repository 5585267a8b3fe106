/*
 * Answers the recorder's questions in burnlist without a screen, printing the id of each message
 * box or dialog to standard output. A message box returns the default button named by its type. A
 * dialog returns a scripted answer when test answers are active and one exists under "dlg:ID",
 * else the caller's default. The folder choice always reports cancel.
 */
#include "tools/burnlist/burnlist_ui.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "framework/message_box.h"
#include "framework/test_answers.h"

namespace burnlist {

namespace {

// The box's default button: the one MB_DEFBUTTON2 or 3 names, else its first.
int DefaultButton(uint32_t type) {
  // Rows are indexed by the button-set value in the low four bits of the type, and columns by the
  // default button. Row 3 with MB_DEFBUTTON2 gives IDNO.
  static const int kButtons[][3] = {
      {framework::IDOK, framework::IDOK, framework::IDOK},
      {framework::IDOK, framework::IDCANCEL, framework::IDCANCEL},
      {framework::IDABORT, framework::IDRETRY, framework::IDIGNORE},
      {framework::IDYES, framework::IDNO, framework::IDCANCEL},
      {framework::IDYES, framework::IDNO, framework::IDNO},
      {framework::IDRETRY, framework::IDCANCEL, framework::IDCANCEL},
  };
  const uint32_t buttons = type & 0xF;
  // Button-set values past the table fall back to IDOK.
  if (buttons >= std::size(kButtons)) return framework::IDOK;
  // MB_DEFBUTTON3 is tested first, so it wins when both bits are set.
  const int index = (type & framework::MB_DEFBUTTON3) ? 2 : (type & framework::MB_DEFBUTTON2) ? 1 : 0;
  return kButtons[buttons][index];
}

}  // namespace

int CBurnlistUi::Message(platform::HWND, unsigned stringId, uint32_t type, const std::string&) {
  std::printf("message %u\n", stringId);
  std::fflush(stdout);
  return DefaultButton(type);
}

int CBurnlistUi::Dialog(unsigned templateId, int defaultButton, std::vector<int>& clicks) {
  std::printf("dialog %u\n", templateId);
  std::fflush(stdout);
  const std::string key = "dlg:" + std::to_string(templateId);
  const std::optional<std::string> answer = framework::TestAnswers::Active() ? framework::TestAnswers::Take(key) : std::nullopt;
  if (!answer) return defaultButton;
  // The taken answer is reported under its key before it is parsed.
  framework::TestAnswers::Report(key, *answer);
  // The ids before the last are controls clicked; the last is the button that closes.
  std::istringstream ids(*answer);
  std::vector<int> pressed;
  // Reads whitespace-separated integers up to the first non-number, so "12 13 1" adds clicks 12
  // and 13 and returns 1.
  for (int id = 0; ids >> id;) pressed.push_back(id);
  // An answer with no leading number falls back to the default button and adds no clicks.
  if (pressed.empty()) return defaultButton;
  clicks.insert(clicks.end(), pressed.begin(), pressed.end() - 1);
  return pressed.back();
}

bool CBurnlistUi::ChooseFolder(std::string&) {
  std::printf("dialog folder\n");
  std::fflush(stdout);
  // The folder argument is left unchanged.
  return false;
}

}  // namespace burnlist
