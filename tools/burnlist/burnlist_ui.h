#pragma once
// The recorders' questions in burnlist: every message box and dialog takes its default button
// and is printed as "message ID" or "dialog ID" on standard output; a folder choice is
// cancelled. The progress dialog's Cancel and the warnings' clicks and buttons may be scripted
// as in the player (TAVORO_TEST_ANSWERS, keys "dlg:377", "dlg:488", "dlg:491"); a warning
// without a scripted answer takes its default button.
#include "cdrecord/recorder_ui.h"

namespace burnlist {

class CBurnlistUi : public cdrecord::CRecorderUi {
 public:
  int Message(platform::HWND owner, unsigned stringId, uint32_t type, const std::string& argument) override;
  int Dialog(unsigned templateId, int defaultButton, std::vector<int>& clicks) override;
  bool ChooseFolder(std::string& folder) override;
  void EnableOwner(platform::HWND, bool) override {}
  bool CancelsPhase(unsigned templateId) override { return cdrecord::PlayerRecorderUi().CancelsPhase(templateId); }
};

}  // namespace burnlist
