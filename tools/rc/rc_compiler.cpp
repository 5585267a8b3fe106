/*
 * Compiles a tokenized resource script into a ResourceSet. CompileScript reads the script with
 * ReadScript, then a Compiler walks its token list once, turning each top-level statement
 * (STRINGTABLE, LANGUAGE or a numbered resource) into entries of the output maps. Numbers come
 * from a recursive-descent evaluator over |, &, + and - with unary ~, - and +, and a defined
 * symbol is evaluated by parsing its own tokens in its place. Every parse step returns bool; the
 * first failure fills ScriptError with file, line and message, and parsing stops there. After the
 * last statement, each dialog's menu reference is checked against the defined menus.
 */
#include "tools/rc/rc_compiler.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/rc/rc_constants.h"
#include "tools/rc/rc_resource_files.h"

namespace rc {

namespace {

using namespace framework;

// Expression depth grows with nested unary operators, parentheses and symbol expansions, and menu
// depth with nested POPUP blocks; going past either limit fails instead of recursing further.
constexpr int kDeepestExpression = 64;
constexpr int kDeepestMenu = 16;

// Case-insensitive match in which b must already be upper case; both must end together, so
// "MENUEX" does not match "MENU".
bool SameWord(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

class Compiler {
 public:
  Compiler(const ScriptSource& source, const FileLoader& loader, ResourceSet& out, ScriptError& error)
      : m_source(source), m_loader(loader), m_out(out), m_error(error), m_tokens(&source.tokens) {}

  // Each pass consumes one statement; the two LANGUAGE values are parsed for syntax and then
  // dropped, and anything else must be a resource starting with its id.
  bool Run() {
    while (Peek().kind != TokenKind::End) {
      if (IsWord("STRINGTABLE")) {
        Next();
        if (!StringTable()) return false;
      } else if (IsWord("LANGUAGE")) {
        Next();
        uint32_t ignored;
        if (!Expression(ignored) || !Expect(",") || !Expression(ignored)) return false;
      } else {
        if (!Resource()) return false;
      }
    }
    return CheckReferences();
  }

 private:
  // ---- tokens ----
  const Token& Peek(size_t ahead = 0) const {
    // Clamps to the last token, so lookahead past the end keeps returning the final token, which
    // for a symbol expansion is the End token Symbol appends.
    size_t at = std::min(m_pos + ahead, m_tokens->size() - 1);
    return (*m_tokens)[at];
  }
  const Token& Next() {
    const Token& token = Peek();
    // Never moves past the last token, so repeated Next at the end keeps yielding that token.
    if (m_pos < m_tokens->size() - 1) ++m_pos;
    return token;
  }
  bool IsWord(const char* word, size_t ahead = 0) const {
    return Peek(ahead).kind == TokenKind::Identifier && SameWord(Peek(ahead).text, word);
  }
  bool IsPunct(const char* p) const { return Peek().kind == TokenKind::Punct && Peek().text == p; }
  // The file is left empty when the token's file index is out of range; returning false lets
  // callers write return Fail(...).
  bool Fail(const Token& at, const std::string& message) {
    m_error.file = at.file < static_cast<int>(m_source.files.size()) ? m_source.files[at.file] : std::string();
    m_error.line = at.line;
    m_error.message = message;
    return false;
  }
  bool Expect(const char* p) {
    if (!IsPunct(p)) return Fail(Peek(), std::string("expected '") + p + "'" + Found());
    Next();
    return true;
  }
  // Describes the token at the current position for messages, e.g. "expected ',' before 12".
  std::string Found() const {
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::End: return " before the end of the script";
      case TokenKind::String: return " before a string";
      case TokenKind::Number: return " before " + std::to_string(t.value);
      default: return " before '" + t.text + "'";
    }
  }
  // The comma is optional here, so this never fails.
  bool SkipComma() {
    if (IsPunct(",")) Next();
    return true;
  }
  // A block opens with BEGIN or "{" and closes with END or "}", and the two spellings may be
  // mixed.
  bool Begin() {
    if (IsWord("BEGIN") || IsPunct("{")) {
      Next();
      return true;
    }
    return Fail(Peek(), "expected BEGIN" + Found());
  }
  // At the block's END, or at the end of the script (which EndOfBlock then refuses).
  bool AtEnd() const { return IsWord("END") || IsPunct("}") || Peek().kind == TokenKind::End; }
  bool EndOfBlock() {
    if (!IsWord("END") && !IsPunct("}")) return Fail(Peek(), "expected END" + Found());
    Next();
    return true;
  }

  // ---- expressions ----
  bool Expression(uint32_t& value) { return OrExpression(value, 0); }

  // Left-associative chains: | binds loosest, then &, then + and -, so 1 | 2 & 3 is 1 | (2 & 3) =
  // 1 | 2 = 3.
  bool OrExpression(uint32_t& value, int depth) {
    if (!AndExpression(value, depth)) return false;
    while (IsPunct("|")) {
      Next();
      uint32_t right;
      if (!AndExpression(right, depth)) return false;
      value |= right;
    }
    return true;
  }
  bool AndExpression(uint32_t& value, int depth) {
    if (!Sum(value, depth)) return false;
    while (IsPunct("&")) {
      Next();
      uint32_t right;
      if (!Sum(right, depth)) return false;
      value &= right;
    }
    return true;
  }
  bool Sum(uint32_t& value, int depth) {
    if (!Unary(value, depth)) return false;
    while (IsPunct("+") || IsPunct("-")) {
      bool plus = Next().text == "+";
      uint32_t right;
      if (!Unary(right, depth)) return false;
      // Values are unsigned, so sums and differences wrap modulo 2^32.
      value = plus ? value + right : value - right;
    }
    return true;
  }
  bool Unary(uint32_t& value, int depth) {
    // Only unary operators, parentheses and expansions raise the depth, so a long flat chain such
    // as 1+1+1+... never reaches the limit.
    if (depth > kDeepestExpression) return Fail(Peek(), "expression nests too deeply");
    if (IsPunct("~") || IsPunct("-") || IsPunct("+")) {
      std::string op = Next().text;
      if (!Unary(value, depth + 1)) return false;
      if (op == "~") value = ~value;
      // Negation wraps, so -1 gives 0xFFFFFFFF.
      if (op == "-") value = 0u - value;
      return true;
    }
    if (IsPunct("(")) {
      Next();
      if (!OrExpression(value, depth + 1)) return false;
      return Expect(")");
    }
    const Token& token = Peek();
    if (token.kind == TokenKind::Number) {
      value = Next().value;
      return true;
    }
    if (token.kind == TokenKind::Identifier) {
      Next();
      return Symbol(token, value, depth);
    }
    return Fail(token, "expected a number" + Found());
  }
  // A define is evaluated by copying its tokens, adding an End token that carries the name's file
  // and line, pointing the parser at the copy from position 0, and restoring the old list and
  // position afterwards. m_expanding holds the names being expanded, so a symbol defined through
  // itself fails instead of recursing.
  bool Symbol(const Token& name, uint32_t& value, int depth) {
    auto defined = m_source.defines.find(name.text);
    if (defined != m_source.defines.end()) {
      if (m_expanding.count(name.text) || depth > kDeepestExpression)
        return Fail(name, "symbol " + name.text + " is defined through itself");
      std::vector<Token> tokens = defined->second;
      tokens.push_back(Token{TokenKind::End, {}, 0, name.file, name.line});
      const std::vector<Token>* saved = m_tokens;
      size_t savedPos = m_pos;
      m_tokens = &tokens;
      m_pos = 0;
      m_expanding.insert(name.text);
      // Succeeds only when the define has tokens and the whole copy is consumed; a define of "1 2"
      // fails because 2 is left before End.
      bool ok = tokens.size() > 1 && OrExpression(value, depth + 1) && Peek().kind == TokenKind::End;
      m_expanding.erase(name.text);
      m_tokens = saved;
      m_pos = savedPos;
      if (!ok) {
        // An empty define, or a failure that set no message, is reported at the name as having no
        // numeric value; otherwise the inner message stands and takes the name's line only when it
        // has none.
        if (m_error.message.empty() || tokens.size() == 1) return Fail(name, "symbol " + name.text + " has no numeric value");
        if (m_error.line == 0) m_error.line = name.line;
        return false;
      }
      return true;
    }
    // A name with no define falls back to the built-in constants before it is called undefined.
    if (auto constant = BuiltInConstant(name.text)) {
      value = *constant;
      return true;
    }
    return Fail(name, "undefined symbol " + name.text);
  }
  // A style: terms joined by "|", "NOT term" clears bits from the default.
  bool Style(uint32_t& style) {
    // style arrives holding the default bits. NOT takes a single unary term and clears its bits;
    // any other term is an & expression whose bits are ORed in. Each "|" is consumed here, and the
    // loop ends at the first term not followed by one.
    for (;;) {
      if (IsWord("NOT")) {
        Next();
        uint32_t bits;
        if (!Unary(bits, 0)) return false;
        style &= ~bits;
      } else {
        uint32_t bits;
        if (!AndExpression(bits, 0)) return false;
        style |= bits;
      }
      if (!IsPunct("|")) return true;
      Next();
    }
  }
  bool Coordinate(int16_t& value) {
    const Token& at = Peek();
    uint32_t raw;
    if (!Expression(raw)) return false;
    // The unsigned result is read as signed, so -5 (0xFFFFFFFB) is kept as -5 while 40000 is
    // refused.
    int32_t v = static_cast<int32_t>(raw);
    if (v < -32768 || v > 32767) return Fail(at, "coordinate out of range");
    value = static_cast<int16_t>(v);
    return true;
  }
  bool Text(std::string& text) {
    const Token& t = Peek();
    if (t.kind != TokenKind::String) return Fail(t, "expected a string" + Found());
    text = Next().text;
    return true;
  }
  // An id: a number or a defined symbol, 1 to 65535 for resources.
  bool ResourceNumber(uint32_t& id, const char* what) {
    const Token& at = Peek();
    // A bare unknown name is caught before evaluation so the message names the kind of id; a
    // wrapped form such as (X) still reaches Symbol's "undefined symbol".
    if (at.kind == TokenKind::Identifier && !m_source.defines.count(at.text) && !BuiltInConstant(at.text))
      return Fail(at, std::string("undefined ") + what + " id " + at.text);
    if (!Expression(id)) return false;
    // Zero and anything above 65535 are refused; -1 wraps to 0xFFFFFFFF and is refused as well.
    if (id == 0 || id > 0xFFFF) return Fail(at, std::string(what) + " id out of range");
    return true;
  }

  // ---- resources ----
  bool Resource() {
    // The id token is where duplicate and missing-menu errors for this resource point.
    const Token& start = Peek();
    uint32_t id;
    if (!ResourceNumber(id, "resource")) return false;
    const Token& kind = Next();
    if (kind.kind != TokenKind::Identifier) return Fail(kind, "expected a resource type");
    // Memory options between the type word and the body are accepted and dropped.
    SkipMemoryOptions();
    // MENUEX uses the MENU grammar, and DIALOGEX differs from DIALOG only by the optional help id.
    if (SameWord(kind.text, "MENU") || SameWord(kind.text, "MENUEX")) return Menu(id, start);
    if (SameWord(kind.text, "DIALOG") || SameWord(kind.text, "DIALOGEX")) return Dialog(id, start, SameWord(kind.text, "DIALOGEX"));
    if (SameWord(kind.text, "ACCELERATORS")) return Accelerators(id, start);
    if (SameWord(kind.text, "BITMAP")) return FileResource(id, start, ResourceKind::Bitmap);
    if (SameWord(kind.text, "ICON")) return FileResource(id, start, ResourceKind::Icon);
    if (SameWord(kind.text, "CURSOR")) return FileResource(id, start, ResourceKind::Cursor);
    if (SameWord(kind.text, "VERSIONINFO")) return Version(id, start);
    return Fail(kind, "unknown resource type " + kind.text);
  }
  // Options may repeat and come in any order; the scan starts over after each match until none
  // matches.
  void SkipMemoryOptions() {
    static const char* kOptions[] = {"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "PURE", "IMPURE", "SHARED", "NONSHARED"};
    for (bool again = true; again;) {
      again = false;
      for (const char* option : kOptions)
        if (IsWord(option)) {
          Next();
          again = true;
        }
    }
  }
  template <typename Map>
  bool Unique(const Map& map, uint32_t id, const Token& at, const char* what) {
    if (map.count(id)) return Fail(at, std::string("duplicate ") + what + " " + std::to_string(id));
    return true;
  }

  // All string tables feed one map, so an id repeated across two STRINGTABLE blocks is a
  // duplicate. LANGUAGE takes two values and CHARACTERISTICS and VERSION one each, all dropped.
  bool StringTable() {
    SkipMemoryOptions();
    while (IsWord("LANGUAGE") || IsWord("CHARACTERISTICS") || IsWord("VERSION")) {
      bool language = IsWord("LANGUAGE");
      Next();
      uint32_t ignored;
      if (!Expression(ignored)) return false;
      if (language && (!Expect(",") || !Expression(ignored))) return false;
    }
    if (!Begin()) return false;
    while (!AtEnd()) {
      const Token& at = Peek();
      uint32_t id;
      if (at.kind == TokenKind::Identifier && !m_source.defines.count(at.text) && !BuiltInConstant(at.text))
        return Fail(at, "undefined string id " + at.text);
      if (!Expression(id)) return false;
      // Unlike resource ids, string id 0 is accepted.
      if (id > 0xFFFF) return Fail(at, "string id out of range");
      SkipComma();
      std::string text;
      if (!Text(text)) return false;
      if (!Unique(m_out.strings, id, at, "string")) return false;
      m_out.strings[id] = std::move(text);
    }
    return EndOfBlock();
  }

  // The duplicate check runs before the body is parsed, and the menu is stored only once its whole
  // body parses.
  bool Menu(uint32_t id, const Token& at) {
    if (!Unique(m_out.menus, id, at, "menu")) return false;
    MenuResource menu;
    if (!Begin() || !MenuItems(menu.items, 0)) return false;
    m_out.menus[id] = std::move(menu);
    return true;
  }
  // Flags may be separated by commas or spaces; the first word that is not a flag ends the list
  // and is left for the caller, though a comma before it has already been consumed.
  bool MenuFlags(uint16_t& flags) {
    for (;;) {
      SkipComma();
      if (IsWord("GRAYED")) flags |= kMenuGrayed;
      else if (IsWord("INACTIVE")) flags |= kMenuInactive;
      else if (IsWord("CHECKED")) flags |= kMenuChecked;
      else if (IsWord("MENUBARBREAK")) flags |= 0x20;
      else if (IsWord("MENUBREAK")) flags |= kMenuBreak;
      else if (IsWord("HELP")) flags |= kMenuHelp;
      else return true;
      Next();
    }
  }
  // Reads items until END, recursing into each POPUP block with depth + 1; at the end of the
  // script AtEnd stops the loop and EndOfBlock reports the missing END.
  bool MenuItems(std::vector<MenuItemResource>& items, int depth) {
    if (depth > kDeepestMenu) return Fail(Peek(), "menus nest too deeply");
    while (!AtEnd()) {
      MenuItemResource item;
      if (IsWord("MENUITEM")) {
        Next();
        if (IsWord("SEPARATOR")) {
          Next();
          // A separator carries only its flag; text and id keep their defaults.
          item.flags = kMenuSeparator;
        } else {
          if (!Text(item.text) || !Expect(",")) return false;
          uint32_t command;
          if (!ResourceNumber(command, "command")) return false;
          item.id = command;
          if (!MenuFlags(item.flags)) return false;
        }
      } else if (IsWord("POPUP")) {
        Next();
        if (!Text(item.text) || !MenuFlags(item.flags)) return false;
        item.flags |= kMenuPopup;
        if (!Begin() || !MenuItems(item.children, depth + 1)) return false;
      } else {
        return Fail(Peek(), "expected MENUITEM or POPUP" + Found());
      }
      items.push_back(std::move(item));
    }
    return EndOfBlock();
  }

  // Reads x, y, cx and cy, then for DIALOGEX an optional help id that is evaluated and dropped,
  // then options up to BEGIN. The dialog is stored only after its controls and END have parsed.
  bool Dialog(uint32_t id, const Token& at, bool extended) {
    if (!Unique(m_out.dialogs, id, at, "dialog")) return false;
    DialogResource dialog;
    if (!Coordinate(dialog.x) || !Expect(",") || !Coordinate(dialog.y) || !Expect(",") || !Coordinate(dialog.cx) ||
        !Expect(",") || !Coordinate(dialog.cy))
      return false;
    if (extended && IsPunct(",")) {
      Next();
      uint32_t helpId;
      if (!Expression(helpId)) return false;
    }
    bool styled = false;
    uint32_t style = 0x80880000;  // popup, border, system menu
    while (!IsWord("BEGIN") && !IsPunct("{")) {
      const Token& option = Peek();
      if (option.kind != TokenKind::Identifier) return Fail(option, "expected a dialog option or BEGIN" + Found());
      Next();
      if (SameWord(option.text, "STYLE")) {
        // STYLE replaces the default bits and marks the style as explicit, so a later CAPTION adds
        // no bits; a CAPTION before STYLE adds bits that STYLE then clears.
        style = 0;
        styled = true;
        if (!Style(style)) return false;
      } else if (SameWord(option.text, "EXSTYLE")) {
        if (!Style(dialog.exStyle)) return false;
      } else if (SameWord(option.text, "CAPTION")) {
        if (!Text(dialog.caption)) return false;
        if (!styled) style |= 0x00C00000;
      } else if (SameWord(option.text, "FONT")) {
        uint32_t size;
        if (!Expression(size) || !Expect(",") || !Text(dialog.fontFace)) return false;
        // Size must be 1 to 65535. Weight, italic and charset are optional after the face; charset
        // is parsed but not stored, and any nonzero italic is stored as 1.
        if (size == 0 || size > 0xFFFF) return Fail(option, "font size out of range");
        dialog.fontSize = static_cast<uint16_t>(size);
        if (IsPunct(",")) {
          Next();
          uint32_t weight, italic = 0, charset = 0;
          if (!Expression(weight)) return false;
          // The comma operator consumes the comma and then parses, so the condition holds only
          // when that parse fails.
          if (IsPunct(",") && (Next(), !Expression(italic))) return false;
          if (IsPunct(",") && (Next(), !Expression(charset))) return false;
          dialog.fontWeight = static_cast<uint16_t>(weight);
          dialog.fontItalic = italic ? 1 : 0;
        }
      } else if (SameWord(option.text, "MENU")) {
        if (!ResourceNumber(dialog.menuId, "menu")) return false;
      } else if (SameWord(option.text, "CLASS")) {
        if (!Text(dialog.windowClass)) return false;
      } else if (SameWord(option.text, "LANGUAGE")) {
        uint32_t ignored;
        if (!Expression(ignored) || !Expect(",") || !Expression(ignored)) return false;
      } else if (SameWord(option.text, "CHARACTERISTICS") || SameWord(option.text, "VERSION")) {
        uint32_t ignored;
        if (!Expression(ignored)) return false;
      } else {
        return Fail(option, "unknown dialog option " + option.text);
      }
    }
    if (dialog.fontSize) style |= 0x40;  // DS_SETFONT
    dialog.style = style;
    // Consumes the BEGIN or "{" that ended the option loop; reaching the end of the script instead
    // fails inside the loop, because End is not an identifier.
    Next();
    while (!AtEnd()) {
      DialogControlResource control;
      if (!Control(control)) return false;
      dialog.controls.push_back(std::move(control));
    }
    if (!EndOfBlock()) return false;
    m_out.dialogs[id] = std::move(dialog);
    // Kept so CheckReferences can point a missing-menu error at this dialog's id.
    m_dialogTokens[id] = at;
    return true;
  }

  // One row per shorthand control: its keyword, the class it creates, its style bits and whether
  // text comes before the id.
  struct ControlForm {
    const char* keyword;
    const char* windowClass;
    uint32_t style;  // beyond WS_CHILD | WS_VISIBLE
    bool hasText;
  };

  bool Control(DialogControlResource& control) {
    static const ControlForm kForms[] = {
        {"LTEXT", "STATIC", 0x00020000, true},          {"RTEXT", "STATIC", 0x00020002, true},
        {"CTEXT", "STATIC", 0x00020001, true},          {"PUSHBUTTON", "BUTTON", 0x00010000, true},
        {"DEFPUSHBUTTON", "BUTTON", 0x00010001, true},  {"PUSHBOX", "BUTTON", 0x0001000A, true},
        {"CHECKBOX", "BUTTON", 0x00010002, true},       {"AUTOCHECKBOX", "BUTTON", 0x00010003, true},
        {"RADIOBUTTON", "BUTTON", 0x00010004, true},    {"AUTORADIOBUTTON", "BUTTON", 0x00010009, true},
        {"STATE3", "BUTTON", 0x00010005, true},         {"AUTO3STATE", "BUTTON", 0x00010006, true},
        {"GROUPBOX", "BUTTON", 0x00000007, true},       {"EDITTEXT", "EDIT", 0x00810000, false},
        {"LISTBOX", "LISTBOX", 0x00800001, false},      {"COMBOBOX", "COMBOBOX", 0x00010001, false},
        {"SCROLLBAR", "SCROLLBAR", 0x00000000, false},  {"ICON", "STATIC", 0x00000003, true},
    };
    // Every control starts from these bits, and a NOT term in its style can clear them.
    constexpr uint32_t kChildVisible = 0x50000000;
    const Token& keyword = Next();
    if (keyword.kind != TokenKind::Identifier) return Fail(keyword, "expected a control");
    // Generic form: text, id, class, style, rectangle and an optional extended style. A class
    // given as a bare word is upper-cased, and a quoted class is kept as written.
    if (SameWord(keyword.text, "CONTROL")) {
      control.style = kChildVisible;
      if (!ControlText(control.text) || !Expect(",") || !ControlId(control.id) || !Expect(",")) return false;
      if (Peek().kind == TokenKind::String) {
        control.windowClass = Next().text;
      } else if (Peek().kind == TokenKind::Identifier) {
        control.windowClass = Next().text;
        for (char& c : control.windowClass) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      } else {
        return Fail(Peek(), "expected a control class" + Found());
      }
      if (!Expect(",") || !Style(control.style) || !Expect(",") || !Rectangle(control)) return false;
      if (IsPunct(",") && (Next(), !Style(control.exStyle))) return false;
      return true;
    }
    for (const ControlForm& form : kForms) {
      if (!SameWord(keyword.text, form.keyword)) continue;
      control.windowClass = form.windowClass;
      control.style = kChildVisible | form.style;
      if (form.hasText && (!ControlText(control.text) || !Expect(","))) return false;
      if (!ControlId(control.id) || !Expect(",")) return false;
      // ICON needs only text, id, x and y; when no comma follows y, its size and styles keep their
      // defaults.
      bool icon = SameWord(keyword.text, "ICON");
      if (!Coordinate(control.x) || !Expect(",") || !Coordinate(control.y)) return false;
      if (icon && !IsPunct(",")) return true;
      if (!Expect(",") || !Coordinate(control.cx) || !Expect(",") || !Coordinate(control.cy)) return false;
      // An optional style is ORed onto the form's bits, and an optional extended style may follow
      // it.
      if (IsPunct(",") && (Next(), !Style(control.style))) return false;
      if (IsPunct(",") && (Next(), !Style(control.exStyle))) return false;
      return true;
    }
    return Fail(keyword, "unknown control " + keyword.text);
  }
  // Text may be a numeric expression, stored as its decimal string, so a number token of value 16
  // becomes "16".
  bool ControlText(std::string& text) {
    if (Peek().kind == TokenKind::String) return Text(text);
    uint32_t number;
    if (!Expression(number)) return false;
    text = std::to_string(number);
    return true;
  }
  // Accepts -32768 to 65535 after reading the value as signed, so -1 is allowed here although
  // ResourceNumber refuses it.
  bool ControlId(int32_t& id) {
    const Token& at = Peek();
    if (at.kind == TokenKind::Identifier && !m_source.defines.count(at.text) && !BuiltInConstant(at.text))
      return Fail(at, "undefined control id " + at.text);
    uint32_t raw;
    if (!Expression(raw)) return false;
    int32_t value = static_cast<int32_t>(raw);
    if (value < -32768 || value > 65535) return Fail(at, "control id out of range");
    id = value;
    return true;
  }
  bool Rectangle(DialogControlResource& control) {
    return Coordinate(control.x) && Expect(",") && Coordinate(control.y) && Expect(",") && Coordinate(control.cx) &&
           Expect(",") && Coordinate(control.cy);
  }

  // Each entry is a key (a one-character string, "^" and a letter, or an expression), a command id
  // and optional flags. A string key is read only after the flags, because a ^ key is refused with
  // VIRTKEY.
  bool Accelerators(uint32_t id, const Token& at) {
    if (!Unique(m_out.accelerators, id, at, "accelerator table")) return false;
    std::vector<AcceleratorResource> table;
    if (!Begin()) return false;
    while (!AtEnd()) {
      const Token& eventAt = Peek();
      AcceleratorResource entry;
      std::string eventText;
      bool fromText = eventAt.kind == TokenKind::String;
      uint32_t key = 0;
      if (fromText) {
        eventText = Next().text;
      } else if (!Expression(key)) {
        return false;
      }
      if (!Expect(",")) return false;
      if (!ResourceNumber(entry.command, "command")) return false;
      while (IsPunct(",")) {
        Next();
        // Each flag is a single token; anything that is not a known word, a number included, gets
        // the unknown-option error.
        const Token& flag = Next();
        if (SameWord(flag.text, "VIRTKEY")) entry.flags |= kAccelVirtKey;
        else if (SameWord(flag.text, "ASCII")) entry.flags &= static_cast<uint16_t>(~kAccelVirtKey);
        else if (SameWord(flag.text, "NOINVERT")) entry.flags |= kAccelNoInvert;
        else if (SameWord(flag.text, "SHIFT")) entry.flags |= kAccelShift;
        else if (SameWord(flag.text, "CONTROL")) entry.flags |= kAccelControl;
        else if (SameWord(flag.text, "ALT")) entry.flags |= kAccelAlt;
        else return Fail(flag, "unknown accelerator option " + flag.text);
      }
      if (fromText) {
        bool caret = eventText.size() == 2 && eventText[0] == '^';
        if (eventText.size() != 1 && !caret) return Fail(eventAt, "an accelerator key is one character or ^ and a letter");
        if (caret) {
          if (entry.flags & kAccelVirtKey) return Fail(eventAt, "a ^ key cannot be VIRTKEY");
          char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(eventText[1])));
          // The letter is upper-cased first, and '@' through '_' map to 0 through 31, so "^C" and
          // "^c" both give 'C' - '@' = 3.
          if (letter < '@' || letter > '_') return Fail(eventAt, "^ needs a letter");
          key = static_cast<uint32_t>(letter - '@');
        } else {
          // A plain one-character string keeps its byte value with no change of case.
          key = static_cast<unsigned char>(eventText[0]);
        }
      }
      // Only expression keys can exceed 65535; string keys are at most 255.
      if (key > 0xFFFF) return Fail(eventAt, "accelerator key out of range");
      entry.key = static_cast<uint16_t>(key);
      table.push_back(entry);
    }
    if (!EndOfBlock()) return false;
    m_out.accelerators[id] = std::move(table);
    return true;
  }

