#include "framework/compact_path.h"

#include "framework/dc.h"

#include <algorithm>

namespace framework {
namespace {

constexpr const char* kEllipsis = "...";

// Drops the last character of a UTF-8 text (a whole character, not a byte of one).
void DropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80) return;
  }
}

void DropFirstCharacter(std::string& text) {
  size_t n = text.empty() ? 0 : 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  text.erase(0, n);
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
