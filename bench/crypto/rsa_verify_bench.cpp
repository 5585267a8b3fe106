// RSA-2048 PKCS #1 v1.5 SHA-1 signature checks through BSL_HashWithRSAVerifyAll beside OpenSSL
// in the same run. The "ratio" counters are our time over OpenSSL's (goal: at most 3): once
// against OpenSSL doing the same one-call work (decode the key DER, digest, verify), once
// against OpenSSL with the key already decoded.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crypto/bsl.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds one RSA-2048 case on first use, times three ways of checking its signature, and then
// times two interleaved ratios. TheCase reads the public key DER, fills a 256-byte message, signs
// it with the private key through OpenSSL with SHA-1, and decodes the public key once for the
// decoded-key route. Every verifier returns true for a valid signature. BM_Verify checks that once
// before timing. BM_Ratio runs the toolkit's route and then a reference inside each iteration, and
// sums each side's steady-clock time.
Bytes ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(TAVORO_TEST_DATA) + "/" + relative, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Case {
  Bytes publicDer;
  Bytes message;
  Bytes signature;
  EVP_PKEY* publicKey = nullptr;
};

const Case& TheCase() {
  // Initialized once, on the first call; every benchmark then shares the same message, signature
  // and decoded key.
  static const Case c = [] {
    Case out;
    out.publicDer = ReadFixture("crypto/rsa/pub2048.der");
    out.message.resize(256);
    // Byte i is (i * 31 + 3) mod 256: i = 0 gives 3, and i = 9 gives 26.
    for (size_t i = 0; i < out.message.size(); ++i) out.message[i] = static_cast<unsigned char>(i * 31 + 3);
    Bytes privateDer = ReadFixture("crypto/rsa/key2048.der");
    const unsigned char* p = privateDer.data();
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(privateDer.size()));
    // Aborts when the private key cannot be decoded, because no signature could be made.
    if (key == nullptr) std::abort();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // 512 bytes leaves room for the signature; EVP_DigestSign writes the real length into len, 256
    // for a 2048-bit key, and the resize below trims the buffer to it.
    size_t len = 512;
    out.signature.resize(len);
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx, out.signature.data(), &len, out.message.data(), out.message.size()) != 1)
      std::abort();
    out.signature.resize(len);
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    const unsigned char* q = out.publicDer.data();
    // Decoded once here, so VerifyOpenSSLDecodedKey leaves key decoding out of its time.
    out.publicKey = d2i_PUBKEY(nullptr, &q, static_cast<long>(out.publicDer.size()));
    return out;
  }();
  return c;
}

bool VerifyOurs(const Case& c) {
  // DataItem takes a non-const pointer, hence the const_cast; the count of 1 passed below means
  // this one item carries the whole message.
  crypto::DataItem item{const_cast<unsigned char*>(c.message.data()), static_cast<uint32_t>(c.message.size())};
  // The toolkit call takes the key as DER and signals success with 0, so its time includes
  // decoding the key.
  return crypto::BSL_HashWithRSAVerifyAll(crypto::kBSLSignatureSHA1WithRSA, c.signature.data(),
                                          static_cast<uint32_t>(c.signature.size()), &item, 1, c.publicDer.data(),
                                          static_cast<uint32_t>(c.publicDer.size())) == 0;
}

bool VerifyOpenSSLWithKey(const Case& c, EVP_PKEY* key) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The && skips the verify when init fails; both calls signal success with 1.
  bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1 &&
            EVP_DigestVerify(ctx, c.signature.data(), c.signature.size(), c.message.data(), c.message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  return ok;
}

bool VerifyOpenSSLOneCall(const Case& c) {
  const unsigned char* p = c.publicDer.data();
  // Decoding inside the call matches the toolkit route, which also receives DER every time; a null
  // key yields false, and EVP_PKEY_free ignores null.
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(c.publicDer.size()));
  bool ok = key != nullptr && VerifyOpenSSLWithKey(c, key);
  EVP_PKEY_free(key);
  return ok;
}

bool VerifyOpenSSLDecodedKey(const Case& c) { return VerifyOpenSSLWithKey(c, c.publicKey); }

template <bool (*Verify)(const Case&)>
void BM_Verify(benchmark::State& state) {
  const Case& c = TheCase();
  // A signature that fails here would make the timings meaningless; SkipWithError before the loop
  // keeps the loop from running.
  if (!Verify(c)) state.SkipWithError("signature does not verify");
  for (auto _ : state) benchmark::DoNotOptimize(Verify(c));
  // kIsRate divides the iteration count by the elapsed time, giving verifications per second.
  state.counters["verifications/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                          benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Verify<VerifyOurs>)->Name("BM_RSA2048Verify_Tavoro");
BENCHMARK(BM_Verify<VerifyOpenSSLOneCall>)->Name("BM_RSA2048Verify_OpenSSLOneCall");
BENCHMARK(BM_Verify<VerifyOpenSSLDecodedKey>)->Name("BM_RSA2048Verify_OpenSSLDecodedKey");

// Alternates ours and OpenSSL's within each iteration so that frequency changes hit both.
template <bool (*Reference)(const Case&)>
void BM_Ratio(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Case& c = TheCase();
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(VerifyOurs(c));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(Reference(c));
    auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  // Ours over theirs: 3.0 ms summed against 1.5 ms gives 2.0, within the goal of 3.
  state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(theirs).count();
}
BENCHMARK(BM_Ratio<VerifyOpenSSLOneCall>)->Name("BM_RSA2048Verify_RatioToOpenSSLOneCall");
BENCHMARK(BM_Ratio<VerifyOpenSSLDecodedKey>)->Name("BM_RSA2048Verify_RatioToOpenSSLDecodedKey");

}  // namespace
