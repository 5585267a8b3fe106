#pragma once
// The player's built-in root certificate, kept masked in the program so that it does not show as
// a plain certificate in the binary. The build embeds the project's root (or the one a build
// names with TAVORO_ROOT_CERT).
#include <cstdint>
#include <vector>

namespace crypto {

// The masked bytes and their count, written by the build.
extern const unsigned char kBuiltinRootMasked[];
extern const uint32_t kBuiltinRootMaskedLen;

// Byte i of the certificate is stored as certificate[i] ^ BuiltinRootMask(i).
inline unsigned char BuiltinRootMask(uint32_t i) { return static_cast<unsigned char>(0xA5 ^ (i * 29 + 7)); }

// The DER certificate, unmasked.
std::vector<unsigned char> BuiltinRootCertificate();

}  // namespace crypto
