/*
 * Installs a user-message sink that shows each message of the lower layers in a framework message
 * box with an OK button and an exclamation icon.
 */
#include "app/program_texts/program_message_boxes.h"

#include <string>

#include "foundation/user_texts.h"
#include "framework/message_box.h"

namespace app {

void ShowUserMessagesInMessageBoxes() {
  foundation::SetUserMessageSink([](const foundation::UserMessage& message) {
    // String id 0 shows the message's whole formatted text. Any other id goes to the framework
    // with its first two arguments.
    if (message.stringId == 0) {
      framework::AfxMessageBox(foundation::FormatUserMessage(message), framework::MB_OK | framework::MB_ICONEXCLAMATION);
      return;
    }
    // A missing argument becomes an empty string. Arguments past the second are dropped.
    const std::string& arg1 = message.arguments.size() > 0 ? message.arguments[0] : std::string();
    const std::string& arg2 = message.arguments.size() > 1 ? message.arguments[1] : std::string();
    framework::MessageBoxFormatted(message.stringId, framework::MB_OK | framework::MB_ICONEXCLAMATION, arg1, arg2);
  });
}

}  // namespace app
