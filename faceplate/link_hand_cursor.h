#pragma once
// The cursor over the face's links and the Sealtone page's site and logo: the program's own hand
// cursor resource, the standard hand where the program's resources lack it.
#include "framework/cursor.h"

namespace app {

framework::HCURSOR LinkHandCursor();

}  // namespace app
