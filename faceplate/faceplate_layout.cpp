#include "faceplate/faceplate_layout.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "media/track_text.h"

namespace app {

namespace {

enum class Section { None, Transport, Media };

enum class Kind {
  Promo, Branding, Modified, Marker, Transport, Media, Button, Name, Designer, Copyright,
  Colour, Size, Text, Version, Bevel, Gap, Ignored
};

struct Key {
  std::string_view text;
  Kind kind;
};

// Searched in this order; the first key a tag holds decides what it is.
constexpr Key kKeys[] = {
    {"<promo>", Kind::Promo},         {"<branding>", Kind::Branding}, {"<modified>", Kind::Modified},
    {"<faceplate>", Kind::Marker},    {"<transport>", Kind::Transport}, {"<media>", Kind::Media},
    {"<background>", Kind::Marker},   {"<button>", Kind::Button},     {"<name", Kind::Name},
    {"<designer", Kind::Designer},    {"<copyright", Kind::Copyright}, {"<font size", Kind::Marker},
    {"<color", Kind::Colour},         {"<size", Kind::Size},          {"<text", Kind::Text},
    {"<version", Kind::Version},      {"<bevel", Kind::Bevel},        {"<gap", Kind::Gap},
};

Kind Classify(std::string_view tag) {
  for (const Key& key : kKeys)
    if (tag.find(key.text) != std::string_view::npos) return key.kind;
  return Kind::Ignored;
}

// A value between double quotes: the opening quote is the first at or after `from`; the closing
// one is searched from `minLength` characters past it, so shorter values are not seen.
struct Quoted {
  std::string_view text;
  size_t end;  // index of the closing quote
};

std::optional<Quoted> QuotedValue(std::string_view tag, size_t from, size_t minLength = 0) {
  size_t open = tag.find('"', from);
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = tag.find('"', open + 1 + minLength);
  if (close == std::string_view::npos) return std::nullopt;
  return Quoted{tag.substr(open + 1, close - open - 1), close};
}

// The colour value of a "<text" or "<gap" tag, within its field's size.
std::optional<std::string_view> ColourValue(std::string_view tag, size_t from, size_t minLength) {
  auto value = QuotedValue(tag, from, minLength);
  if (!value || value->text.size() > kMaxColourValue) return std::nullopt;
  return value->text;
}

bool IsMac(const std::string& text) {
  return text.size() == 3 && (text[0] | 0x20) == 'm' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'c';
}

int ForSection(Section section, int transport, int media) {
  return section == Section::Transport ? transport : section == Section::Media ? media : 0;
}

}  // namespace

void FaceplateLayout::Add(std::string text, int id, int type) {
  // The table grows geometrically: a fixed step would copy it again every few rows, which makes
  // a long layout read in quadratic time.
  m_rows.push_back({std::move(text), id, type});
}

void FaceplateLayout::Clear() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_rows.reserve(kInitialRows);
}

const FaceplateLayoutRow* FaceplateLayout::Find(int id, int typeA, int typeB) const {
  for (const auto& row : m_rows)
    if (row.id == id && (row.type == typeA || row.type == typeB)) return &row;
  return nullptr;
}

