#pragma once
// The first half of the resource compiler: reads a resource script and the files it includes,
// runs the preprocessor lines (#include, #define, #undef, #ifdef, #ifndef, #if, #else, #endif)
// and cuts the rest into tokens that remember their file and line.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// Reads a file the script names (an include or a bitmap): its bytes, or nothing when it cannot
// be read. Paths are as the script wrote them, resolved by the loader.
using FileLoader = std::function<std::optional<std::string>(const std::string& path, const std::string& fromFile)>;

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // identifier, string contents (escapes resolved) or punctuation
  uint32_t value = 0;  // number
  int file = 0;        // index into ScriptSource::files
  int line = 0;
};

// A failure with the place it was found, reported as "file:line: message".
struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  std::string Text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

struct ScriptSource {
  std::vector<std::string> files;  // names of the script and its includes
  std::vector<Token> tokens;       // ends with one End token
  std::map<std::string, std::vector<Token>> defines;
};

// Reads the script at path through loader. False with the error's place and message.
bool ReadScript(const std::string& path, const FileLoader& loader, ScriptSource& source, ScriptError& error);

}  // namespace rc
