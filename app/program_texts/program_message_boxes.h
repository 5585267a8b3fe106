#pragma once
// For programs with windows: messages of the layers below the framework are shown in the
// framework's message boxes (string id and %1/%2 arguments), which answer from the
// TAVORO_TEST_ANSWERS script in headless runs and write to standard error without windows.
namespace app {

void ShowUserMessagesInMessageBoxes();

}  // namespace app