void FaceplateLayout::Parse(const char* data, size_t length) {
  // An empty entry arrives as a null pointer.
  const std::string_view text = length ? std::string_view(data, strnlen(data, length)) : std::string_view();
  // A row takes at least a few bytes of layout: room for them all at once spares the copies of
  // a growing table.
  m_rows.reserve(m_rows.size() + text.size() / kLeastBytesPerRow);
  Section section = Section::None;
  bool button = false;
  size_t start = 0;  // the first tag starts at the beginning of the text
  while (start < text.size()) {
    size_t close = text.find('>', start);
    if (close == std::string_view::npos) break;
    const std::string_view tag = text.substr(start, close - start + 1);
    const size_t next = text.find('<', close + 1);
    const Kind kind = tag.size() > kMaxLayoutTag ? Kind::Ignored : Classify(tag);

    // A content runs from the tag's '>' to the next '<'; the tag that follows it is skipped.
    const std::string_view content = text.substr(close + 1, next == std::string_view::npos ? std::string_view::npos : next - close - 1);
    auto storeContent = [&](int id) { Add(std::string(content), id, kLayoutText); };
    auto storeAttribute = [&](int id) {
      size_t equals = tag.find('=');
      if (equals == std::string_view::npos) return;
      if (auto value = QuotedValue(tag, equals)) Add(std::string(value->text), id, kLayoutText);
    };
    auto first = QuotedValue(tag, 0);
    bool hasContent = true;

    switch (kind) {
      case Kind::Promo: storeContent(201); break;
      case Kind::Branding: storeContent(202); break;
      case Kind::Modified: storeContent(104); break;
      case Kind::Name: storeAttribute(108), storeContent(101); break;
      case Kind::Designer: storeAttribute(109), storeContent(102); break;
      case Kind::Copyright: storeAttribute(110), storeContent(103); break;
      default: hasContent = false; break;
    }
    switch (kind) {
      case Kind::Transport: section = Section::Transport; break;
      case Kind::Media: section = Section::Media; break;
      case Kind::Button: button = true; break;
      case Kind::Colour:
        if (int id = ForSection(section, 311, 404); id && first) Add(std::string(first->text), id, kLayoutAttribute);
        break;
      case Kind::Size:
        if (section == Section::Media && first) Add(std::string(first->text), 403, kLayoutText);
        break;
      case Kind::Version:
        if (first) {
          Add(std::string(first->text), 105, kLayoutVersion);
          if (auto second = QuotedValue(tag, first->end + 1)) {
            Add(std::string(second->text), 106, kLayoutVersion);
            if (auto third = QuotedValue(tag, second->end + 1)) Add(std::string(third->text), 107, kLayoutVersion);
          }
        }
        break;
      case Kind::Bevel:
        if (section != Section::None && first) {
          Add(std::string(first->text), ForSection(section, 301, 401), kLayoutAttribute);
          if (auto second = QuotedValue(tag, first->end + 1))
            Add(std::string(second->text), ForSection(section, 302, 402), kLayoutAttribute);
        }
        break;
      case Kind::Gap:
        if (auto value = ColourValue(tag, 0, 2)) Add(std::string(*value), 303, kLayoutAttribute);
        break;
      case Kind::Text: {
        if (section == Section::None) break;
        const int enabledId = button ? ForSection(section, 307, 409) : ForSection(section, 310, 405);
        const int disabledId = button ? ForSection(section, 308, 408) : ForSection(section, 310, 406);
        const size_t enabled = tag.find("enabled");
        const size_t disabled = tag.find("disabled");
        if (enabled == std::string_view::npos && disabled == std::string_view::npos) {
          if (auto value = ColourValue(tag, 0, 2)) {
            Add(std::string(*value), enabledId, kLayoutAttribute);
            Add(std::string(*value), disabledId, kLayoutAttribute);
            button = false;
          }
          break;
        }
        if (enabled != std::string_view::npos)
          if (auto value = ColourValue(tag, enabled, 1)) Add(std::string(*value), enabledId, kLayoutAttribute);
        if (disabled != std::string_view::npos)
          if (auto value = ColourValue(tag, disabled, 1)) {
            Add(std::string(*value), disabledId, kLayoutAttribute);
            button = false;
          }
        break;
      }
      default: break;
    }

    if (next == std::string_view::npos) break;
    start = hasContent ? text.find('<', next + 1) : next;
    if (start == std::string_view::npos) break;
  }
  ConvertMacNames();
}

void FaceplateLayout::ConvertMacNames() {
  static constexpr std::pair<int, int> kPairs[] = {{108, 101}, {109, 102}, {110, 103}};
  for (auto [attribute, content] : kPairs) {
    bool mac = false;
    for (const auto& row : m_rows)
      if (row.id == attribute && IsMac(row.text)) mac = true;
    if (!mac) continue;
    for (auto& row : m_rows)
      if (row.id == content) row.text = media::MacRomanToAnsi(row.text);
  }
}

}  // namespace app