  // Bitmaps go through BitmapFileToDib and icons and cursors through CheckIconFile; a false result
  // fails with the file name and the problem text.
  bool FileResource(uint32_t id, const Token& at, ResourceKind kind) {
    const Token& nameAt = Peek();
    std::string name;
    if (!Text(name)) return false;
    // The loader resolves the name relative to the script file holding the name token. The file is
    // read before the duplicate check, so a missing file is reported even when the id is also a
    // duplicate.
    std::optional<std::string> bytes = m_loader(name, m_source.files[nameAt.file]);
    if (!bytes) return Fail(nameAt, "cannot read \"" + name + "\"");
    std::vector<uint8_t> data(bytes->begin(), bytes->end());
    std::string problem;
    auto& map = kind == ResourceKind::Bitmap ? m_out.bitmaps : kind == ResourceKind::Icon ? m_out.icons : m_out.cursors;
    if (!Unique(map, id, at, kind == ResourceKind::Bitmap ? "bitmap" : kind == ResourceKind::Icon ? "icon" : "cursor"))
      return false;
    if (kind == ResourceKind::Bitmap) {
      if (!BitmapFileToDib(data, problem)) return Fail(nameAt, name + ": " + problem);
    } else if (!CheckIconFile(data, kind == ResourceKind::Cursor, problem)) {
      return Fail(nameAt, name + ": " + problem);
    }
    map[id] = std::move(data);
    return true;
  }

