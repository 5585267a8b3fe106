// Certificate decoding, signature checks and chain-block validation, each beside OpenSSL's
// decoding and verification of the same certificates.
#include <benchmark/benchmark.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crypto/cert_chain_store.h"
#include "crypto/cert_extensions.h"
#include "crypto/cert_name.h"
#include "crypto/certificate.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_objects.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Times the toolkit's certificate, name and extension decoders and its certificate signature
// check, each beside OpenSSL's d2i_X509 and X509_verify on the same files. Every case reads its
// input once through Fixture, which looks under the TAVORO_TEST_DATA environment variable when it
// is set and else under the build-time path, and gets an empty buffer when the file cannot be
// opened. The decode cases create, fill and destroy an object inside each iteration, so allocation
// is part of the time. The verify cases decode and load keys before the loop and time only the
// check. LongSequence builds the inputs of the two scaling cases.
Bytes Fixture(const std::string& name) {
  const char* env = std::getenv("TAVORO_TEST_DATA");
  std::ifstream in(std::string(env != nullptr ? env : TAVORO_TEST_DATA) + "/certs/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CertDecode(benchmark::State& state, const char* file) {
  const Bytes der = Fixture(file);
  for (auto _ : state) {
    crypto::CertificateObject* cert = nullptr;
    crypto::C_CreateCertObject(&cert, nullptr);
    // DoNotOptimize takes the decoder's result so the compiler keeps the call even though nothing
    // reads it.
    benchmark::DoNotOptimize(crypto::C_SetCertBER(cert, der.data(), static_cast<uint32_t>(der.size())));
    crypto::C_DestroyCertObject(&cert);
  }
}
BENCHMARK_CAPTURE(CertDecode, der, "ca.der");
BENCHMARK_CAPTURE(CertDecode, ber_indefinite, "ber_indefinite.der");
BENCHMARK_CAPTURE(CertDecode, long_names, "long_names.der");

void OpenSSLDecode(benchmark::State& state, const char* file) {
  const Bytes der = Fixture(file);
  for (auto _ : state) {
    // d2i_X509 advances p past what it read, so p is set back to the start of der on every
    // iteration.
    const unsigned char* p = der.data();
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    benchmark::DoNotOptimize(cert);
    X509_free(cert);
  }
}
BENCHMARK_CAPTURE(OpenSSLDecode, der, "ca.der");
BENCHMARK_CAPTURE(OpenSSLDecode, long_names, "long_names.der");

void CertVerify(benchmark::State& state) {
  const Bytes root = Fixture("root.der"), ca = Fixture("ca.der");
  crypto::CertificateObject* issuer = nullptr;
  crypto::CertificateObject* cert = nullptr;
  crypto::C_CreateCertObject(&issuer, nullptr);
  crypto::C_CreateCertObject(&cert, nullptr);
  crypto::C_SetCertBER(issuer, root.data(), static_cast<uint32_t>(root.size()));
  crypto::C_SetCertBER(cert, ca.data(), static_cast<uint32_t>(ca.size()));
  crypto::CertFields fields;
  // The issuer's key comes from the subjectPublicKey field of root.der and is loaded as an RSA
  // public key in BER form; the signature of ca.der is checked against it.
  crypto::C_GetCertFields(issuer, &fields);
  // DataItem holds a non-const pointer, hence the const_cast.
  crypto::DataItem item{const_cast<unsigned char*>(fields.subjectPublicKey), fields.subjectPublicKeyLen};
  crypto::KeyObject* key = nullptr;
  crypto::CreateKeyObject(&key);
  crypto::SetKeyInfo(key, crypto::GetKeyInfoRSAPublicBER, &item);
  // Only the signature check is in the timed loop; decoding and key setup above run once.
  for (auto _ : state) benchmark::DoNotOptimize(crypto::C_VerifyCertSignature(cert, key, nullptr));
  // Teardown runs in the reverse order of setup: the key, then the certificate, then its issuer.
  crypto::DestroyKeyObject(&key);
  crypto::C_DestroyCertObject(&cert);
  crypto::C_DestroyCertObject(&issuer);
}
BENCHMARK(CertVerify);

void OpenSSLVerify(benchmark::State& state) {
  const Bytes root = Fixture("root.der"), ca = Fixture("ca.der");
  const unsigned char* p = root.data();
  X509* issuer = d2i_X509(nullptr, &p, static_cast<long>(root.size()));
  // The first d2i_X509 moved p past the root, so p is pointed at ca before the second decode.
  p = ca.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(ca.size()));
  // X509_get_pubkey returns a new reference to the issuer's key, which is why it is freed on its
  // own below.
  EVP_PKEY* key = X509_get_pubkey(issuer);
  for (auto _ : state) benchmark::DoNotOptimize(X509_verify(cert, key));
  EVP_PKEY_free(key);
  X509_free(cert);
  X509_free(issuer);
}
BENCHMARK(OpenSSLVerify);

