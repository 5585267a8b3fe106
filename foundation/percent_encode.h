#pragma once
// Text put into the query of an address: every byte but the unreserved letters, digits and
// "-", "_", ".", "~" becomes "%XX" (upper-case hex), so that no "&", "=", "#", blank or
// separator of the text changes what the address asks.
#include <string>

namespace foundation {

std::string PercentEncode(const std::string& text);

}  // namespace foundation
