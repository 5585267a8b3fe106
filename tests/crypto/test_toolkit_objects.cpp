// The object frame: validity checks, info and key info caching, the family dispatch checks,
// method choice and the memory callbacks.
#include <gtest/gtest.h>

#include "crypto/data_item.h"
#include "crypto/digest_algorithms.h"
#include "crypto/key_info_types.h"
#include "crypto/operation_families.h"
#include "crypto/release_holder.h"
#include "crypto/resource_list.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// A non-zero return from the getter makes SetAlgorithmInfo fail with kErrAlgorithmInfoGetter.
int RefusingAlgorithmGetter(const AlgorithmInfoType** type) {
  *type = nullptr;
  return 1;
}

// This getter returns 0 but gives a null type, and SetKeyInfo answers that with kErrUnsupported.
int RefusingKeyGetter(const KeyInfoType** type) {
  *type = nullptr;
  return 0;
}

// Creates one algorithm object and one key object and destroys both at scope end. EXPECT in the
// constructor records a failure but lets the test continue.
struct Objects {
  AlgorithmObject* object = nullptr;
  KeyObject* key = nullptr;
  Objects() {
    EXPECT_EQ(CreateAlgorithmObject(&object), kOk);
    EXPECT_EQ(CreateKeyObject(&key), kOk);
  }
  ~Objects() {
    DestroyAlgorithmObject(&object);
    DestroyKeyObject(&key);
  }
};

TEST(ToolkitObjects, AlgorithmInfoIsSetOnceAndLookedUpByType) {
  Objects o;
  void* value = nullptr;
  // Before any info is set, the object has no handler to look up.
  EXPECT_EQ(GetAlgorithmInfo(&value, o.object, GetAlgInfoMD5), kErrNoHandler);
  EXPECT_EQ(SetAlgorithmInfo(o.object, RefusingAlgorithmGetter, nullptr), kErrAlgorithmInfoGetter);
  ASSERT_EQ(SetAlgorithmInfo(o.object, GetAlgInfoMD5, nullptr), kOk);
  EXPECT_EQ(SetAlgorithmInfo(o.object, GetAlgInfoSHA1, nullptr), kErrAlgorithmInfoSet);
  EXPECT_EQ(GetAlgorithmInfo(&value, o.object, GetAlgInfoMD5), kOk);
  EXPECT_EQ(value, nullptr);  // digests record themselves without a value
  EXPECT_EQ(GetAlgorithmInfo(&value, o.object, GetAlgInfoSHA1), kErrAlgorithmInfo);
  // The second SetAlgorithmInfo changed nothing: still an MD5 object.
  uint32_t outLen = 0;
  unsigned char out[20];
  // The output buffer has room for 20 bytes, but only 16 are written. That shows the object still
  // computes MD5.
  ASSERT_EQ(DigestInit(o.object, nullptr, MainChooser, nullptr), kOk);
  ASSERT_EQ(DigestFinal(o.object, out, &outLen, sizeof out, nullptr), kOk);
  EXPECT_EQ(outLen, 16u);
}

// Zero-initialised objects on the stack fail the validity check. Destroying one only clears the
// pointer and frees nothing.
TEST(ToolkitObjects, InvalidObjectsAreRefusedAndNeverFreed) {
  AlgorithmObject forged{};
  AlgorithmObject* pointer = &forged;
  DestroyAlgorithmObject(&pointer);  // must not free stack memory
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(SetAlgorithmInfo(&forged, GetAlgInfoMD5, nullptr), kErrAlgorithmObject);
  EXPECT_EQ(DigestInit(nullptr, nullptr, MainChooser, nullptr), kErrAlgorithmObject);

  KeyObject forgedKey{};
  KeyObject* keyPointer = &forgedKey;
  DestroyKeyObject(&keyPointer);
  EXPECT_EQ(keyPointer, nullptr);
  EXPECT_EQ(SetKeyInfo(nullptr, GetKeyInfoItem, nullptr), kErrKeyObject);
  EXPECT_EQ(SetKeyInfo(&forgedKey, GetKeyInfoItem, nullptr), kErrKeyObject);

  Objects o;
  ASSERT_EQ(SetAlgorithmInfo(o.object, GetAlgInfoMD5, nullptr), kOk);
  EXPECT_EQ(DigestInit(o.object, &forgedKey, MainChooser, nullptr), kErrKeyObject);
  // The random object is checked before the handler's family.
  AlgorithmObject forgedRandom{};
  unsigned char out[8];
  uint32_t outLen = 0;
  // The random object is forged and the MD5 handler has no encrypt family. The expected
  // kErrRandomObject proves the random object is checked first.
  EXPECT_EQ(EncryptUpdate(o.object, out, &outLen, 8, out, 8, &forgedRandom, nullptr), kErrRandomObject);
}

