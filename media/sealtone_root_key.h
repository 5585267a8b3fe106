#pragma once
// The built-in Sealtone root key: the DSA public key blob that verifies the first certificate of
// every Sealtone chain, kept masked in the program as the chain store's root certificate is. The
// build embeds the project's test root or the blob a build names with TAVORO_SEALTONE_ROOT.
#include <cstdint>
#include <vector>

namespace media {

// The masked bytes and their count, written by the build.
extern const unsigned char kSealtoneRootMasked[];
extern const uint32_t kSealtoneRootMaskedLen;

// The 404-byte key blob, unmasked.
std::vector<uint8_t> SealtoneRootKey();

}  // namespace media
