// The DER key decoders on arbitrary bytes: public key info, private key info, the RSA key
// structures, DigestInfo and password parameters, and the key and algorithm info types that
// take DER. A public key info that decodes is encoded again and must decode to the same pieces;
// a private key that is accepted must encode again.
#include <cstdint>
#include <cstdlib>

#include "crypto/der_codec.h"
#include "crypto/der_key_formats.h"
#include "crypto/cipher_algorithms.h"
#include "crypto/rsa_key_info.h"
#include "crypto/rsa_private_key_info.h"
#include "crypto/signature_algorithm_ids.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"

using namespace crypto;

namespace {
// ItemsEqual reports equality as 1. Any other value counts as different.
bool SameItem(const DataItem& a, const DataItem& b) { return ItemsEqual(a, b) == 1; }

// A key info that decodes is encoded and decoded again. The algorithm OID, the parameters, the
// unused-bit count and the bit string must all match the first decode. A failure in the second
// decode aborts.
void CheckPublicKeyInfo(const uint8_t* data, uint32_t len) {
  DataItem oid{}, params{};
  DerBits bits{};
  if (DecodeSubjectKeyInfo(&oid, &params, &bits, data, len) != 0) return;
  DataItem encoded{};
  if (EncodeSubjectKeyInfo(&encoded, oid, &params, bits) != 0) return;  // e.g. beyond 32767 bytes
  DataItem oid2{}, params2{};
  DerBits bits2{};
  if (DecodeSubjectKeyInfo(&oid2, &params2, &bits2, encoded.data, encoded.len) != 0) std::abort();
  if (!SameItem(oid, oid2) || !SameItem(params, params2) || bits.unusedBits != bits2.unusedBits ||
      !SameItem(DataItem{bits.data, bits.len}, DataItem{bits2.data, bits2.len}))
    std::abort();
  // Only the re-encoded buffer is zeroed and freed here.
  ZeroAndFree(encoded.data, encoded.len);
}
// A key that SetKeyInfo accepts must answer GetKeyInfo of the same type. The status must be 0, 537
// or 542, and any other status aborts.
void CheckKeyInfo(KeyInfoGetter type, const uint8_t* data, uint32_t len) {
  KeyObject* key = nullptr;
  if (CreateKeyObject(&key) != 0) return;
  DataItem item{const_cast<uint8_t*>(data), len};
  if (SetKeyInfo(key, type, &item) == 0) {
    void* value = nullptr;
    const int status = GetKeyInfo(&value, key, type);
    if (status != 0 && status != 537 && status != 542) std::abort();
  }
  DestroyKeyObject(&key);
}

// Algorithm info is stricter than key info: once set, reading it back must return 0.
void CheckAlgorithmInfo(AlgorithmInfoGetter type, const uint8_t* data, uint32_t len) {
  AlgorithmObject* object = nullptr;
  if (CreateAlgorithmObject(&object) != 0) return;
  DataItem item{const_cast<uint8_t*>(data), len};
  if (SetAlgorithmInfo(object, type, &item) == 0) {
    void* value = nullptr;
    if (GetAlgorithmInfo(&value, object, type) != 0) std::abort();
  }
  DestroyAlgorithmObject(&object);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above 64 KiB are skipped, so every length fits uint32_t.
  if (size > 1 << 16) return 0;
  const auto len = static_cast<uint32_t>(size);
  CheckPublicKeyInfo(data, len);

  DataItem oid{}, params{}, privateKey{};
  // The result is not checked. The decoder only runs here so that sanitizers can see its memory
  // accesses.
  DecodePrivateKeyInfo(&oid, &params, &privateKey, data, len);

  uint16_t version = 0;
  // The parts array is shared by the private and public templates. Each decode overwrites what the
  // one before it wrote.
  DataItem parts[8];
  void* const privateSlots[] = {nullptr,   &version,  &parts[0], &parts[1], &parts[2],
                                &parts[3], &parts[4], &parts[5], &parts[6], &parts[7]};
  DerDecode(nullptr, kRSAPrivateKeyTemplate, privateSlots, data, len);

  void* const publicSlots[] = {nullptr, &parts[0], &parts[1]};
  uint32_t outerLen = 0;
  // A public key that decodes may report an outer length no larger than the input it was given.
  if (DerDecode(&outerLen, kRSAPublicKeyTemplate, publicSlots, data, len) == 0 && outerLen > len) std::abort();

  DataItem algorithm{}, digest{};
  void* const digestSlots[] = {nullptr, &algorithm, &digest};
  // As with the private key info, the DigestInfo and password-parameter decodes run without
  // checking their results.
  DerDecode(nullptr, kDigestInfoTemplate, digestSlots, data, len);

  DerFlaggedValue flagged{};
  DataItem salt{};
  uint16_t count = 0;
  void* const paramSlots[] = {nullptr, &flagged, &salt, &count};
  DerDecode(nullptr, kPasswordParametersTemplate, paramSlots, data, len);

  // The same bytes go through both RSA key info types and two algorithm info types, each on a
  // fresh object.
  CheckKeyInfo(GetKeyInfoRSAPrivateBER, data, len);
  CheckKeyInfo(GetKeyInfoRSAPublicBER, data, len);
  CheckAlgorithmInfo(GetAlgInfoPBEMD5DESCBCBER, data, len);
  CheckAlgorithmInfo(GetAlgInfoSHA1WithRSABER, data, len);
  return 0;
}