// Order of checks: with no info the answer is kErrNoHandler; with digest info but no init it is
// kErrNotInitialised; asking for another family gives kErrUnsupported.
TEST(ToolkitObjects, FamilyDispatchChecks) {
  Objects o;
  const unsigned char in[1] = {'a'};
  unsigned char out[20];
  uint32_t outLen = 0;
  EXPECT_EQ(DigestUpdate(o.object, in, 1, nullptr), kErrNoHandler);
  ASSERT_EQ(SetAlgorithmInfo(o.object, GetAlgInfoMD5, nullptr), kOk);
  EXPECT_EQ(DigestUpdate(o.object, in, 1, nullptr), kErrNotInitialised);
  EXPECT_EQ(DigestFinal(o.object, out, &outLen, sizeof out, nullptr), kErrNotInitialised);
  EXPECT_EQ(EncodeInit(o.object), kErrUnsupported);
  EXPECT_EQ(EncryptInit(o.object, nullptr, MainChooser, nullptr), kErrUnsupported);

  const MethodEntry* const shaOnly[] = {&kSHA1MethodEntry, nullptr};
  EXPECT_EQ(DigestInit(o.object, nullptr, shaOnly, nullptr), kErrNoMethod);
  EXPECT_EQ(DigestUpdate(o.object, in, 1, nullptr), kErrNotInitialised);
  ASSERT_EQ(DigestInit(o.object, nullptr, MainChooser, nullptr), kOk);
  EXPECT_EQ(DigestUpdate(o.object, in, 1, nullptr), kOk);
}

TEST(ToolkitObjects, KeyInfoIsSetOnceAndDerivedOnDemand) {
  Objects o;
  void* value = nullptr;
  EXPECT_EQ(GetKeyInfo(&value, o.key, GetKeyInfoItem), kErrNoKeyInfo);
  // This getter hands back a null type with status 0, which SetKeyInfo rejects.
  EXPECT_EQ(SetKeyInfo(o.key, RefusingKeyGetter, nullptr), kErrUnsupported);
  const Bytes raw = FromHex("0123456789abcdef");
  // DES8 is set from raw bytes, and the later GetKeyInfo converts it to a DataItem with the same 8
  // bytes.
  ASSERT_EQ(SetKeyInfo(o.key, GetKeyInfoDES8, raw.data()), kOk);
  DataItem other{};
  EXPECT_EQ(SetKeyInfo(o.key, GetKeyInfoItem, &other), kErrKeyInfoSet);

  ASSERT_EQ(GetKeyInfo(&value, o.key, GetKeyInfoItem), kOk);
  const auto* item = static_cast<DataItem*>(value);
  EXPECT_EQ(ToHex(item->data, item->len), "0123456789abcdef");
  // 0x01 0x23 ... already carry odd parity: the parity type derives and caches them.
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(GetKeyInfo(&first, o.key, GetKeyInfoDES8Parity), kOk);
  ASSERT_EQ(GetKeyInfo(&second, o.key, GetKeyInfoDES8Parity), kOk);
  // The same pointer on both calls proves the derived value is cached and not rebuilt.
  EXPECT_EQ(first, second);
  EXPECT_EQ(ToHex(static_cast<unsigned char*>(first), 8), "0123456789abcdef");
}

// Parity forcing adjusts the low bit of each byte to give odd parity. For example, 03 has two bits
// set and becomes 02, and 06 becomes 07, while 01 and 07 stay as they are. A DES8 value without
// odd parity is refused. Lengths other than 8 (5 bytes, 1 byte) fail with kErrKeyInfo.
TEST(ToolkitObjects, DESKeyInfoLengthAndParity) {
  struct Case {
    KeyInfoGetter set;
    const char* bytes;
    KeyInfoGetter get;
    int status;
    const char* value;
  };
  const Case cases[] = {
      {GetKeyInfoItem, "0102030405", GetKeyInfoDES8, kErrKeyInfo, ""},
      {GetKeyInfoItem, "0101010101010101", GetKeyInfoDES8, kOk, "0101010101010101"},
      {GetKeyInfoDES8, "0001020304050607", GetKeyInfoDES8Parity, kErrKeyInfo, ""},
      {GetKeyInfoDES8Parity, "0001020304050607", GetKeyInfoDES8Parity, kOk, "0101020204040707"},
      {GetKeyInfoDES8Parity, "0001020304050607", GetKeyInfoItem, kOk, "0101020204040707"},
      {GetKeyInfoItem, "00", GetKeyInfoDES8Parity, kErrKeyInfo, ""},
  };
  for (const Case& c : cases) {
    Objects o;
    const Bytes bytes = FromHex(c.bytes);
    DataItem item{const_cast<unsigned char*>(bytes.data()), static_cast<uint32_t>(bytes.size())};
    // The Item type takes a DataItem pointer, while the DES types take the bytes themselves.
    const void* data = c.set == GetKeyInfoItem ? static_cast<const void*>(&item) : bytes.data();
    ASSERT_EQ(SetKeyInfo(o.key, c.set, data), kOk) << c.bytes;
    void* value = nullptr;
    ASSERT_EQ(GetKeyInfo(&value, o.key, c.get), c.status) << c.bytes;
    // Failing cases end once their status matches, because value is not meaningful then.
    if (c.status != kOk) continue;
    if (c.get == GetKeyInfoItem) {
      const auto* got = static_cast<DataItem*>(value);
      EXPECT_EQ(ToHex(got->data, got->len), c.value);
    } else {
      EXPECT_EQ(ToHex(static_cast<unsigned char*>(value), 8), c.value);
    }
  }
}

