#pragma once
// CLaunchFile: a track-link document as a web page hands it to the player. Its first line is a
// locator; when more lines follow, a <qvvl version="1.0"> document lists tracks with their
// addresses, texts and an optional HTTP proxy.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

class LinkLineReader;

struct LaunchTrack {
  char url[512];
  char proxy[512];  // after ReadTrack: the proxied locator of the track, or empty
  char title[64];
  char artist[64];
  char album[64];
  char genre[64];   // always "0"
  char action[64];
  int32_t duration;
  int32_t size;
};

// Every "%" followed by two hexadecimal digits becomes the byte they give.
std::string PercentDecode(std::string_view text);

class CLaunchFile {
 public:
  // Longest line piece the reader takes at once; a longer line is read as several pieces.
  static constexpr size_t kMaxLine = 511;

  CLaunchFile() = default;

  // True when the file is a link document. A single-locator file does not store its path.
  bool Read(const std::string& path);

  int GetTrackCount() const { return m_trackCount; }
  const std::string& GetTitle() const { return m_title; }
  const std::string& GetMerchant() const { return m_merchant; }
  // Line 1 without its line end and the blanks around it, and its scheme code.
  const std::string& GetFirstLine() const { return m_firstLine; }
  int GetFirstLineScheme() const { return m_firstLineScheme; }
  bool IsSingleLocator() const { return m_singleLocator; }
  // The whole "<error_url>" line, or empty.
  const std::string& GetErrorLine() const { return m_errorLine; }
  const std::string& GetPath() const { return m_path; }

  // Fills the record of track index (callers pass indices below the track count); 1.
  int ReadTrack(int index, LaunchTrack& track) const;

  // Overwrites the document with zero bytes and then empties it, so that the purchase it
  // carried cannot be opened twice. Nothing happens without a stored path.
  void Wipe();

 private:
  // Reads the lines after the version line into the document's texts.
  void ClassifyLines(LinkLineReader& reader);

  std::string m_path;
  std::string m_firstLine;
  int m_firstLineScheme = 0;
  bool m_singleLocator = false;
  std::string m_title;
  std::string m_merchant;
  std::vector<std::string> m_trackTexts;
  int m_trackCount = 0;
  std::string m_errorLine;
};

}  // namespace media
