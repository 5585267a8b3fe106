// The deprecated DSA calls are the ones the Sealtone chain verifies with.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "media/sealtone_dsa_calls.h"

#include <openssl/bn.h>
#include <openssl/dsa.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/shared_library.h"

namespace media {

namespace {

// Each pointer has the type of the header's declaration; decltype names a call without linking it.
#define TAVORO_SAME_TYPE(member, call) \
  static_assert(std::is_same_v<decltype(SealtoneDsaCalls::member), decltype(&call)>, #call " changed its signature")
TAVORO_SAME_TYPE(dsaNew, DSA_new);
TAVORO_SAME_TYPE(dsaFree, DSA_free);
TAVORO_SAME_TYPE(dsaSet0Pqg, DSA_set0_pqg);
TAVORO_SAME_TYPE(dsaSet0Key, DSA_set0_key);
TAVORO_SAME_TYPE(sigNew, DSA_SIG_new);
TAVORO_SAME_TYPE(sigFree, DSA_SIG_free);
TAVORO_SAME_TYPE(sigSet0, DSA_SIG_set0);
TAVORO_SAME_TYPE(doVerify, DSA_do_verify);
TAVORO_SAME_TYPE(bnFromBytes, BN_bin2bn);
TAVORO_SAME_TYPE(bnFree, BN_free);
#undef TAVORO_SAME_TYPE

template <typename Function>
bool Find(const platform::SharedLibrary& library, const char* name, Function*& out) {
  out = library.Function<Function>(name);
  return out != nullptr;
}

std::optional<SealtoneDsaCalls> Load() {
  std::string error;
  // Never unloaded: keys and signatures may outlive any scope, and OpenSSL cleans up at exit itself.
  static const platform::SharedLibrary* const library = platform::SharedLibrary::Load(TAVORO_LIBCRYPTO_SONAME, &error).release();
  if (!library) {
    std::fprintf(stderr, "Sealtone marks cannot be verified: %s\n", error.c_str());
    return std::nullopt;
  }
  SealtoneDsaCalls calls{};
  const bool all = Find(*library, "DSA_new", calls.dsaNew) && Find(*library, "DSA_free", calls.dsaFree) &&
                   Find(*library, "DSA_set0_pqg", calls.dsaSet0Pqg) && Find(*library, "DSA_set0_key", calls.dsaSet0Key) &&
                   Find(*library, "DSA_SIG_new", calls.sigNew) && Find(*library, "DSA_SIG_free", calls.sigFree) &&
                   Find(*library, "DSA_SIG_set0", calls.sigSet0) && Find(*library, "DSA_do_verify", calls.doVerify) &&
                   Find(*library, "BN_bin2bn", calls.bnFromBytes) && Find(*library, "BN_free", calls.bnFree);
  if (!all) {
    std::fprintf(stderr, "Sealtone marks cannot be verified: %s lacks a DSA call\n", TAVORO_LIBCRYPTO_SONAME);
    return std::nullopt;
  }
  return calls;
}

}  // namespace

const SealtoneDsaCalls* SealtoneDsa() {
  static const std::optional<SealtoneDsaCalls> calls = Load();
  return calls ? &*calls : nullptr;
}

}  // namespace media