void ChainBlockValidate(benchmark::State& state) {
  const Bytes block = Fixture("chain_three_levels.bin");
  for (auto _ : state) {
    // A fresh store on each iteration, so every parse starts with nothing kept from the previous
    // pass.
    crypto::CCertChainStore store;
    benchmark::DoNotOptimize(store.ParseChainBlock(block.data(), static_cast<uint32_t>(block.size()), 1));
  }
}
BENCHMARK(ChainBlockValidate);

// A SEQUENCE around `count` copies of what `item(i)` gives, with a definite long-form length.
template <typename Item>
Bytes LongSequence(int64_t count, Item item) {
  Bytes body;
  for (int64_t i = 0; i < count; ++i) {
    const Bytes one = item(i);
    body.insert(body.end(), one.begin(), one.end());
  }
  // The three length bytes after the first two header bytes are the low 24 bits of n, high byte
  // first: n = 70,000 gives 0x01 0x11 0x70. The body must stay under 16 MiB; the largest here,
  // 262,144 entries of 13 bytes, is 3,407,872 bytes.
  const size_t n = body.size();
  Bytes der{0x30, 0x83, static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
            static_cast<unsigned char>(n)};
  der.insert(der.end(), body.begin(), body.end());
  return der;
}

// Names and extension lists of many entries, as a hostile certificate in a chain block may
// carry: the decoding time must grow linearly with the count (see the fitted complexity).
void NameOfManyAvas(benchmark::State& state) {
  // The index is ignored, so every entry is the same 13 bytes.
  const Bytes der = LongSequence(state.range(0), [](int64_t) {
    return Bytes{0x31, 0x0b, 0x30, 0x09, 0x06, 0x03, 0x55, 0x04, 0x03, 0x13, 0x02, 0x41, 0x41};
  });
  for (auto _ : state) {
    crypto::NameObject* name = nullptr;
    crypto::C_CreateNameObject(&name);
    benchmark::DoNotOptimize(crypto::C_SetNameBER(name, der.data(), static_cast<uint32_t>(der.size())));
    crypto::C_DestroyNameObject(&name);
  }
  // The entry count goes to the complexity fit that Complexity() below requests.
  state.SetComplexityN(state.range(0));
}
// Multiplier 4 from 1 << 10 to 1 << 18 gives five sizes: 1,024, 4,096, 16,384, 65,536 and 262,144
// entries.
BENCHMARK(NameOfManyAvas)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void ManyExtensions(benchmark::State& state) {
  const Bytes der = LongSequence(state.range(0), [](int64_t i) {
    // Distinct private OIDs 1.2.x.y.z with a one-byte OCTET STRING value.
    return Bytes{0x30, 0x0b, 0x06, 0x04, 0x2a, static_cast<unsigned char>(0x80 | ((i >> 14) & 0x7f)),
                 static_cast<unsigned char>(0x80 | ((i >> 7) & 0x7f)), static_cast<unsigned char>(i & 0x7f),
                 0x04, 0x03, 0x04, 0x01, 0x00};
  });
  for (auto _ : state) {
    crypto::ExtensionsObject* extensions = nullptr;
    crypto::ExtensionsObjectCreate(&extensions, crypto::kExtensionsOfCertificate, nullptr);
    benchmark::DoNotOptimize(crypto::ExtensionsSetDER(extensions, der.data(), static_cast<uint32_t>(der.size())));
    crypto::ExtensionsObjectDestroy(&extensions);
  }
  state.SetComplexityN(state.range(0));
}
// Four sizes, from 1,024 to 65,536 extensions; at 13 bytes each, the largest body is 851,968
// bytes.
BENCHMARK(ManyExtensions)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

// Supplies main, which runs every case registered above.
BENCHMARK_MAIN();
