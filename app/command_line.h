#pragma once
// The player's command line: the framework's standard words (the first plain word is the file
// to open; "-nologo" and friends clear the splash) and the player's own switch "-LaunchURL"
// followed by an address to show in the browser. A switch starts with "-" (a "/" starts a path
// here).
#include <string>
#include <vector>

namespace app {

class CPlayerCommandLineInfo {
 public:
  virtual ~CPlayerCommandLineInfo() = default;

  // Parses every argument (the program name not included).
  void ParseCommandLine(const std::vector<std::string>& arguments);
  virtual void ParseParam(const std::string& parameter, bool isSwitch, bool isLast);
  // True when parameter is exactly "LaunchURL": the next plain word is the address.
  virtual bool ParseLaunchSwitch(const std::string& parameter);

  std::string m_strFileName;
  bool m_bShowSplash = true;
  std::string m_switch;
  std::string m_url;
  bool m_expectUrl = false;
};

// The vendor number of a VENDORID file's text: its leading decimal digits, 0 when none.
int ParseVendorNumber(const std::string& text);

}  // namespace app
