#pragma once
// Runs cdrburn (beside the test program) and collects its output lines and exit status.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace dravtest {

struct CdrburnRun {
  std::vector<std::string> lines;
  int exitCode = -1;
};

// TAVORO_ASPI is set as given (unset when null) for the run.
inline CdrburnRun Cdrburn(const char* aspi, const std::vector<std::string>& arguments) {
  if (aspi)
    setenv("TAVORO_ASPI", aspi, 1);
  else
    unsetenv("TAVORO_ASPI");
  testsupport::ChildProcess child("cdrburn", arguments);
  CdrburnRun run;
  std::string line;
  while (child.ReadLine(line, 60000)) run.lines.push_back(line);
  const int status = child.Wait();
  run.exitCode = testsupport::ExitCode(status);
  return run;
}

}  // namespace dravtest