  // Statements before BEGIN: FILEVERSION and PRODUCTVERSION take one to four comma-separated
  // parts, the others one expression each. The body holds StringFileInfo blocks of per-language
  // string tables and VarFileInfo blocks of translation numbers.
  bool Version(uint32_t id, const Token& at) {
    if (!Unique(m_out.versions, id, at, "version information")) return false;
    VersionResource version;
    while (!IsWord("BEGIN") && !IsPunct("{")) {
      const Token& option = Next();
      if (option.kind != TokenKind::Identifier) return Fail(option, "expected a version statement or BEGIN");
      if (SameWord(option.text, "FILEVERSION") || SameWord(option.text, "PRODUCTVERSION")) {
        uint16_t* parts = SameWord(option.text, "FILEVERSION") ? version.fileVersion : version.productVersion;
        for (int i = 0; i < 4; ++i) {
          // Fewer than four parts is allowed; FILEVERSION 1,2 sets only the first two parts, and
          // the rest keep their defaults.
          if (i > 0 && !IsPunct(",")) break;
          if (i > 0) Next();
          uint32_t part;
          const Token& partAt = Peek();
          if (!Expression(part)) return false;
          if (part > 0xFFFF) return Fail(partAt, "version number part out of range");
          parts[i] = static_cast<uint16_t>(part);
        }
      } else {
        uint32_t* field = SameWord(option.text, "FILEFLAGSMASK") ? &version.fileFlagsMask
                          : SameWord(option.text, "FILEFLAGS")   ? &version.fileFlags
                          : SameWord(option.text, "FILEOS")      ? &version.fileOs
                          : SameWord(option.text, "FILETYPE")    ? &version.fileType
                          : SameWord(option.text, "FILESUBTYPE") ? &version.fileSubtype
                                                                 : nullptr;
        if (!field) return Fail(option, "unknown version statement " + option.text);
        if (!Expression(*field)) return false;
      }
    }
    // Consumes the BEGIN or "{" the statement loop stopped at.
    Next();
    while (!AtEnd()) {
      if (!IsWord("BLOCK")) return Fail(Peek(), "expected BLOCK" + Found());
      Next();
      std::string block;
      if (!Text(block) || !Begin()) return false;
      // Block names are compared exactly, including case.
      if (block == "StringFileInfo") {
        while (!AtEnd()) {
          if (!IsWord("BLOCK")) return Fail(Peek(), "expected BLOCK" + Found());
          Next();
          VersionStringTable table;
          if (!Text(table.language) || !Begin()) return false;
          while (!AtEnd()) {
            if (!IsWord("VALUE")) return Fail(Peek(), "expected VALUE" + Found());
            Next();
            std::string key, value;
            if (!Text(key) || !Expect(",") || !Text(value)) return false;
            while (!value.empty() && value.back() == '\0') value.pop_back();
            table.values.emplace_back(key, value);
          }
          if (!EndOfBlock()) return false;
          version.stringTables.push_back(std::move(table));
        }
      } else if (block == "VarFileInfo") {
        while (!AtEnd()) {
          if (!IsWord("VALUE")) return Fail(Peek(), "expected VALUE" + Found());
          Next();
          std::string key;
          if (!Text(key)) return false;
          // Each VALUE takes any number of comma-separated numbers, all appended in order to the
          // single translation list.
          while (IsPunct(",")) {
            Next();
            const Token& numberAt = Peek();
            uint32_t number;
            if (!Expression(number)) return false;
            if (number > 0xFFFF) return Fail(numberAt, "translation value out of range");
            version.translations.push_back(static_cast<uint16_t>(number));
          }
        }
      } else {
        return Fail(Peek(), "unknown version block \"" + block + "\"");
      }
      if (!EndOfBlock()) return false;
    }
    if (!EndOfBlock()) return false;
    m_out.versions[id] = std::move(version);
    return true;
  }