TEST(ToolkitObjects, ObjectMemoryAndInfoCache) {
  Objects o;
  void* value = nullptr;
  static const char markers[40] = {};  // 40 distinct info type identities
  // An empty cache reports kErrNotAvailable for any identity.
  EXPECT_EQ(FindInCache(o.key, &value, &markers[0]), kErrNotAvailable);
  // Many additions grow both the cache and the resource list past their first sizes.
  for (int i = 0; i < 40; ++i) {
    void* block = nullptr;
    // The copy lives in memory owned by the key object, and it is then recorded in the cache under
    // its marker's address.
    ASSERT_EQ(AllocCopyInObject(o.key, &block, "secret", 6), kOk);
    ASSERT_EQ(AddInfoToCache(o.key, &markers[i], block), kOk);
  }
  // The last entry is still found after both the cache and the resource list have grown.
  ASSERT_EQ(FindInCache(o.key, &value, &markers[39]), kOk);
  EXPECT_EQ(std::string(static_cast<char*>(value), 6), "secret");
}

int g_released = 0;
void CountRelease(void* block) {
  ++g_released;
  ToolkitFree(block);
}

TEST(ToolkitObjects, ResourceListReleasesThroughReleaseFunctions) {
  g_released = 0;
  {
    ResourceList list;
    // Odd i gets CountRelease: 1, 3, …, 23 makes 12 of the 25 blocks. Even i gets no release
    // function.
    for (int i = 0; i < 25; ++i) ASSERT_EQ(list.Add(ToolkitMalloc(4), 4, i % 2 ? CountRelease : nullptr), kOk);
    // Realloc of nullptr adds a new entry, making 26. Reallocating that same entry keeps the count
    // at 26.
    void* grown = list.Realloc(nullptr, 8);
    ASSERT_NE(grown, nullptr);
    grown = list.Realloc(grown, 64);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(list.Count(), 26u);
  }
  // Only the 12 blocks registered with CountRelease are counted when the list goes out of scope.
  EXPECT_EQ(g_released, 12);
}

TEST(ToolkitObjects, ReleaseHolderReleasesOnlyWhatWasSet) {
  g_released = 0;
  { ReleaseHolder empty(CountRelease); }
  EXPECT_EQ(g_released, 0);
  {
    ReleaseHolder holder(CountRelease);
    holder.SetData(ToolkitMalloc(8));
    holder.ReleaseNow();
    holder.ReleaseNow();  // already released: nothing twice
    // New data set after ReleaseNow is released at scope end, which brings the total to 2.
    holder.SetData(ToolkitMalloc(8));
  }
  EXPECT_EQ(g_released, 2);
}

TEST(ToolkitObjects, MemoryCallbacks) {
  const unsigned char a[] = {1, 2, 0x80};
  const unsigned char b[] = {1, 2, 0x7f};
  EXPECT_EQ(ToolkitMemcmp(a, b, 0), 0);
  EXPECT_EQ(ToolkitMemcmp(a, b, 2), 0);
  // 0x80 compares above 0x7f only when bytes are read as unsigned.
  EXPECT_EQ(ToolkitMemcmp(a, b, 3), 1);  // compared unsigned
  EXPECT_EQ(ToolkitMemcmp(b, a, 3), -1);
  // A zero-byte allocation, and a realloc to zero, both still return a block.
  void* block = ToolkitMalloc(0);
  ASSERT_NE(block, nullptr);
  block = ToolkitRealloc(block, 0);
  ASSERT_NE(block, nullptr);
  ToolkitFree(block);
  ToolkitFree(nullptr);
  unsigned char overlap[6] = {1, 2, 3, 4, 5, 6};
  // The overlapping move shifts the bytes right by one, so the first byte appears twice.
  ToolkitMemmove(overlap + 1, overlap, 5);
  EXPECT_EQ(ToHex(overlap, 6), "010102030405");
}

TEST(ToolkitObjects, LowCodeTranslation) {
  // Each pair is a low code and its status. Every low code not listed with its own status (2, 8,
  // 14, 99 here) maps to 520.
  const std::pair<int, int> table[] = {{0, 0},     {1, 519},  {3, 521},  {4, 522},  {5, 524},  {6, 525},
                                       {7, 533},   {9, 535},  {10, 536}, {11, 534}, {12, 528}, {13, 527},
                                       {15, 513},  {128, 518}, {2, 520},  {8, 520},  {14, 520}, {99, 520}};
  for (auto [low, status] : table) EXPECT_EQ(LowCodeToStatus(low), status) << low;
}

}  // namespace
