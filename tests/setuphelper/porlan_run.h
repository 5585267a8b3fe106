#pragma once
// Test helper: runs porlan-call as a setup program would, headless, with scripted answers to
// every dialog and message box, and reads back its result and the questions it asked.
#include <sys/wait.h>

#include <string>
#include <vector>

#include "desktop_sandbox.h"
#include "support/child_process.h"

namespace setuphelpertest {

struct PorlanRun {
  int status = -1;                  // exit status, -1 when it did not end normally
  std::string result;               // the printed result
  std::vector<std::string> asked;   // "KEY ANSWER" for each question, in order
  std::vector<std::string> lines;   // everything it printed, standard error too
};

// answers: the lines of the answer script. extra: environment entries beside the sandbox's,
// which replace those of the same name.
inline PorlanRun RunPorlan(const DesktopSandbox& sandbox, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& answers = {}, const std::vector<std::string>& extra = {}) {
  std::string script;
  for (const std::string& line : answers) script += line + "\n";
  WriteFileText(sandbox.Root() + "answers", script);
  std::vector<std::string> environment = sandbox.Environment();
  environment.push_back("TAVORO_TEST_ANSWERS=" + sandbox.Root() + "answers");
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  for (const std::string& entry : extra) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(entry);
  }
  std::vector<std::string> words{"-c", "exec \"$0\" \"$@\" 2>&1", platform::GetProgramFolder() + "porlan-call"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  testsupport::ChildProcess child("/bin/sh", words, environment);
  PorlanRun run;
  run.lines = child.ReadAllLines(120000);
  for (const std::string& line : run.lines) {
    if (line.rfind("answer ", 0) == 0)
      run.asked.push_back(line.substr(7));
    else if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
      run.result = line;
  }
  const int status = child.Wait();
  run.status = testsupport::ExitCode(status);
  return run;
}

}  // namespace setuphelpertest
