/*
 * Turns a resource script and everything it includes into one flat token list, running the
 * preprocessor as it goes. ReadScript resets the ScriptSource and hands it to a Reader. The
 * Reader's ReadFile splits each file into lines, sends lines starting with # to Directive and
 * feeds the rest, when the current #if branch is taken, to Tokenize. An #include re-enters
 * ReadFile one level deeper, so included tokens land at the point of inclusion. Every failure goes
 * through Fail, which fills the shared ScriptError and returns false all the way up.
 */
#include "tools/rc/rc_source.h"

#include <cctype>

namespace rc {

namespace {

// Depth 0 is the script itself, so up to 16 nested levels of #include are read. The next one fails
// at the including line, which also stops a file that includes itself.
constexpr int kDeepestInclude = 16;

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Only text is lowered, so end must be written in lower case; "RES.H" then counts as a header.
bool EndsWith(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
  return true;
}

class Reader {
 public:
  Reader(const FileLoader& loader, ScriptSource& source, ScriptError& error)
      : m_loader(loader), m_source(source), m_error(error) {}

  // fromFile and fromLine are the place of the #include, used for errors about the file as a
  // whole. The file's own index is taken before its lines are read, and a file included twice is
  // listed twice.
  bool ReadFile(const std::string& path, const std::string& from, int depth, int fromFile, int fromLine) {
    if (depth > kDeepestInclude) return Fail(fromFile, fromLine, "includes nest too deeply");
    std::optional<std::string> text = m_loader(path, from);
    if (!text) {
      // The top-level file has no including place, so -1 makes Fail write "<script>", which
      // ReadScript then replaces with the path.
      if (depth == 0) return Fail(-1, 0, "cannot read " + path);
      return Fail(fromFile, fromLine, "cannot read included file \"" + path + "\"");
    }
    int file = static_cast<int>(m_source.files.size());
    m_source.files.push_back(path);
    // Headers contribute their preprocessor lines only, as C declarations mean nothing here.
    bool header = EndsWith(path, ".h") || EndsWith(path, ".hpp") || EndsWith(path, ".c");
    // Conditions opened in this file must be closed in it; the count at entry is compared at the
    // end.
    size_t conditionsAtStart = m_conditions.size();
    bool inComment = false;
    int lineNumber = 0;
    size_t pos = 0;
    // The <= runs one more pass after a final newline, reading one empty line, and makes an empty
    // file one empty line.
    while (pos <= text->size()) {
      size_t end = text->find('\n', pos);
      if (end == std::string::npos) end = text->size();
      std::string line = text->substr(pos, end - pos);
      pos = end + 1;
      ++lineNumber;
      int firstLine = lineNumber;
      // A backslash at the end joins the next line (long #define lines).
      while (!line.empty() && (line.back() == '\\' || line.back() == '\r') && pos <= text->size()) {
        if (line.back() == '\r') {
          line.pop_back();
          continue;
        }
        line.pop_back();
        end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        line += text->substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t first = line.find_first_not_of(" \t");
      // Directives are handled even in untaken branches, since #else and #endif must still be
      // seen, but not inside a block comment.
      if (!inComment && first != std::string::npos && line[first] == '#') {
        if (!Directive(line.substr(first + 1), file, firstLine, depth)) return false;
        continue;
      }
      if (!Active() || header) {
        if (header && Active()) {
          // Keep block-comment state right so that a "#" inside a comment is no directive.
          std::vector<Token> ignored;
          // A C line may hold characters the tokenizer refuses, such as ';'; that failure is not
          // passed on, and the comment state is reset.
          if (!Tokenize(line, file, firstLine, inComment, ignored)) inComment = false;
        }
        continue;
      }
      if (!Tokenize(line, file, firstLine, inComment, m_source.tokens)) return false;
    }
    if (m_conditions.size() != conditionsAtStart) return Fail(file, m_conditions.back().line, "#if without #endif");
    if (depth == 0) m_lastLine = lineNumber;
    return true;
  }

  // Turns a file index into its name; any index outside files, such as the -1 of the top-level
  // read, gives "<script>".
  bool Fail(int file, int line, const std::string& message) {
    m_error.file = file >= 0 && file < static_cast<int>(m_source.files.size()) ? m_source.files[file] : std::string("<script>");
    m_error.line = line;
    m_error.message = message;
    return false;
  }

 private:
  // One entry per open #if. parentActive records whether the enclosing code was taken when this
  // #if opened, so #else can flip active without reviving a branch inside an untaken one.
  struct Condition {
    bool active;      // this branch is taken
    bool parentActive;
    bool seenElse;
    int line;         // of the opening directive
  };

  // E.g. in "#if 0 / #if 1 / #else" the inner entry has parentActive false, so neither its branch
  // nor its #else is taken.
  bool Active() const { return m_conditions.empty() || (m_conditions.back().active && m_conditions.back().parentActive); }

  bool Directive(const std::string& body, int file, int line, int depth) {
    std::vector<Token> words;
    bool inComment = false;
    size_t nameEnd = 0;
    while (nameEnd < body.size() && (body[nameEnd] == ' ' || body[nameEnd] == '\t')) ++nameEnd;
    size_t nameStart = nameEnd;
    while (nameEnd < body.size() && IsIdentifierChar(body[nameEnd])) ++nameEnd;
    std::string name = body.substr(nameStart, nameEnd - nameStart);
    std::string rest = body.substr(nameEnd);

    // The expression is only read where the code around it is taken; elsewhere any #if opens a
    // false entry without errors.
    if (name == "ifdef" || name == "ifndef" || name == "if") {
      bool value = false;
      if (Active()) {
        if (!Tokenize(rest, file, line, inComment, words)) return false;
        if (!EvaluateCondition(name, words, file, line, value)) return false;
      }
      m_conditions.push_back({value, Active(), false, line});
      return true;
    }
    if (name == "else") {
      if (m_conditions.empty() || m_conditions.back().seenElse) return Fail(file, line, "#else without #if");
      m_conditions.back().active = !m_conditions.back().active;
      m_conditions.back().seenElse = true;
      return true;
    }
    if (name == "endif") {
      if (m_conditions.empty()) return Fail(file, line, "#endif without #if");
      m_conditions.pop_back();
      return true;
    }
    // Past this point an untaken branch skips every other directive, #error and #include among
    // them.
    if (!Active()) return true;
    if (name == "define") {
      if (!Tokenize(rest, file, line, inComment, words)) return false;
      if (words.empty() || words[0].kind != TokenKind::Identifier) return Fail(file, line, "#define needs a name");
      // The character right after the name decides: "#define F(x)" is refused, while "#define F
      // (1)" defines F as the tokens ( 1 ). A later #define of the same name replaces the earlier
      // body, which may be empty.
      size_t after = rest.find(words[0].text) + words[0].text.size();
      if (after < rest.size() && rest[after] == '(') return Fail(file, line, "macros with parameters are not supported");
      m_source.defines[words[0].text] = std::vector<Token>(words.begin() + 1, words.end());
      return true;
    }
    if (name == "undef") {
      if (!Tokenize(rest, file, line, inComment, words)) return false;
      if (words.size() != 1 || words[0].kind != TokenKind::Identifier) return Fail(file, line, "#undef needs a name");
      m_source.defines.erase(words[0].text);
      return true;
    }
    if (name == "include") {
      size_t open = rest.find_first_of("\"<");
      if (open == std::string::npos) return Fail(file, line, "#include needs a file name");
      // Quotes and angle brackets differ only in the closing character; both names go to the
      // loader with the including file's name.
      char close = rest[open] == '"' ? '"' : '>';
      size_t end = rest.find(close, open + 1);
      if (end == std::string::npos || end == open + 1) return Fail(file, line, "#include needs a file name");
      return ReadFile(rest.substr(open + 1, end - open - 1), m_source.files[file], depth + 1, file, line);
    }
    if (name == "pragma") return true;
    if (name == "error") return Fail(file, line, "#error" + rest);
    return Fail(file, line, "unknown directive #" + name);
  }

  // "#ifdef NAME", "#ifndef NAME", "#if NUMBER", "#if NAME", "#if defined(NAME)", "#if !defined(NAME)".
  bool EvaluateCondition(const std::string& kind, const std::vector<Token>& words, int file, int line, bool& value) {
    // #ifdef and #ifndef only ask whether the name has a #define; its body does not matter.
    if (kind != "if") {
      if (words.size() != 1 || words[0].kind != TokenKind::Identifier) return Fail(file, line, "#" + kind + " needs a name");
      value = m_source.defines.count(words[0].text) != 0;
      if (kind == "ifndef") value = !value;
      return true;
    }
    size_t i = 0;
    bool negate = false;
    // A leading ! negates whichever form follows, applied at the end by XOR: "#if !0" is true.
    if (i < words.size() && words[i].kind == TokenKind::Punct && words[i].text == "!") negate = true, ++i;
    if (i < words.size() && words[i].kind == TokenKind::Identifier && words[i].text == "defined") {
      ++i;
      bool parens = i < words.size() && words[i].text == "(";
      if (parens) ++i;
      if (i >= words.size() || words[i].kind != TokenKind::Identifier) return Fail(file, line, "defined needs a name");
      value = m_source.defines.count(words[i].text) != 0;
      ++i;
      if (parens && (i >= words.size() || words[i++].text != ")")) return Fail(file, line, "missing ) after defined");
    } else if (i + 1 == words.size() && words[i].kind == TokenKind::Number) {
      value = words[i++].value != 0;
    } else if (i + 1 == words.size() && words[i].kind == TokenKind::Identifier) {
      // A name counts as true only when defined as one nonzero number: "#define A 1" makes #if A
      // true, while "#define A", "#define A B" or an unknown name give false.
      auto found = m_source.defines.find(words[i++].text);
      value = found != m_source.defines.end() && found->second.size() == 1 && found->second[0].kind == TokenKind::Number &&
              found->second[0].value != 0;
    } else {
      return Fail(file, line, "unsupported #if expression");
    }
    // Anything after the recognized form, such as "#if A || B", is refused rather than ignored.
    if (i != words.size()) return Fail(file, line, "unsupported #if expression");
    value = value != negate;
    return true;
  }

  bool Tokenize(const std::string& line, int file, int lineNumber, bool& inComment, std::vector<Token>& out) {
    size_t i = 0;
    while (i < line.size()) {
      // inComment carries over from earlier lines, so a block comment can span lines.
      if (inComment) {
        size_t end = line.find("*/", i);
        if (end == std::string::npos) return true;
        inComment = false;
        i = end + 2;
        continue;
      }
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        ++i;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
        return true;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
        inComment = true;
        i += 2;
      } else if (c == '"' || (c == 'L' && i + 1 < line.size() && line[i + 1] == '"')) {
        // The L prefix is dropped, so wide and narrow strings give the same token.
        if (c == 'L') ++i;
        Token token{TokenKind::String, {}, 0, file, lineNumber};
        if (!ReadString(line, i, token.text, file, lineNumber)) return false;
        out.push_back(std::move(token));
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        Token token{TokenKind::Number, {}, 0, file, lineNumber};
        if (!ReadNumber(line, i, token.value, file, lineNumber)) return false;
        out.push_back(std::move(token));
      } else if (IsIdentifierStart(c)) {
        size_t start = i;
        while (i < line.size() && IsIdentifierChar(line[i])) ++i;
        out.push_back(Token{TokenKind::Identifier, line.substr(start, i - start), 0, file, lineNumber});
      } else if (std::string(",|()+-~&{}!").find(c) != std::string::npos) {
        out.push_back(Token{TokenKind::Punct, std::string(1, c), 0, file, lineNumber});
        ++i;
      } else {
        // Any other character, such as ';', '=' or '.', fails the line.
        return Fail(file, lineNumber, std::string("unexpected character '") + c + "'");
      }
    }
    return true;
  }

