#include "platform/window_system_paints.h"

#include <cstdlib>

namespace platform {

void SendWindowPixelsThroughConnection() {
  // setenv keeps a value that is already there when its last argument is 0.
  setenv("QT_XCB_NO_MITSHM", "1", 0);
}

}  // namespace platform
