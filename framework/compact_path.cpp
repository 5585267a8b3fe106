#include "framework/compact_path.h"

#include "framework/dc.h"
#include "platform/ansi_text.h"

#include <algorithm>

namespace framework {
namespace {

constexpr const char* kEllipsis = "...";

// Whole characters of the code page, never a byte of a double-byte one.
void DropLastCharacter(std::string& text) {
  if (!text.empty()) text.resize(platform::AnsiCutLength(text, text.size() - 1));
}

void DropFirstCharacter(std::string& text) {
  if (!text.empty()) text.erase(0, platform::AnsiCharLength(text, 0));
}

}  // namespace

void CompactPathToRect(const CRect& rect, CDC* dc, std::string& text) {
  if (dc == nullptr) return;
  CFont* previous = dc->SelectObject(static_cast<CFont*>(nullptr));  // the default GUI font
  const int width = std::max(rect.Width(), 0);
  auto fits = [&](const std::string& candidate) { return dc->GetTextExtent(candidate).cx <= width; };
  if (!fits(text)) {
    const size_t slash = text.find_last_of('/');
    std::string head = slash == std::string::npos ? std::string() : text.substr(0, slash);
    std::string tail = slash == std::string::npos ? text : text.substr(slash);
    std::string result;
    for (;;) {
      result = head + kEllipsis + tail;
      if (head.empty() || fits(result)) break;
      DropLastCharacter(head);
    }
    while (!fits(result) && !tail.empty()) {
      DropFirstCharacter(tail);
      result = kEllipsis + tail;
    }
    text = result;
  }
  dc->SelectObject(previous);
}

}  // namespace framework
