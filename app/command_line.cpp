/*
 * Turns the argument list into the file to open, the splash flag and a LaunchURL address.
 * ParseCommandLine sorts each word into switch or plain and passes it to ParseParam. A LaunchURL
 * switch sets m_expectUrl, so the next plain word goes to m_url rather than to the file name.
 */
#include "app/command_line.h"

#include <cctype>

namespace app {

void CPlayerCommandLineInfo::ParseCommandLine(const std::vector<std::string>& arguments) {
  // "--" ends the switches, as on every command line of the system: "-- -live.mp3" names a file.
  bool switchesEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--" && !switchesEnded) {
      switchesEnded = true;
      continue;
    }
    // A lone "-" is too short to be a switch and passes on as a plain word, for example a file
    // named "-".
    const bool isSwitch = !switchesEnded && word.size() > 1 && word[0] == '-';
    ParseParam(isSwitch ? word.substr(1) : word, isSwitch, i + 1 == arguments.size());
  }
}

void CPlayerCommandLineInfo::ParseParam(const std::string& parameter, bool isSwitch, bool) {
  if (isSwitch) {
    ParseLaunchSwitch(parameter);
    if (parameter == "nologo" || parameter == "Embedding" || parameter == "Automation" || parameter == "Unregserver")
      m_bShowSplash = false;
    return;
  }
  if (m_expectUrl) {
    m_url = parameter;
    m_expectUrl = false;
    return;
  }
  if (m_strFileName.empty()) m_strFileName = parameter;
}

bool CPlayerCommandLineInfo::ParseLaunchSwitch(const std::string& parameter) {
  if (parameter != "LaunchURL") return false;
  m_switch = "LaunchURL";
  m_expectUrl = true;
  return true;
}

int ParseVendorNumber(const std::string& text) {
  long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    // Clamped, so a text of "99999999999" gives 0x7FFFFFFF rather than growing further.
    if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  }
  return static_cast<int>(value);
}

}  // namespace app
