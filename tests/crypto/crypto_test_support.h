#pragma once
// Helpers shared by the crypto suites: hex conversion and running a whole message through an
// algorithm object in pieces of a given size.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/info_types.h"
#include "crypto/method_chooser.h"
#include "crypto/operation_families.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto_test {

using Bytes = std::vector<unsigned char>;

inline Bytes FromHex(std::string_view hex) {
  Bytes out;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int high = -1;
  for (char c : hex) {
    int v = nibble(c);
    if (v < 0) continue;  // spaces between bytes
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<unsigned char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHex(const unsigned char* data, size_t len) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < len; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 15]);
  }
  return out;
}

inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

inline Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The digest of `message` through an algorithm object, fed in pieces of `piece` bytes (0: one
// update with everything). Fails the test on any status other than 0.
using namespace crypto;
inline Bytes DigestInPieces(AlgorithmInfoGetter type, const Bytes& message, size_t piece) {
  AlgorithmObject* object = nullptr;
  EXPECT_EQ(CreateAlgorithmObject(&object), kOk);
  EXPECT_EQ(SetAlgorithmInfo(object, type, nullptr), kOk);
  EXPECT_EQ(DigestInit(object, nullptr, CertSignatureChooser, nullptr), kOk);
  if (piece == 0) piece = message.size() + 1;
  for (size_t at = 0; at < message.size(); at += piece) {
    const size_t n = std::min(piece, message.size() - at);
    EXPECT_EQ(DigestUpdate(object, message.data() + at, static_cast<uint32_t>(n), nullptr), kOk);
  }
  if (message.empty()) {
    EXPECT_EQ(DigestUpdate(object, nullptr, 0, nullptr), kOk);
  }
  unsigned char out[20];
  uint32_t outLen = 0;
  EXPECT_EQ(DigestFinal(object, out, &outLen, sizeof out, nullptr), kOk);
  DestroyAlgorithmObject(&object);
  return Bytes(out, out + outLen);
}


}  // namespace crypto_test
