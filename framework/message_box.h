#pragma once
// Message boxes, with their texts from the string table by id. In a headless run
// (TAVORO_TEST_ANSWERS, see test_answers.h) a box shows nothing and answers from the script under
// the key "box:ID", ID being the string id of its text (0 for a text with no id).
#include <cstdint>
#include <functional>
#include <string>

namespace framework {

class CWnd;

// Buttons, icons and default button of a box (combined with |).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_ICONSTOP = 0x10;
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// The buttons' answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows text with the program's title as caption and returns the button chosen. stringId names
// the string the text came from (the headless key); 0 when it came from none.
int AfxMessageBox(const std::string& text, uint32_t type = MB_OK, uint32_t stringId = 0);
// The same over owner's window (centred over it, above it), whichever window is active.
int AfxMessageBoxOver(CWnd* owner, const std::string& text, uint32_t type = MB_OK, uint32_t stringId = 0);
// The same with a caption of the caller's (a library shows its own).
int MessageBoxWithCaption(const std::string& text, const std::string& caption, uint32_t type, uint32_t stringId = 0);
// The text of string stringId.
int AfxMessageBox(uint32_t stringId, uint32_t type = MB_OK);
// The text of string stringId with "%1" and "%2" replaced by the arguments.
int MessageBoxFormatted(uint32_t stringId, uint32_t type, const std::string& arg1, const std::string& arg2 = std::string());
// The same over owner's window (null: as MessageBoxFormatted).
int MessageBoxFormattedOver(CWnd* owner, uint32_t stringId, uint32_t type, const std::string& arg1, const std::string& arg2 = std::string());

// What a box of that type answers when it is closed without a choice: Cancel where it has one,
// else its only or last button (OK, No, Abort).
int CancelAnswer(uint32_t type);

// How a program that starts the window toolkit late (to start sooner) starts it for a box asked
// for before then; without one, or when it starts none, such a box's text goes to the terminal.
// Set and used on the user-interface thread.
void SetBoxToolkitStarter(std::function<void()> starter);

}  // namespace framework