  // Runs after every statement, so a dialog may name a menu defined later in the script. Menu id 0
  // means no menu, and the lowest-numbered dialog with a missing menu is reported.
  bool CheckReferences() {
    for (auto& [id, dialog] : m_out.dialogs)
      if (dialog.menuId && !m_out.menus.count(dialog.menuId))
        return Fail(m_dialogTokens[id], "dialog " + std::to_string(id) + " names menu " + std::to_string(dialog.menuId) +
                                            ", which the script does not define");
    return true;
  }

  const ScriptSource& m_source;
  const FileLoader& m_loader;
  ResourceSet& m_out;
  ScriptError& m_error;
  // Points at the script's tokens, or at a define's copied tokens while Symbol expands it.
  const std::vector<Token>* m_tokens;
  size_t m_pos = 0;
  // Names of the defines currently being expanded, used to catch a symbol defined through itself.
  std::set<std::string> m_expanding;
  std::map<uint32_t, Token> m_dialogTokens;
};

}  // namespace

// The output is cleared first, so after a failure it holds the entries compiled so far rather than
// the caller's old contents.
bool CompileScript(const std::string& path, const FileLoader& loader, ResourceSet& resources, ScriptError& error) {
  resources = ResourceSet();
  ScriptSource source;
  if (!ReadScript(path, loader, source, error)) return false;
  Compiler compiler(source, loader, resources, error);
  return compiler.Run();
}

// For an absolute path the loader tries only that path. Otherwise it tries the path next to the
// including file (or as given when that file has no folder), then each include folder in order.
// The first file that opens is reported to onRead and its whole contents are returned; nullopt
// when none opens.
FileLoader DiskLoader(std::vector<std::string> includeFolders, std::function<void(const std::string&)> onRead) {
  return [includeFolders, onRead](const std::string& path, const std::string& fromFile) -> std::optional<std::string> {
    std::vector<std::string> candidates;
    if (!path.empty() && path[0] == '/') {
      candidates.push_back(path);
    } else {
      size_t slash = fromFile.rfind('/');
      candidates.push_back(slash == std::string::npos ? path : fromFile.substr(0, slash + 1) + path);
      for (const std::string& folder : includeFolders) candidates.push_back(folder + "/" + path);
    }
    for (const std::string& candidate : candidates) {
      std::ifstream in(candidate, std::ios::binary);
      if (!in) continue;
      std::ostringstream bytes;
      bytes << in.rdbuf();
      if (onRead) onRead(candidate);
      return bytes.str();
    }
    return std::nullopt;
  };
}

}  // namespace rc