  bool ReadNumber(const std::string& line, size_t& i, uint32_t& value, int file, int lineNumber) {
    uint64_t result = 0;
    int base = 10;
    // Only 0x marks another base; "010" reads as decimal 10.
    if (line[i] == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
      base = 16;
      i += 2;
      if (i >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i]))) return Fail(file, lineNumber, "malformed number");
    }
    while (i < line.size() && (base == 16 ? std::isxdigit(static_cast<unsigned char>(line[i])) : std::isdigit(static_cast<unsigned char>(line[i])))) {
      char d = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
      result = result * base + static_cast<uint64_t>(d <= '9' ? d - '0' : d - 'a' + 10);
      // The check after every digit catches overflow while 64 bits still hold it: 0xFFFFFFFF
      // passes, 4294967296 fails.
      if (result > 0xFFFFFFFFull) return Fail(file, lineNumber, "number too large");
      ++i;
    }
    while (i < line.size() && (line[i] == 'L' || line[i] == 'l' || line[i] == 'U' || line[i] == 'u')) ++i;
    // U and L suffixes may repeat; a letter or digit after them, as in "12ab", is an error.
    if (i < line.size() && IsIdentifierChar(line[i])) return Fail(file, lineNumber, "malformed number");
    value = static_cast<uint32_t>(result);
    return true;
  }

  bool ReadString(const std::string& line, size_t& i, std::string& text, int file, int lineNumber) {
    ++i;  // the opening quote
    for (;;) {
      // A string must close on the line it starts on.
      if (i >= line.size()) return Fail(file, lineNumber, "unterminated string");
      char c = line[i++];
      if (c == '"') {
        if (i < line.size() && line[i] == '"') {  // "" stands for one quote
          text += '"';
          ++i;
          continue;
        }
        return true;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      if (i >= line.size()) return Fail(file, lineNumber, "unterminated string");
      char e = line[i++];
      switch (e) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'a': text += '\a'; break;
        case 'b': text += '\b'; break;
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        case '\'': text += '\''; break;
        case 'x': {
          int digits = 0, code = 0;
          // At most two hex digits are taken: "\x414" gives 'A' then '4'.
          while (digits < 2 && i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
            char d = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i++])));
            code = code * 16 + (d <= '9' ? d - '0' : d - 'a' + 10);
            ++digits;
          }
          if (digits == 0) return Fail(file, lineNumber, "\\x needs hexadecimal digits");
          text += static_cast<char>(code);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            int code = e - '0', digits = 1;
            while (digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') code = code * 8 + (line[i++] - '0'), ++digits;
            // Up to three octal digits, kept to one byte: "\777" is 511 and gives 255.
            text += static_cast<char>(code & 0xFF);
          } else {
            return Fail(file, lineNumber, std::string("unknown escape \\") + e);
          }
      }
    }
  }

  const FileLoader& m_loader;
  ScriptSource& m_source;
  ScriptError& m_error;
  std::vector<Condition> m_conditions;

 public:
  // Public so ReadScript can read it after the top-level ReadFile returns.
  int m_lastLine = 0;  // lines of the script itself, where its end is reported
};

}  // namespace

bool ReadScript(const std::string& path, const FileLoader& loader, ScriptSource& source, ScriptError& error) {
  // Reset first so one ScriptSource can be reused; the root file has no including file, so from is
  // empty.
  source = ScriptSource();
  Reader reader(loader, source, error);
  if (!reader.ReadFile(path, std::string(), 0, -1, 0)) {
    // A failure with no file of its own, such as an unreadable script, is reported against the
    // script's path.
    if (error.file.empty() || error.file == "<script>") error.file = path;
    return false;
  }
  // The End token names file 0, the script, and its last line, so errors at the end of the input
  // point there.
  source.tokens.push_back(Token{TokenKind::End, {}, 0, 0, reader.m_lastLine});
  return true;
}

}  // namespace rc
