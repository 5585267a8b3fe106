#include "tools/burnlist/burnlist_ui.h"

#include <cstdio>

#include "framework/message_box.h"

namespace burnlist {

namespace {

// The box's default button: the one MB_DEFBUTTON2 or 3 names, else its first.
int DefaultButton(uint32_t type) {
  static const int kButtons[][3] = {
      {framework::IDOK, framework::IDOK, framework::IDOK},
      {framework::IDOK, framework::IDCANCEL, framework::IDCANCEL},
      {framework::IDABORT, framework::IDRETRY, framework::IDIGNORE},
      {framework::IDYES, framework::IDNO, framework::IDCANCEL},
      {framework::IDYES, framework::IDNO, framework::IDNO},
      {framework::IDRETRY, framework::IDCANCEL, framework::IDCANCEL},
  };
  const uint32_t buttons = type & 0xF;
  if (buttons >= std::size(kButtons)) return framework::IDOK;
  const int index = (type & framework::MB_DEFBUTTON3) ? 2 : (type & framework::MB_DEFBUTTON2) ? 1 : 0;
  return kButtons[buttons][index];
}

}  // namespace

int CBurnlistUi::Message(unsigned stringId, uint32_t type, const std::string&) {
  std::printf("message %u\n", stringId);
  std::fflush(stdout);
  return DefaultButton(type);
}

int CBurnlistUi::Dialog(unsigned templateId, int defaultButton, std::vector<int>&) {
  std::printf("dialog %u\n", templateId);
  std::fflush(stdout);
  return defaultButton;
}

bool CBurnlistUi::ChooseFolder(std::string&) {
  std::printf("dialog folder\n");
  std::fflush(stdout);
  return false;
}

}  // namespace burnlist
