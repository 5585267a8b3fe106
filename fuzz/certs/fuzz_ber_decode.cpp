// The template codec on arbitrary bytes: the header reader, the DER copy against a generic
// template (whose output must be a DER fixed point), names and attribute sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "crypto/ber_codec.h"
#include "crypto/cert_attributes.h"
#include "crypto/cert_name.h"
#include "crypto/toolkit_memory.h"

using namespace crypto;

namespace {

// SEQUENCE OF ANY: every element below is walked by the DER copy.
const BERTemplateEntry kSequenceOfAny[] = {
    {0x30 | kBerOf, nullptr, nullptr, 0},
    {kBerAny, nullptr, nullptr, 0},
};

void CheckDerCopy(const uint8_t* data, uint32_t len) {
  BEROutput der;
  if (BERDecodeToDER(&der, kSequenceOfAny, data, len) != 0) return;
  BEROutput again;
  if (BERDecodeToDER(&again, kSequenceOfAny, der.data, der.len) != 0) std::abort();
  if (again.len != der.len || std::memcmp(again.data, der.data, der.len) != 0) std::abort();
  ToolkitFree(der.data);
  ToolkitFree(again.data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const auto len = static_cast<uint32_t>(size);
  uint32_t total = 0, idLen = 0;
  unsigned id = 0;
  BERBytes content;
  BERReadHeader(&total, &id, &idLen, &content, data, len);
  CheckDerCopy(data, len);

  NameObject* name = nullptr;
  if (C_CreateNameObject(&name) == 0) {
    if (C_SetNameBER(name, data, len) == 0) {
      const unsigned char* der = nullptr;
      uint32_t derLen = 0;
      if (C_GetNameBER(name, &der, &derLen) != 0 || derLen != len) std::abort();
    }
    C_DestroyNameObject(&name);
  }
  AttributesObject* attributes = nullptr;
  if (C_CreateAttributesObject(&attributes) == 0) {
    if (C_SetAttributesBER(attributes, data, len) == 0) {
      PostalAddress address;
      C_GetPostalAddressValue(&address, attributes, 0);
    }
    C_DestroyAttributesObject(&attributes);
  }
  return 0;
}
