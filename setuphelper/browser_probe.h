#pragma once
// Finding the user's web browser and whether it runs. The registry's HTML class names the
// browser where one is registered; otherwise the desktop's default program for web addresses
// does. A browser runs when it answers a DDE conversation on "WWW_OpenURL" or a process of this
// user has its name.
#include <optional>
#include <string>
#include <string_view>

namespace setuphelper {

// The browser's name from its command line: the text before ".EXE" (else ".exe"), after the last
// folder separator ("\" or "/"), or, with none, after the last double quote. Nothing when the
// command has neither extension.
std::optional<std::string> BrowserNameFromCommand(std::string_view command);

// "NETSCAPE" and "IExplore" for those two browsers (case ignored), else the name itself.
std::string DdeServiceName(const std::string& browserName);

// The registry's browser when HKEY_LOCAL_MACHINE "SOFTWARE\Classes\.htm" exists (nothing when its
// command cannot be read or named), else the file name of the program that the desktop's default
// for x-scheme-handler/http runs; nothing when neither names one.
std::optional<std::string> DefaultBrowserName();

// Whether the browser answers on "WWW_OpenURL" or runs as a process of this user.
bool IsBrowserRunning(const std::string& browserName);

// The player's probe: 1 when the default browser runs or none can be named, else 0. It asks
// nothing and closes nothing.
int CheckBrowserRunning();

// Asks the running browser to quit: "WWW_Exit" over DDE when it answers there, else the
// request to end sent to each of its processes.
void AskBrowserToQuit(const std::string& browserName);

}  // namespace setuphelper
