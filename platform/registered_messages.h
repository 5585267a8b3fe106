#pragma once
// Registered window messages: one number per name (names compare without regard to case),
// from 0xC000 to 0xFFFF, the same in every process of this user. The numbers are kept in the
// table "registered-messages" in the runtime folder under a file lock; a name's first number is
// derived from the name, so processes agree even when that folder cannot be used.
#include <string>

#include "platform/window_types.h"

namespace platform {

// The name's number; 0 for an empty name.
UINT RegisterWindowMessage(const std::string& name);

}  // namespace platform
