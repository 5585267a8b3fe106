#pragma once
// The colour label is the framework's, shared with the organizer's pages.
#include "framework/color_label.h"

using framework::CColorLabel;
