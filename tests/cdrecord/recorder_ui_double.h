#pragma once
// A user interface for the recorders in tests: it records every question and answers from a
// queue of answers, else with the question's default.
#include <deque>
#include <string>
#include <vector>

#include "cdrecord/recorder_ui.h"
#include "framework/message_box.h"

namespace cdrtest {

class RecorderUiDouble : public cdrecord::CRecorderUi {
 public:
  // Constructing the double installs it as the recorder UI. Destroying any instance clears the
  // installed UI, so only one instance should be live at a time.
  RecorderUiDouble() { cdrecord::SetRecorderUi(this); }
  ~RecorderUiDouble() override { cdrecord::SetRecorderUi(nullptr); }

  int Message(platform::HWND, unsigned stringId, uint32_t type, const std::string& argument) override {
    asked.push_back("message " + std::to_string(stringId) + (argument.empty() ? "" : " " + argument));
    // The low four bits of type select the button set. A yes/no box defaults to IDYES, and every
    // other box defaults to IDOK.
    return Next((type & 0xF) == framework::MB_YESNO ? framework::IDYES : framework::IDOK);
  }
  int Dialog(unsigned templateId, int defaultButton, std::vector<int>& clicks) override {
    asked.push_back("dialog " + std::to_string(templateId));
    // The clicks are overwritten with dialogClicks on every dialog, even when answers come from
    // the queue.
    clicks = dialogClicks;
    return Next(defaultButton);
  }
  bool ChooseFolder(std::string& folder) override {
    asked.push_back("folder");
    // An empty chosenFolder acts as a cancelled folder choice, and the caller's folder is left
    // unchanged.
    if (chosenFolder.empty()) return false;
    folder = chosenFolder;
    return true;
  }
  void EnableOwner(platform::HWND, bool enable) override { asked.push_back(enable ? "enable" : "disable"); }
  // The decrement happens after the comparison, so a value of 2 cancels the first two phases asked
  // about. Every later call returns false while the count keeps falling below zero.
  bool CancelsPhase(unsigned) override { return cancelPhases-- > 0; }

  std::vector<std::string> asked;
  std::deque<int> answers;
  std::vector<int> dialogClicks;
  std::string chosenFolder;
  int cancelPhases = 0;

 private:
  // Answers are used in FIFO order and each one only once. When the queue is empty, the question's
  // own default is returned.
  int Next(int fallback) {
    if (answers.empty()) return fallback;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace cdrtest
