// Linked into the suites whose code loads texts: the program's string tables are their text
// source, installed before any test runs, as the player installs them at start.
#include "app/program_texts/program_texts.h"

namespace {
const bool kProgramTextsInstalled = app::InstallProgramTexts();
}  // namespace
