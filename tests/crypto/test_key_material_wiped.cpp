// No key or message material is left in memory the toolkit gives back: every block it frees
// while a private key is loaded, used and destroyed is searched for pieces of the secret
// components (as their big-endian bytes and as the little-endian limbs of an integer) and of
// the plaintext.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "crypto/mp_int.h"
#include "crypto/operation_families.h"
#include "crypto/rsa_key_info.h"
#include "crypto/rsa_private_key_info.h"
#include "crypto/signature_handler.h"
#include "crypto/pkcs1_handler.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/rsa_test_keys.h"

using namespace crypto;
using namespace crypto_test;

namespace {

constexpr size_t kWindow = 8;  // eight equal bytes by chance in a freed block: about 2^-64 per offset

// Watches the toolkit's blocks; counts freed blocks that still hold a window of a secret.
class FreedMemoryScan {
 public:
  FreedMemoryScan() {
    s_current = this;
    SetToolkitMemoryWatch(&kWatch);
  }
  ~FreedMemoryScan() {
    SetToolkitMemoryWatch(nullptr);
    s_current = nullptr;
  }

  void AddSecret(const std::string& name, const Bytes& secret) {
    for (int reversed = 0; reversed < 2; ++reversed) {
      Bytes bytes = secret;
      if (reversed) bytes.assign(secret.rbegin(), secret.rend());
      for (size_t at = 0; at + kWindow <= bytes.size(); ++at) {
        uint64_t window = 0;
        std::memcpy(&window, bytes.data() + at, kWindow);
        if (window != 0) m_windows.emplace(window, name);
      }
    }
  }

  // Names of the secrets found in freed blocks, with how many blocks held them.
  std::string Findings() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    for (const auto& [name, count] : m_found) out += name + " in " + std::to_string(count) + " freed blocks; ";
    return out;
  }
  size_t FreedBlocks() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_freed;
  }

 private:
  static void Allocated(void* block, uint32_t n) {
    std::lock_guard<std::mutex> lock(s_current->m_mutex);
    s_current->m_live[block] = n;
  }
  static void Freeing(void* block) {
    FreedMemoryScan* self = s_current;
    std::lock_guard<std::mutex> lock(self->m_mutex);
    auto live = self->m_live.find(block);
    if (live == self->m_live.end()) return;  // allocated before the watch began
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (uint32_t at = 0; at + kWindow <= live->second; ++at) {
      uint64_t window = 0;
      std::memcpy(&window, bytes + at, kWindow);
      auto found = self->m_windows.find(window);
      if (found == self->m_windows.end()) continue;
      ++self->m_found[found->second];
      break;
    }
    ++self->m_freed;
    self->m_live.erase(live);
  }

  static inline FreedMemoryScan* s_current = nullptr;
  static constexpr ToolkitMemoryWatch kWatch{Allocated, Freeing};
  std::mutex m_mutex;
  std::unordered_map<void*, uint32_t> m_live;
  std::unordered_map<uint64_t, std::string> m_windows;
  std::unordered_map<std::string, size_t> m_found;
  size_t m_freed = 0;
};

const char* const kSecretNames[] = {nullptr, nullptr, "d", "p", "q", "dP", "dQ", "qInv"};

void AddKeySecrets(FreedMemoryScan& scan, RsaTestKey& rsa) {
  for (int i = kRSAPrivateExponent; i < kRSAComponentCount; ++i) scan.AddSecret(kSecretNames[i], rsa.components[i]);
}

// The private key as PKCS #8: SEQUENCE { 0, rsaEncryption with NULL, OCTET STRING { RSAPrivateKey } }.
Bytes Pkcs8(const Bytes& rsaPrivateKey) {
  auto wrap = [](unsigned identifier, const Bytes& content) {
    const size_t n = content.size();
    Bytes out;
    out.reserve(n + 4);
    out.push_back(static_cast<unsigned char>(identifier));
    if (n >= 128) {
      out.push_back(0x82);
      out.push_back(static_cast<unsigned char>(n >> 8));
    }
    out.push_back(static_cast<unsigned char>(n));
    for (unsigned char c : content) out.push_back(c);
    return out;
  };
  Bytes body = FromHex("02 01 00 30 0d 06 09 2a 86 48 86 f7 0d 01 01 01 05 00");
  const Bytes octets = wrap(0x04, rsaPrivateKey);
  body.insert(body.end(), octets.begin(), octets.end());
  return wrap(0x30, body);
}

