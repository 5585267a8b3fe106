// The program's string tables are the text source of these tests, as the player installs them at
// start.
#include "tools/common/program_texts.h"

namespace {
const bool kTextsInstalled = tools::InstallProgramTexts();
}  // namespace
