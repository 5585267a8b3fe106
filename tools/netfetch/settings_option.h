#pragma once
// "--set NAME=VALUE": a value of the player's "Settings" section by its profile name, applied to
// a settings record for this run only (the profile is not written).
#include <string>

class CPlayerSettings;

// False (with a reason) for an unknown name or a value that is not a number where one is due.
bool ApplySettingOption(const std::string& assignment, CPlayerSettings& settings, std::string* reason);
