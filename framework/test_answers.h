#pragma once
// Scripted answers for headless runs. With TAVORO_TEST_ANSWERS=FILE every question the program
// would ask the user (message boxes, modal dialogs, file dialogs) takes its answer from FILE
// instead and shows nothing. FILE holds lines "KEY ANSWER": KEY is "box:ID" for a message box
// whose text is string ID (0 without one), "dlg:ID" for a modal dialog of template ID, "save"
// or "open" for a file dialog; ANSWER runs to the end of the line (a button or control id, or
// a path; for a dialog, ids separated by blanks click the controls before the last one first;
// a property sheet's are looked for in its active page first, then in its other pages, the
// first that holds one being shown). "type:ID" answers a modal dialog of template ID before its
// "dlg:ID" answer is pressed: "CONTROL TEXT" puts TEXT (to the end of the line) into control
// CONTROL, as the user types it; an empty answer types nothing.
// The answer "show" (kShowAnswer) shows a modal dialog or message box and waits for the user, as
// a run without a script does; it writes "shown KEY" on standard output when it shows and
// "answered KEY RESULT" there when it ends, so that a test on a display can press it itself.
// Lines of one key are used in order; a question with none left is cancelled. Every
// question writes "answer KEY ANSWER" on standard error ("answer KEY cancel" for a cancelled
// file dialog). Any thread may ask.
#include <cstdlib>
#include <optional>
#include <string>

namespace framework {

// The environment variable that names the answers file.
inline constexpr const char* kTestAnswersVariable = "TAVORO_TEST_ANSWERS";
// The answer that shows the question to the user instead of answering it.
inline constexpr const char* kShowAnswer = "show";

// Whether the environment names an answers file now. Header-only, for code that runs before the
// framework is loaded (the player's launcher); TestAnswers::Active is the framework's own view.
inline bool TestAnswersNamed() {
  const char* path = std::getenv(kTestAnswersVariable);
  return path && *path;
}

class TestAnswers {
 public:
  // True when TAVORO_TEST_ANSWERS names a file: questions are answered from it.
  static bool Active();
  // The next answer for key, or nothing when none is left (the question is cancelled).
  static std::optional<std::string> Take(const std::string& key);
  // Writes "answer KEY ANSWER" on standard error.
  static void Report(const std::string& key, const std::string& answer);
  // A question answered "show": "shown KEY" on standard output as it shows, and at its end
  // "answered KEY RESULT" there and the usual report.
  static void ReportShown(const std::string& key);
  static void ReportAnsweredByUser(const std::string& key, int result);
  // Forgets what was read, so that the next question reads the file the environment names then.
  static void Reset();
};

}  // namespace framework
