/*
 * Loads a named RSA key pair from DER fixtures into an OpenSSL key, copies its components out as
 * big-endian byte vectors, and uses OpenSSL to sign, encrypt, decrypt and exponentiate, so the
 * toolkit's results can be checked against a second implementation. Call ok() after construction
 * before relying on the other members: when loading fails, m_pkey is null and components stay
 * empty. DigestInfoPrefix and Type1Block build padded blocks that RaiseToPrivate turns into
 * signatures, including blocks with wrong padding.
 */
#pragma once
// RSA test keys made by tools/fixtures/make_rsa_keys.sh, loaded through OpenSSL, which also
// signs at test time and raises hand-made blocks to the private exponent for forgery cases.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "crypto/data_item.h"
#include "crypto/rsa_key_info.h"
#include "tests/crypto/crypto_test_support.h"

namespace crypto_test {

inline Bytes ReadFixture(const std::string& relative) {
  // The path is the compile-time data directory joined with `relative`, with no environment
  // override. A file that cannot be opened yields an empty vector, which ok() catches for the
  // public key.
  std::ifstream in(std::string(TAVORO_TEST_DATA) + "/" + relative, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The item points into the vector's storage, so `bytes` must outlive it and must not be resized
// while the item is in use.
inline crypto::DataItem Item(Bytes& bytes) { return crypto::DataItem{bytes.data(), static_cast<uint32_t>(bytes.size())}; }

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// BN_num_bytes gives the minimal big-endian length, so a component can be shorter than the modulus
// when its top bytes are zero.
inline Bytes BnBytes(const BIGNUM* b) {
  Bytes out(static_cast<size_t>(BN_num_bytes(b)));
  BN_bn2bin(b, out.data());
  return out;
}

class RsaTestKey {
 public:
  // name: "1024", "2048", "1024e3"...
  explicit RsaTestKey(const std::string& name) : name(name) {
    Bytes der = ReadFixture("crypto/rsa/key" + name + ".der");
    const unsigned char* p = der.data();
    // d2i_AutoPrivateKey advances the pointer it is given past the parsed bytes, so it gets the
    // copy `p` rather than der.data().
    m_pkey.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
    publicDer = ReadFixture("crypto/rsa/pub" + name + ".der");
    if (!m_pkey) return;
    // The order of this list decides which slot of `components` holds which value. Slot 0 gets n
    // and slot 2 gets d, which RaiseToPrivate indexes directly.
    const char* names[crypto::kRSAComponentCount] = {
        OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,         OSSL_PKEY_PARAM_RSA_D,
        OSSL_PKEY_PARAM_RSA_FACTOR1,   OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
        OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    for (int i = 0; i < crypto::kRSAComponentCount; ++i) {
      BIGNUM* b = nullptr;
      EVP_PKEY_get_bn_param(m_pkey.get(), names[i], &b);
      // A parameter the key lacks leaves `b` null and its slot empty. BN_free accepts null, so the
      // free needs no check.
      if (b) components[i] = BnBytes(b);
      BN_free(b);
    }
  }

  bool ok() const { return m_pkey != nullptr && !components[0].empty() && !publicDer.empty(); }
  size_t ModulusLength() const { return components[crypto::kRSAModulus].size(); }
  Bytes& Modulus() { return components[crypto::kRSAModulus]; }
  Bytes& Exponent() { return components[crypto::kRSAPublicExponent]; }

  // PKCS #1 v1.5 signature by OpenSSL; md is EVP_md5() or EVP_sha1().
  Bytes Sign(const EVP_MD* md, const Bytes& message) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t len = 0;
    Bytes out;
    // Two-step call: with a null buffer, EVP_DigestSign reports the maximum length. The second
    // call writes the signature and updates len to the real size, hence the second resize.
    if (EVP_DigestSignInit(ctx, nullptr, md, nullptr, m_pkey.get()) == 1 &&
        EVP_DigestSign(ctx, nullptr, &len, message.data(), message.size()) == 1) {
      out.resize(len);
      EVP_DigestSign(ctx, out.data(), &len, message.data(), message.size());
      out.resize(len);
    }
    EVP_MD_CTX_free(ctx);
    return out;
  }

  // block^d mod n as k bytes: the signature of an arbitrary, possibly malformed, block.
  Bytes RaiseToPrivate(const Bytes& block) const {
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* m = BN_bin2bn(block.data(), static_cast<int>(block.size()), nullptr);
    BIGNUM* n = BN_bin2bn(components[0].data(), static_cast<int>(components[0].size()), nullptr);
    BIGNUM* d = BN_bin2bn(components[2].data(), static_cast<int>(components[2].size()), nullptr);
    BIGNUM* r = BN_new();
    // The block is read as a big-endian unsigned number and raised to d mod n with no padding
    // check.
    BN_mod_exp(r, m, d, n, ctx);
    Bytes out(components[0].size());
    // BN_bn2binpad left-pads to the modulus length k, so a 1024-bit key always yields 128 bytes,
    // even when the result has leading zero bytes.
    BN_bn2binpad(r, out.data(), static_cast<int>(out.size()));
    BN_free(m);
    BN_free(n);
    BN_free(d);
    BN_free(r);
    BN_CTX_free(ctx);
    return out;
  }

  // PKCS #1 v1.5 encryption (block type 2) by OpenSSL.
  Bytes Encrypt(const Bytes& message) const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_pkey.get(), nullptr);
    size_t len = 0;
    Bytes out;
    if (EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_encrypt(ctx, nullptr, &len, message.data(), message.size()) == 1) {
      out.resize(len);
      EVP_PKEY_encrypt(ctx, out.data(), &len, message.data(), message.size());
      out.resize(len);
    }
    EVP_PKEY_CTX_free(ctx);
    return out;
  }

  // PKCS #1 v1.5 decryption by OpenSSL; empty on failure.
  Bytes Decrypt(const Bytes& cipher) const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_pkey.get(), nullptr);
    size_t len = 0;
    Bytes out;
    if (EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
        EVP_PKEY_decrypt(ctx, nullptr, &len, cipher.data(), cipher.size()) == 1) {
      out.resize(len);
      // When the second decrypt fails, for example on bad padding, the buffer sized by the first
      // call is cleared, so callers see an empty result.
      if (EVP_PKEY_decrypt(ctx, out.data(), &len, cipher.data(), cipher.size()) == 1) {
        out.resize(len);
      } else {
        out.clear();
      }
    }
    EVP_PKEY_CTX_free(ctx);
    return out;
  }

  std::string name;
  Bytes components[crypto::kRSAComponentCount];
  Bytes publicDer;

 private:
  std::unique_ptr<EVP_PKEY, PkeyFree> m_pkey;
};

// The DER DigestInfo prefixes of PKCS #1 (RFC 8017, section 9.2, note 1).
inline Bytes DigestInfoPrefix(bool sha1) {
  return sha1 ? FromHex("30 21 30 09 06 05 2b 0e 03 02 1a 05 00 04 14")
              : FromHex("30 20 30 0c 06 08 2a 86 48 86 f7 0d 02 05 05 00 04 10");
}

// 00 01 FF.. 00 message, k bytes, with `padding` FF bytes (k - 3 - message size when 0).
inline Bytes Type1Block(size_t k, const Bytes& message, size_t padding = 0) {
  // Zero selects the fill that makes the block exactly k bytes. With k = 128 and a 35-byte
  // message, that is 90 FF bytes, and 2 + 90 + 1 + 35 = 128. Because zero means this default, an
  // explicit empty FF run cannot be requested.
  if (padding == 0) padding = k - 3 - message.size();
  Bytes block{0x00, 0x01};
  block.insert(block.end(), padding, 0xFF);
  block.push_back(0x00);
  block.insert(block.end(), message.begin(), message.end());
  return block;
}

}  // namespace crypto_test
