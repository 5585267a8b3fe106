#pragma once
// Connects the layers below the framework to the program's string tables: texts by id come
// from the compiled resources of TavoroPlayer (the framework's resource module, set here when
// the program has not set one). Messages go to the sink the program chooses: a program with
// windows shows them in message boxes, a tool without windows writes them to standard error.
namespace app {

// Installs the text source; true when the compiled resources could be read.
bool InstallProgramTexts();
// Messages of the lower layers written to standard error, never in a window.
void SendUserMessagesToStandardError();

}  // namespace app
