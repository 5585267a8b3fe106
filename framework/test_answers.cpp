/*
 * Keeps the scripted answers in one process-wide record under a mutex. The first call to Active or
 * Take reads the file the environment names, queuing each line's answer under its key. Take pops
 * answers in file order, and Reset empties the record so the next call reads again. The report
 * functions write lines to standard output or error and take no lock.
 */
#include "framework/test_answers.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>

#include "platform/ansi_text.h"
#include "platform/mutex.h"

namespace framework {

namespace {

struct AnswerScript {
  platform::Mutex mutex;
  // loaded marks that a read was tried, so an unreadable file is not reopened on every question;
  // active tells whether a file was named.
  bool loaded GUARDED_BY(mutex) = false;
  bool active GUARDED_BY(mutex) = false;
  std::map<std::string, std::deque<std::string>> answers GUARDED_BY(mutex);
};

AnswerScript& Script() {
  static AnswerScript script;
  return script;
}

// Reads the file named by the environment, once.
void LoadLocked(AnswerScript& script) REQUIRES(script.mutex) {
  if (script.loaded) return;
  script.loaded = true;
  if (!TestAnswersNamed()) return;
  const char* path = std::getenv(kTestAnswersVariable);
  // Set even when the file cannot be opened: questions then find no answers and are cancelled
  // instead of shown.
  script.active = true;
  std::ifstream in(path);
  if (!in) {
    // Still headless: every question is cancelled, and the run says why.
    std::fprintf(stderr, "%s: cannot read %s; every question is cancelled\n", kTestAnswersVariable, path);
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Drops a trailing carriage return, so CRLF files give the same keys and answers.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    size_t keyEnd = line.find_first_of(" \t", start);
    // The key is the first run of non-blanks: "  dlg:101   1 2" gives key "dlg:101" and answer "1
    // 2", and a line with only a key queues an empty answer.
    std::string key = line.substr(start, keyEnd == std::string::npos ? std::string::npos : keyEnd - start);
    std::string answer;
    if (keyEnd != std::string::npos) {
      size_t answerStart = line.find_first_not_of(" \t", keyEnd);
      if (answerStart != std::string::npos) answer = line.substr(answerStart);
    }
    script.answers[key].push_back(answer);
  }
}

}  // namespace

bool TestAnswers::Active() {
  AnswerScript& script = Script();
  platform::MutexLock guard(script.mutex);
  LoadLocked(script);
  return script.active;
}

std::optional<std::string> TestAnswers::Take(const std::string& key) {
  AnswerScript& script = Script();
  platform::MutexLock guard(script.mutex);
  LoadLocked(script);
  auto found = script.answers.find(key);
  if (found == script.answers.end() || found->second.empty()) return std::nullopt;
  std::string answer = std::move(found->second.front());
  found->second.pop_front();
  // An answer is what a person types: Unicode, written in UTF-8; the program holds it in its code page.
  return platform::Utf8ToAnsi(answer);
}

void TestAnswers::Report(const std::string& key, const std::string& answer) {
  std::string line = "answer " + key + " " + answer + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void TestAnswers::ReportShown(const std::string& key) {
  std::fprintf(stdout, "shown %s\n", key.c_str());
  std::fflush(stdout);
}

void TestAnswers::ReportAnsweredByUser(const std::string& key, int result) {
  std::fprintf(stdout, "answered %s %d\n", key.c_str(), result);
  std::fflush(stdout);
  // The user's result also goes to standard error, in the same form as a scripted answer.
  Report(key, std::to_string(result));
}

void TestAnswers::Reset() {
  AnswerScript& script = Script();
  platform::MutexLock guard(script.mutex);
  script.loaded = false;
  script.active = false;
  script.answers.clear();
}

}  // namespace framework
