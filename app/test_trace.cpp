#include "app/test_trace.h"

#include <cstdio>

#include "framework/test_answers.h"

namespace app {

void TraceForTests(const std::string& line) {
  if (!framework::TestAnswers::Active()) return;
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace app
