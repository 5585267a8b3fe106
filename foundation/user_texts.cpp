/*
 * Keeps one process-wide text source and one message sink in function-local statics and routes
 * lookups and messages through them. FormatUserMessage expands %1 to %9 in the looked-up pattern.
 * ShowUserMessage hands the message to the sink, or prints its formatted text to standard error
 * when no sink is installed.
 */
#include "foundation/user_texts.h"

#include <cstdio>
#include <utility>

namespace foundation {
namespace {

// Function-local, so it is built on first use whatever order other files' statics start in.
UserTextSource& TextSource() {
  static UserTextSource source;
  return source;
}

UserMessageSink& MessageSink() {
  static UserMessageSink sink;
  return sink;
}

}  // namespace

std::string LoadUserText(unsigned id) { return TextSource() ? TextSource()(id) : std::string(); }

std::string FormatUserMessage(const UserMessage& message) {
  // Id 0 takes "%1" as its pattern, so a plain message's text is its first argument.
  const std::string pattern = message.stringId != 0 ? LoadUserText(message.stringId) : std::string("%1");
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // Only a digit 1 to 9 after '%' is a placeholder; any other '%' is copied. Example: "Error %1"
    // with {"x"} gives "Error x", "%3" with two arguments gives nothing, and "%0" stays as
    // written.
    if (pattern[i] == '%' && next >= '1' && next <= '9') {
      const size_t index = static_cast<size_t>(next - '1');
      if (index < message.arguments.size()) text += message.arguments[index];
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

void ShowUserMessage(const UserMessage& message) {
  if (MessageSink()) {
    MessageSink()(message);
    return;
  }
  // No program installed a sink: the message still reaches the user, by its id at least.
  const std::string text = FormatUserMessage(message);
  // The text is empty for an id the source does not know, with no source, or when the expansion
  // came out empty, so the id is printed instead.
  if (text.empty()) {
    std::fprintf(stderr, "message %u\n", message.stringId);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void SetUserTextSource(UserTextSource source) { TextSource() = std::move(source); }
void SetUserMessageSink(UserMessageSink sink) { MessageSink() = std::move(sink); }

}  // namespace foundation
