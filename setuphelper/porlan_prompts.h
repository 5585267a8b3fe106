#pragma once
// What Porlan asks the user while setup runs: whether a running browser may be closed, the
// speed of the Internet connection, a warning about a display of few colours, and the
// questions about an older player. Dialogs and texts come from Porlan's own resources.
#include <cstdint>
#include <string>

namespace setuphelper {

// Makes Porlan's resources the ones its dialogs and strings are found in; once per library.
void UsePorlanResources();

// 1 to stop setup (the user chose Exit, or no default browser can be named), 0 to go on (no
// browser runs, or the user let setup close it).
int CheckBrowserRunningWithAlert();

// Dialog 101; stores the chosen rate as the player's "Streaming Bandwidth". The low byte of the
// dialog's result: 1 after Next, 12 after Back.
unsigned char PromptForDataRate();

// Warns when the screen shows fewer than 16 bits per pixel. Always true.
bool PromptLess16BitDisplay();

// CheckForPreviousInstall with Porlan's questions and its list of an old folder's files.
unsigned char CheckForPreviousInstallWithQuestions(const std::string& folder, uint32_t editionType, bool quiet);

}  // namespace setuphelper
