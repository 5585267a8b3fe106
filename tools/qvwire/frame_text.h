#pragma once
// The text qvwire prints for a frame: "TYPE LEN SHA1", then the decoded fields of its message
// as " name=value" in a fixed order, or " bad" for a message that is skipped whole.
#include <string>

#include "net/qv_frame_reader.h"

std::string DescribeFrame(const QvFrame& frame);
