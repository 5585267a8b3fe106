#pragma once
// Where the framework's colours meet Qt's.
#include <QColor>

#include "framework/gdi_types.h"

namespace framework {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace framework
