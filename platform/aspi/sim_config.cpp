/*
 * Turns the sim spec list into drive configurations and reads each drive's medium file into it.
 * ParseSimSpec splits the entries on ';', checks each one's position, model and folder, then reads
 * IMAGE-DIR/medium through ParseMediumText. Entries without a position get free targets of adapter
 * 0 only after all entries are read, so explicit positions are claimed first whatever the order.
 * The small parsers return -1 or false on malformed text. Each rejected entry or line adds one
 * message to errors when errors is non-null.
 */
#include "platform/aspi/sim_config.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/aspi/aspi_request.h"
#include "platform/file_system.h"

namespace aspi {

namespace {

// Empty parts between separators are kept, but a trailing separator adds no part: "a;;b" gives
// three parts, "a;b;" gives two, and empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// A decimal number of at most six digits, else -1.
int ParseSmallNumber(const std::string& text) {
  // Six digits keep the value below 1,000,000, so the int cannot overflow; a sign or blank gives
  // -1.
  if (text.empty() || text.size() > 6) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// An opcode written in hexadecimal, with or without "0x" or a trailing "h"; -1 when malformed.
int ParseOpcode(std::string text) {
  // The prefix is removed before the suffix, so "0x12h" is also taken as 18. At most two digits
  // may remain: "0xA8" gives 168 and "123" gives -1.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = text.substr(2);
  if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
  if (text.empty() || text.size() > 2) return -1;
  int value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return -1;
    value = value * 16 + digit;
  }
  return value;
}

void Report(std::vector<std::string>* errors, const std::string& line) {
  if (errors) errors->push_back(line);
}

// A file that cannot be opened yields empty text, which ParseMediumText reads as no lines.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}


// "K/ASC/ASCQ" in hexadecimal; false when malformed.
bool ParseSense(const std::string& text, SimFault* fault) {
  // Each field goes through ParseOpcode, so "3/11/0" and "0x03/11h/00" are alike. The key is
  // limited to 15 because sense keys are four bits.
  const std::vector<std::string> parts = Split(text, '/');
  if (parts.size() != 3) return false;
  const int key = ParseOpcode(parts[0]), asc = ParseOpcode(parts[1]), ascq = ParseOpcode(parts[2]);
  if (key < 0 || key > 15 || asc < 0 || ascq < 0) return false;
  fault->key = static_cast<uint8_t>(key);
  fault->asc = static_cast<uint8_t>(asc);
  fault->ascq = static_cast<uint8_t>(ascq);
  return true;
}

// A time scale from 0 to 1000 with at most three decimals; -1 when malformed.
double ParseScale(const std::string& text) {
  // Only digits and one dot get through, so from_chars never sees a sign, exponent or blank. Eight
  // characters allow "1000.000", and values above 1000, such as "1000.5", give -1.
  if (text.empty() || text.size() > 8) return -1;
  size_t dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return -1;
  }
  if (dots > 1 || text == ".") return -1;
  // from_chars reads the "C" decimal point whatever the process's locale.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return -1;
  return value <= 1000 ? value : -1;
}

// At most eight words are read, which is enough to catch extra words after the longest form of
// five; those then fail its count check. Blank lines and lines whose first word starts with '#'
// count as good. Any other keyword or word count returns false, and the drive changes only after
// the line has been fully checked.
bool ParseMediumLine(const std::string& line, SimDriveConfig& drive) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word && words.size() < 8) words.push_back(word);
  if (words.empty() || words[0][0] == '#') return true;
  const std::string& keyword = words[0];
  if (keyword == "disc" && words.size() == 2) {
    static const std::pair<const char*, SimDiscKind> kKinds[] = {{"cdr", SimDiscKind::Cdr},
                                                                 {"cdr80", SimDiscKind::Cdr80},
                                                                 {"mini", SimDiscKind::Mini},
                                                                 {"cdrw", SimDiscKind::Cdrw},
                                                                 {"xa", SimDiscKind::Xa},
                                                                 {"none", SimDiscKind::None}};
    for (const auto& [name, kind] : kKinds)
      if (words[1] == name) {
        drive.disc = kind;
        return true;
      }
    return false;
  }
  if (keyword == "time-scale" && words.size() == 2) {
    const double scale = ParseScale(words[1]);
    if (scale < 0) return false;
    drive.timeScale = scale;
    return true;
  }
  if (keyword == "fail" && (words.size() == 3 || words.size() == 5)) {
    SimFault fault;
    fault.opcode = ParseOpcode(words[1]);
    if (fault.opcode < 0) return false;
    if (words.size() == 5) {
      if (words[2] != "after") return false;
      fault.after = ParseSmallNumber(words[3]);
      if (fault.after < 0) return false;
    }
    if (!ParseSense(words.back(), &fault)) return false;
    drive.faults.push_back(fault);
    return true;
  }
  if (keyword == "delay" && words.size() == 3) {
    const int opcode = ParseOpcode(words[1]);
    // "never" maps to kNeverMs, which equals the -1 that ParseSmallNumber returns on bad text, so
    // the check must also look at the word. A later delay line for the same opcode replaces an
    // earlier one.
    const int ms = words[2] == "never" ? kNeverMs : ParseSmallNumber(words[2]);
    if (opcode < 0 || (ms < 0 && words[2] != "never")) return false;
    drive.delayMs[opcode] = ms;
    return true;
  }
  return false;
}

}  // namespace

