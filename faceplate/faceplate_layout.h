#pragma once
// The layout text of a faceplate file parsed into rows of (text, id, type): names, colours,
// sizes and link texts, looked up later by the program's string ids.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Row types of the layout table.
inline constexpr int kLayoutText = 1;       // names, links, the media size word
inline constexpr int kLayoutVersion = 2;    // a part of the faceplate's version
inline constexpr int kLayoutAttribute = 3;  // a colour "r,g,b" or a number

struct FaceplateLayoutRow {
  std::string text;
  int id = 0;
  int type = 0;
};

// Parser limits: a longer tag is skipped whole; a longer "<text" or "<gap" value is not stored.
inline constexpr size_t kMaxLayoutTag = 511;
inline constexpr size_t kMaxColourValue = 11;

class FaceplateLayout {
 public:
  FaceplateLayout() { m_rows.reserve(kInitialRows); }

  // Parses text (its first zero byte, if any, ends it) and appends its rows, then converts the
  // names, designers and copyrights marked "mac" to the ANSI code page.
  void Parse(const char* text, size_t length);
  void Clear();

  const std::vector<FaceplateLayoutRow>& Rows() const { return m_rows; }
  // The first row with that layout id whose type is one of the given ones; null without one.
  const FaceplateLayoutRow* Find(int id, int typeA, int typeB = -1) const;

 private:
  static constexpr size_t kInitialRows = 250;
  static constexpr size_t kLeastBytesPerRow = 16;

  void Add(std::string text, int id, int type);
  void ConvertMacNames();

  std::vector<FaceplateLayoutRow> m_rows;
};

}  // namespace app
