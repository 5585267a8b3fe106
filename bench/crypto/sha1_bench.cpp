// SHA-1 throughput of the toolkit beside OpenSSL's on the same buffer. The "ratio" counter of
// BM_SHA1_RatioToOpenSSL is ours over theirs (goal: at least 0.5).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <vector>

#include "crypto/sha1.h"
#include "crypto/sha1_blocks.h"

namespace {

// Times SHA-1 over one 64 KiB buffer that is built on first use. It times whole digests from the
// toolkit and from OpenSSL's EVP_Digest, the toolkit's portable block function alone, and an
// interleaved pair whose ratio is OpenSSL's time over the toolkit's. Each throughput case reports
// iterations times the buffer size as bytes processed.
constexpr size_t kBufferSize = 64 * 1024;

const std::vector<unsigned char>& Buffer() {
  static const std::vector<unsigned char> buffer = [] {
    std::vector<unsigned char> b(kBufferSize);
    // Byte i is (i * 131 + 7) mod 256: i = 0 gives 7, and i = 1 gives 138.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 131 + 7);
    return b;
  }();
  return buffer;
}

// out must hold 20 bytes, the size of a SHA-1 digest; the size is passed as 32 bits, which is
// ample for 64 KiB.
void DigestOurs(const std::vector<unsigned char>& data, unsigned char out[20]) {
  crypto::SHA1Context context;
  crypto::SHA1Init(&context);
  crypto::SHA1Update(&context, data.data(), static_cast<uint32_t>(data.size()));
  crypto::SHA1Final(&context, out);
}

void DigestOpenSSL(const std::vector<unsigned char>& data, unsigned char out[20]) {
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out, &len, EVP_sha1(), nullptr);
}

void BM_SHA1_Tavoro(benchmark::State& state) {
  unsigned char out[20];
  for (auto _ : state) {
    DigestOurs(Buffer(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}
BENCHMARK(BM_SHA1_Tavoro);

// The portable rounds alone, for machines without SHA instructions.
void BM_SHA1_TavoroPortable(benchmark::State& state) {
  // The SHA-1 starting words. They are not reset, so each iteration chains on the previous one's
  // state, which leaves the work per pass the same.
  uint32_t digestState[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
  for (auto _ : state) {
    // 64 KiB is 1,024 whole 64-byte blocks, so no padding or final step is timed.
    crypto::SHA1CompressBlocksPortable(digestState, Buffer().data(), kBufferSize / 64);
    benchmark::DoNotOptimize(digestState);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}
BENCHMARK(BM_SHA1_TavoroPortable);

void BM_SHA1_OpenSSL(benchmark::State& state) {
  unsigned char out[20];
  for (auto _ : state) {
    DigestOpenSSL(Buffer(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBufferSize));
}
BENCHMARK(BM_SHA1_OpenSSL);

// Alternates both implementations within each iteration so that frequency changes hit both.
void BM_SHA1_RatioToOpenSSL(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  unsigned char out[20];
  for (auto _ : state) {
    auto t0 = Clock::now();
    DigestOurs(Buffer(), out);
    auto t1 = Clock::now();
    DigestOpenSSL(Buffer(), out);
    auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
    benchmark::DoNotOptimize(out);
  }
  // Theirs over ours, so higher is better: 1 ms against 2 ms gives 0.5, which just meets the goal.
  state.counters["ratio"] = std::chrono::duration<double>(theirs).count() / std::chrono::duration<double>(ours).count();
}
BENCHMARK(BM_SHA1_RatioToOpenSSL);

}  // namespace

BENCHMARK_MAIN();