// Line numbers count from 1 and include blank and comment lines. A bad line is reported and
// skipped, and the lines after it still apply.
void ParseMediumText(const std::string& text, SimDriveConfig& drive, std::vector<std::string>* errors) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!ParseMediumLine(line, drive))
      Report(errors, "medium line " + std::to_string(number) + ": not one of disc, time-scale, fail, delay");
  }
}

std::vector<SimDriveConfig> ParseSimSpec(const std::string& specs, std::vector<std::string>* errors) {
  std::vector<SimDriveConfig> drives;
  std::set<std::pair<int, int>> taken;
  std::vector<SimDriveConfig> unplaced;
  for (const std::string& spec : Split(specs, ';')) {
    if (spec.empty()) continue;
    const size_t colon = spec.find(':');
    if (colon == std::string::npos || colon + 1 == spec.size()) {
      Report(errors, "\"" + spec + "\": expected MODEL[@ADAPTER.TARGET]:IMAGE-DIR");
      continue;
    }
    std::string modelText = spec.substr(0, colon);
    SimDriveConfig drive;
    drive.imageDir = spec.substr(colon + 1);
    bool placed = false;
    // "1.2.3" and "1" both yield -1 and are rejected. A position claimed in taken here must be
    // released if the model or folder check below rejects the entry, or a later entry could not
    // use it.
    if (const size_t at = modelText.find('@'); at != std::string::npos) {
      const std::vector<std::string> position = Split(modelText.substr(at + 1), '.');
      modelText.resize(at);
      drive.adapter = position.size() == 2 ? ParseSmallNumber(position[0]) : -1;
      drive.target = position.size() == 2 ? ParseSmallNumber(position[1]) : -1;
      if (drive.adapter < 0 || drive.adapter >= kAdapters || drive.target < 0 || drive.target >= kTargetsPerAdapter ||
          !taken.insert({drive.adapter, drive.target}).second) {
        Report(errors, "\"" + spec + "\": position outside 0.0 to 6.6 or taken twice");
        continue;
      }
      placed = true;
    }
    drive.model = FindSimDriveModel(modelText);
    if (!drive.model) {
      Report(errors, "\"" + spec + "\": unknown model " + modelText);
      if (placed) taken.erase({drive.adapter, drive.target});
      continue;
    }
    if (!platform::FolderExists(drive.imageDir)) {
      Report(errors, "\"" + spec + "\": no folder " + drive.imageDir);
      if (placed) taken.erase({drive.adapter, drive.target});
      continue;
    }
    const std::string medium = drive.imageDir + "/medium";
    // Without a medium file the defaults stay: a cdr disc, time scale 0, and no faults or delays.
    if (platform::FileExists(medium)) ParseMediumText(ReadWholeFile(medium), drive, errors);
    (placed ? drives : unplaced).push_back(drive);
  }
  // Drives without a position take the free targets of adapter 0 in order.
  int target = 0;
  // target carries over between drives, so each search resumes after the last target handed out.
  // For example, with 0.1 taken explicitly, three unplaced drives get 0.0, 0.2 and 0.3. Once
  // adapter 0 is full, each remaining drive is reported and dropped.
  for (auto& drive : unplaced) {
    while (target < kTargetsPerAdapter && taken.count({0, target})) ++target;
    if (target == kTargetsPerAdapter) {
      Report(errors, std::string(drive.model->name) + ": adapter 0 is full");
      continue;
    }
    drive.adapter = 0;
    drive.target = target;
    taken.insert({0, target});
    drives.push_back(drive);
  }
  return drives;
}

}  // namespace aspi
