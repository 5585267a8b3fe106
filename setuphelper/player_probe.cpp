#include "setuphelper/player_probe.h"

#include "platform/named_mutex.h"

namespace setuphelper {

bool IsPlayerRunning() {
  for (const char* name : kPlayerEditionNames) {
    if (platform::NamedMutex::Exists(name)) return true;
  }
  return false;
}

}  // namespace setuphelper
