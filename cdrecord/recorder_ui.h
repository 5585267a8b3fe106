#pragma once
// What the recorders ask of the user and of the window they record for: message boxes by string
// id, the modal warnings by template id, the folder picker, and the owner window that is
// disabled while a disc is written. The player answers through the framework (message boxes,
// and the scripted answers of headless runs); a tool without windows installs its own answers.
//
// Threads: every call comes from the user-interface thread (the recorder's caller).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_types.h"

namespace cdrecord {

class CRecorderUi {
 public:
  virtual ~CRecorderUi() = default;
  // Shows string stringId with %1 replaced by argument over owner's window (null: over the
  // active one); the button chosen (framework IDOK...).
  virtual int Message(platform::HWND owner, unsigned stringId, uint32_t type, const std::string& argument) = 0;
  // Runs the modal dialog of template templateId whose default button is defaultButton; the
  // button that closed it, with the controls clicked before it in clicks.
  virtual int Dialog(unsigned templateId, int defaultButton, std::vector<int>& clicks) = 0;
  // Lets the user choose a folder; true with the folder, which ends with a separator.
  virtual bool ChooseFolder(std::string& folder) = 0;
  // Enables or disables the owner window (null: none).
  virtual void EnableOwner(platform::HWND owner, bool enable) = 0;
  // Whether the progress dialog of template templateId is cancelled in this phase (a scripted
  // Cancel of a headless run); the dialog then presses its Cancel at its first tick.
  virtual bool CancelsPhase(unsigned templateId) = 0;
};

// The user interface of the player: the framework's message boxes, folder picker and modal
// dialogs (answered from the TAVORO_TEST_ANSWERS script under "dlg:ID" in a headless run).
CRecorderUi& PlayerRecorderUi();

// The interface the recorders use (the player's until another is installed). Installed once,
// before recorders are made; null restores the player's.
CRecorderUi& RecorderUi();
void SetRecorderUi(CRecorderUi* ui);

// Shorthands for the recorders: a message over the active window, or over owner's.
int RecorderMessage(unsigned stringId, uint32_t type = 0, const std::string& argument = std::string());
int RecorderMessageOver(platform::HWND owner, unsigned stringId, uint32_t type = 0, const std::string& argument = std::string());

}  // namespace cdrecord
