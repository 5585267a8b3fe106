#pragma once
// Base64 (RFC 2045 alphabet) through the encode and decode families. Encoded output has no line
// breaks; decoding skips tab, line feed, carriage return and space.
#include "crypto/info_types.h"

namespace crypto {

// Records itself with no value and makes the base64 handler.
int GetAlgInfoBase64(const AlgorithmInfoType** type);

}  // namespace crypto
