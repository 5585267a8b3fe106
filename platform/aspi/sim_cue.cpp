/*
 * Writes and reads the cue sheet that describes a simulated recorder's disc, and replaces files by
 * writing a temporary file and renaming it. WriteCueSheet emits one FILE block per track, plus REM
 * lines for session state, speed, damage and lead-out. ReadCueSheet accepts the same shape back;
 * anything else gives a reason with a line number and an empty disc. Track starts are not kept in
 * the sheet: ReadCueSheet recomputes them from the pregaps and the block counts that blocksOf
 * reports.
 */
#include "platform/aspi/sim_cue.h"

#include <cstdio>
#include <sstream>

namespace aspi {

namespace {

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// A CD has 75 blocks per second and 4,500 per minute, so 150 blocks print as 00:02:00 and 4,575 as
// 01:01:00.
std::string Msf(uint32_t blocks) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", blocks / 4500, blocks / 75 % 60, blocks % 75);
  return text;
}

// "mm:ss:ff" as blocks; false when malformed.
bool ParseMsf(const std::string& text, uint32_t* blocks) {
  unsigned m = 0, s = 0, f = 0;
  char tail = 0;
  // The trailing %c makes any extra character change the count from 3, and each field takes at
  // most two digits: "00:02:00" gives 150 blocks, while "00:60:00" is rejected.
  if (text.size() > 9 || std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &m, &s, &f, &tail) != 3 || s > 59 || f > 74)
    return false;
  *blocks = (m * 60 + s) * 75 + f;
  return true;
}

}  // namespace

// Exactly twelve characters are read with no check for a terminator, so the length must be checked
// first, as ReadCueSheet does.
bool WellFormedIsrc(const char* c) {
  for (int i = 0; i < 12; ++i) {
    const bool digit = c[i] >= '0' && c[i] <= '9';
    const bool letter = (c[i] >= 'A' && c[i] <= 'Z') || (c[i] >= 'a' && c[i] <= 'z');
    if (i < 5 ? !(digit || letter) : !digit) return false;
  }
  return true;
}

std::string TrackFileName(int number) { return "track" + TwoDigits(number) + ".cdda"; }

// A pregap is written only when it is nonzero. The lead-out line appears only for closed discs,
// and ReadCueSheet ignores it and derives the end from the track sizes.
std::string WriteCueSheet(const SimDisc& disc) {
  std::string text = disc.closed ? "REM SESSION COMPLETE\n" : "REM SESSION OPEN\n";
  for (const SimTrack& track : disc.tracks) {
    text += "FILE \"" + TrackFileName(track.number) + "\" BINARY\n";
    text += "  TRACK " + TwoDigits(track.number) + " AUDIO\n";
    if (!track.isrc.empty()) text += "    ISRC " + track.isrc + "\n";
    text += "    REM SPEED " + std::to_string(track.speed) + "\n";
    if (!track.damaged.empty()) text += "    REM DAMAGED " + track.damaged + "\n";
    if (track.pregap) text += "    PREGAP " + Msf(track.pregap) + "\n";
    text += "    INDEX 01 00:00:00\n";
  }
  if (disc.closed) text += "REM LEAD-OUT " + std::to_string(disc.End()) + "\n";
  return text;
}

bool ReadCueSheet(const std::string& text, uint32_t (*blocksOf)(const std::string& folder, int track),
                  const std::string& folder, SimDisc* disc, std::string* error) {
  *disc = SimDisc{};
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "disc.cue line " + std::to_string(lineNumber) + ": " + why;
    *disc = SimDisc{};
    return false;
  };
  bool sawSession = false;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    // REM SPEED and REM DAMAGED before the first FILE are ignored, as is any other REM. Speed is
    // limited to two digits, so stoi cannot throw.
    if (keyword == "REM") {
      std::string what, value;
      words >> what;
      std::getline(words >> std::ws, value);
      if (what == "SESSION") {
        if (value != "OPEN" && value != "COMPLETE") return fail("session neither OPEN nor COMPLETE");
        disc->closed = value == "COMPLETE";
        sawSession = true;
      } else if (what == "SPEED" && !disc->tracks.empty()) {
        if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos)
          return fail("bad speed");
        disc->tracks.back().speed = std::stoi(value);
      } else if (what == "DAMAGED" && !disc->tracks.empty()) {
        disc->tracks.back().damaged = value.empty() ? "unknown" : value.substr(0, 80);
      }
      continue;
    }
    if (keyword == "FILE") {
      std::string name;
      words >> name;
      // Tracks must appear as track01, track02 and so on in order. The expected name includes its
      // quotes because >> reads the quoted word whole.
      if (disc->tracks.size() >= static_cast<size_t>(kMaxCdTracks)) return fail("more than 99 tracks");
      const int number = static_cast<int>(disc->tracks.size()) + 1;
      if (name != "\"" + TrackFileName(number) + "\"") return fail("expected " + TrackFileName(number));
      SimTrack track;
      track.number = number;
      disc->tracks.push_back(track);
      continue;
    }
    if (disc->tracks.empty()) return fail("a track line before FILE");
    SimTrack& track = disc->tracks.back();
    if (keyword == "TRACK") {
      std::string number, type;
      words >> number >> type;
      if (number != TwoDigits(track.number) || type != "AUDIO") return fail("TRACK does not match its FILE");
    } else if (keyword == "ISRC") {
      words >> track.isrc;
      if (track.isrc.size() != 12 || !WellFormedIsrc(track.isrc.c_str())) return fail("malformed ISRC");
    } else if (keyword == "PREGAP") {
      std::string msf;
      words >> msf;
      if (!ParseMsf(msf, &track.pregap)) return fail("malformed PREGAP");
    } else if (keyword == "INDEX") {
      std::string index, msf;
      words >> index >> msf;
      if (index != "01" || msf != "00:00:00") return fail("only INDEX 01 00:00:00");
    } else {
      return fail("unknown line");
    }
  }
  if (!sawSession) return fail("no REM SESSION");
  if (disc->closed && disc->tracks.empty()) return fail("a closed disc without tracks");
  // Starts are summed in 64 bits so the size check sees large totals. The first track's pregap is
  // dropped. For example, track 1 with 1,000 blocks starts at 0, and track 2 with a 150-block
  // pregap starts at 1,150. A null blocksOf gives each track 0 blocks.
  uint64_t next = 0;
  for (SimTrack& track : disc->tracks) {
    if (track.number == 1) track.pregap = 0;
    track.blocks = blocksOf ? blocksOf(folder, track.number) : 0;
    next += track.pregap;
    if (next > 0x00FFFFFF) return fail("the disc is longer than any CD");
    track.start = static_cast<uint32_t>(next);
    next += track.blocks;
  }
  return true;
}

// On a write or close failure the temporary file is removed and the original is left as it was. A
// failed rename returns false.
bool ReplaceFile(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace aspi
