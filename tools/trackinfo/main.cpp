// trackinfo FILE...: prints what the player reads from each file, one JSON object per line.
// It shows no window: messages that loading would show go to standard error.
#include <cstdio>

#include "app/program_texts/program_texts.h"
#include "tools/common/command_line_path.h"
#include "tools/common/standard_output.h"
#include "tools/trackinfo/file_reports.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: trackinfo FILE...\n");
    return 2;
  }
  if (!app::InstallProgramTexts()) return 1;
  app::SendUserMessagesToStandardError();
  for (int i = 1; i < argc; ++i) {
    std::printf("%s\n", (tools::IsHeldFileName("trackinfo", argv[i]) ? tools::ReportFile(argv[i]) : tools::ReportUnheldName(argv[i])).c_str());
  }
  return tools::FinishStandardOutput("trackinfo", 0);
}
