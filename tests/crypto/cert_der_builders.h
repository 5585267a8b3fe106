#pragma once
// Small DER builders for hand-made test input, and an AVA read in one call.
#include <initializer_list>
#include <string>
#include <vector>

#include "crypto/cert_name.h"

namespace cert_test {

using Bytes = std::vector<unsigned char>;

// Identifier, definite length (short form or two length octets) and content.
inline Bytes Tlv(unsigned tag, const Bytes& content) {
  Bytes out{static_cast<unsigned char>(tag)};
  if (content.size() < 128) {
    out.push_back(static_cast<unsigned char>(content.size()));
  } else {
    out.push_back(0x82);
    out.push_back(static_cast<unsigned char>(content.size() >> 8));
    out.push_back(static_cast<unsigned char>(content.size()));
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct AvaView {
  const unsigned char* oid = nullptr;
  uint32_t oidLen = 0;
  unsigned tag = 0;
  const unsigned char* value = nullptr;
  uint32_t length = 0;
  int newRDN = 0;
};

inline int ReadAva(crypto::NameObject* name, uint32_t index, AvaView* ava) {
  return crypto::C_GetNameAVA(name, index, &ava->oid, &ava->oidLen, &ava->tag, &ava->value, &ava->length,
                              &ava->newRDN);
}

}  // namespace cert_test