int RunWhole(AlgorithmObject* object, bool encrypt, const Bytes& in, Bytes* out) {
  out->assign(512, 0);
  uint32_t len = 0, tail = 0;
  const auto inLen = static_cast<uint32_t>(in.size());
  int status = encrypt ? EncryptUpdate(object, out->data(), &len, 512, in.data(), inLen, nullptr, nullptr)
                       : DecryptUpdate(object, out->data(), &len, 512, in.data(), inLen, nullptr, nullptr);
  if (status == kOk)
    status = encrypt ? EncryptFinal(object, out->data() + len, &tail, 512 - len, nullptr, nullptr)
                     : DecryptFinal(object, out->data() + len, &tail, 512 - len, nullptr, nullptr);
  out->resize(status == kOk ? len + tail : 0);
  return status;
}

TEST(KeyMaterialWiped, PrivateKeyLoadedFromDerUsedAndDestroyed) {
  RsaTestKey rsa("1024");
  ASSERT_TRUE(rsa.ok());
  const Bytes der = Pkcs8(ReadFixture("crypto/rsa/key1024.der"));
  const Bytes message = FromText("plaintext of the session key, never to be left behind");
  const Bytes cipher = rsa.Encrypt(message);
  ASSERT_FALSE(cipher.empty());

  FreedMemoryScan scan;
  AddKeySecrets(scan, rsa);
  scan.AddSecret("plaintext", message);
  scan.AddSecret("key DER", der);
  {
    KeyObject* key = nullptr;
    AlgorithmObject* sign = nullptr;
    AlgorithmObject* decrypt = nullptr;
    ASSERT_EQ(CreateKeyObject(&key), kOk);
    DataItem item{const_cast<unsigned char*>(der.data()), static_cast<uint32_t>(der.size())};
    ASSERT_EQ(SetKeyInfo(key, GetKeyInfoRSAPrivateBER, &item), kOk);

    // A signature takes the blinded private operation.
    ASSERT_EQ(CreateAlgorithmObject(&sign), kOk);
    ASSERT_EQ(SetAlgorithmInfo(sign, GetAlgInfoSHA1WithRSA, nullptr), kOk);
    ASSERT_EQ(SignInit(sign, key, MainChooser, nullptr), kOk);
    ASSERT_EQ(SignUpdate(sign, message.data(), static_cast<uint32_t>(message.size()), nullptr), kOk);
    unsigned char signature[128];
    uint32_t signatureLen = 0;
    ASSERT_EQ(SignFinal(sign, signature, &signatureLen, sizeof signature, nullptr, nullptr), kOk);

    // Decryption takes the plain one and recovers the plaintext.
    ASSERT_EQ(CreateAlgorithmObject(&decrypt), kOk);
    ASSERT_EQ(SetAlgorithmInfo(decrypt, GetAlgInfoRSAPrivatePKCS1, nullptr), kOk);
    ASSERT_EQ(DecryptInit(decrypt, key, MainChooser, nullptr), kOk);
    Bytes plain;
    ASSERT_EQ(RunWhole(decrypt, false, cipher, &plain), kOk);
    EXPECT_EQ(plain, message);
    std::fill(plain.begin(), plain.end(), 0);  // the test's own copy

    DestroyAlgorithmObject(&sign);
    DestroyAlgorithmObject(&decrypt);
    DestroyKeyObject(&key);
  }
  EXPECT_GT(scan.FreedBlocks(), 10u);
  EXPECT_EQ(scan.Findings(), "");
}

TEST(KeyMaterialWiped, IntegerStorageGivenUpOnGrowthAndDestroy) {
  RsaTestKey rsa("1024");
  ASSERT_TRUE(rsa.ok());
  FreedMemoryScan scan;
  AddKeySecrets(scan, rsa);
  const Bytes& d = rsa.components[kRSAPrivateExponent];
  MPInt x, y;
  MPIntInit(&x);
  MPIntInit(&y);
  ASSERT_EQ(MPIntFromOctets(d.data(), static_cast<uint32_t>(d.size()), &x), 0);
  ASSERT_EQ(MPIntGrow(x.capacity * 4, &x), 0);  // moves the value to a larger array
  ASSERT_EQ(MPIntFromOctets(d.data(), static_cast<uint32_t>(d.size()), &y), 0);
  ASSERT_EQ(MPIntReserve(y.capacity * 4, &y), 0);  // discards the value
  ASSERT_EQ(MPIntMul(&x, &x, &x), 0);  // the result is built aside and moved over x
  MPIntDestroy(&x);
  MPIntDestroy(&y);
  EXPECT_GE(scan.FreedBlocks(), 4u);
  EXPECT_EQ(scan.Findings(), "");
}

}  // namespace
