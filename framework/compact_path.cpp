#include "framework/compact_path.h"

#include "framework/dc.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <vector>

namespace framework {
namespace {

constexpr const char* kPathEllipsis = "...";

// The places between text's characters (never inside a double-byte one), from its start to its
// end: where a start of text may end and where an end of it may start.
std::vector<size_t> CharacterBounds(const std::string& text) {
  std::vector<size_t> bounds{0};
  while (bounds.back() < text.size()) bounds.push_back(std::min(bounds.back() + platform::AnsiCharLength(text, bounds.back()), text.size()));
  return bounds;
}

// The first of count candidates that fits, when every candidate after a fitting one fits too;
// count when none does.
size_t FirstFitting(size_t count, const std::function<bool(size_t)>& fitsAt) {
  size_t low = 0, high = count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (fitsAt(middle)) high = middle;
    else low = middle + 1;
  }
  return low;
}

}  // namespace

std::string CompactPath(const std::string& text, const std::function<bool(const std::string&)>& fits) {
  if (fits(text)) return text;
  const size_t slash = text.find_last_of('/');
  const std::string head = slash == std::string::npos ? std::string() : text.substr(0, slash);
  const std::string tail = slash == std::string::npos ? text : text.substr(slash);
  // The i-th candidate keeps the head less its last i characters.
  const std::vector<size_t> heads = CharacterBounds(head);
  const auto headLess = [&](size_t i) { return head.substr(0, heads[heads.size() - 1 - i]) + kPathEllipsis + tail; };
  const size_t kept = FirstFitting(heads.size(), [&](size_t i) { return fits(headLess(i)); });
  if (kept < heads.size()) return headLess(kept);
  const std::vector<size_t> tails = CharacterBounds(tail);
  const size_t dropped = FirstFitting(tails.size(), [&](size_t i) { return fits(kPathEllipsis + tail.substr(tails[i])); });
  return kPathEllipsis + tail.substr(tails[std::min(dropped, tails.size() - 1)]);
}

void CompactPathToRect(const CRect& rect, CDC* dc, std::string& text) {
  if (dc == nullptr) return;
  CFont* previous = dc->SelectObject(static_cast<CFont*>(nullptr));  // the default GUI font
  const int width = std::max(rect.Width(), 0);
  text = CompactPath(text, [&](const std::string& candidate) { return dc->GetTextExtent(candidate).cx <= width; });
  dc->SelectObject(previous);
}

}  // namespace framework
