#pragma once
// Where the player's 8-bit texts (in the user's ANSI code page) meet Qt: every text drawn, every
// title, menu item, control and dialog text goes through these two, and nothing else turns
// a std::string into a QString or back.
#include <QString>
#include <string>
#include <string_view>

namespace framework {

QString ToQString(std::string_view ansi);
std::string FromQString(const QString& text);

}  // namespace framework
