#pragma once
// Test helper: headless answers (framework/test_answers.h) from a script written to path.
#include <stdlib.h>

#include <fstream>
#include <string>

#include "framework/test_answers.h"

namespace organizertest {

inline void UseAnswerScript(const std::string& path, const std::string& script) {
  std::ofstream(path) << script;
  setenv("TAVORO_TEST_ANSWERS", path.c_str(), 1);
  framework::TestAnswers::Reset();
}

}  // namespace organizertest
