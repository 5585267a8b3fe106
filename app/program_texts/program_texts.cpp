/*
 * Connects the lower layers' text lookups to the framework's string tables, first loading the
 * compiled player resources when no resource module is set yet. It also offers a message sink that
 * writes each message to standard error.
 */
#include "app/program_texts/program_texts.h"

#include <cstdio>
#include <string>

#include "foundation/user_texts.h"
#include "framework/resource/resource_module.h"
#include "resources/player_resources.h"

namespace app {

bool InstallProgramTexts() {
  // A module the program has already set is kept. The compiled resources are read only when there
  // is none.
  if (!framework::AppResourceModule()) {
    std::string error;
    auto module = framework::ResourceModule::FromCompiled(resources::TavoroPlayer(), error);
    // On a failed read the text source is not installed, and the reason goes to standard error.
    if (!module) {
      std::fprintf(stderr, "resources: %s\n", error.c_str());
      return false;
    }
    framework::SetAppResourceModule(std::move(module));
  }
  foundation::SetUserTextSource([](unsigned id) {
    std::string text;
    // The result of LoadString is not checked; the text starts empty.
    framework::LoadString(id, text);
    return text;
  });
  return true;
}

void SendUserMessagesToStandardError() {
  foundation::SetUserMessageSink([](const foundation::UserMessage& message) {
    std::fprintf(stderr, "%s\n", foundation::FormatUserMessage(message).c_str());
  });
}

}  // namespace app
