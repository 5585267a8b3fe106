#include "app/test_trace.h"

#include <cstdio>

#include "framework/test_answers.h"

namespace app {

void TraceForTests(const std::string& line) {
  // The environment alone decides: the launcher traces before any framework code is loaded.
  if (!framework::TestAnswersNamed()) return;
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace app
