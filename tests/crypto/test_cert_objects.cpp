// The certificate library's owning object list.
#include <gtest/gtest.h>

#include "crypto/cert_objects.h"

namespace {

using namespace crypto;

// Counts its destructions so that ownership can be seen.
struct Tracked final : CertLibObject {
  explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
  ~Tracked() override { ++*m_destroyed; }
  int* m_destroyed;
};

TEST(ObjectList, GrowsInStepsOfEightAndClampsInsertions) {
  int destroyed = 0;
  {
    ObjectList list;
    EXPECT_EQ(list.Get(0), nullptr);  // no array yet
    CertLibObject* items[10];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.Append(items[i] = new Tracked(&destroyed)), static_cast<uint32_t>(i));
    EXPECT_EQ(list.Capacity(), 8u);
    EXPECT_EQ(list.Append(items[8] = new Tracked(&destroyed)), 8u);
    EXPECT_EQ(list.Capacity(), 16u);
    EXPECT_EQ(list.Insert(items[9] = new Tracked(&destroyed), 0), 0u);
    EXPECT_EQ(list.Get(1), items[0]);  // later items moved up

    CertLibObject* removed = list.Remove(1);
    EXPECT_EQ(removed, items[0]);
    EXPECT_EQ(list.Get(1), items[1]);
    EXPECT_EQ(list.Remove(50), nullptr);
    CertLibDestroyObject(&removed);
    EXPECT_EQ(removed, nullptr);
    EXPECT_EQ(destroyed, 1);
    list.RemoveDestroy(0);
    EXPECT_EQ(destroyed, 2);
    list.Clear(false);  // hands nothing back: the caller keeps what it still holds
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 16u);
    for (int i = 1; i < 9; ++i) delete items[i];
  }
  EXPECT_EQ(destroyed, 10);

  ObjectList small;
  int kept = 0;
  for (int i = 0; i < 3; ++i) small.Append(new Tracked(&kept));
  auto* last = new Tracked(&kept);
  EXPECT_EQ(small.Insert(last, 100), 3u);
  EXPECT_EQ(small.Get(3), last);
  small.Clear(true);
  EXPECT_EQ(kept, 4);
}

// Positions past 16 bits are positions, not failures: the 65536th item once came back as
// the failure value, and its caller destroyed it while the list still held it.
TEST(ObjectList, PositionsBeyondSixteenBitsAreNotFailures) {
  int destroyed = 0;
  {
    ObjectList list;
    for (uint32_t i = 0; i < 70000; ++i) {
      const uint32_t position = list.Append(new Tracked(&destroyed));
      ASSERT_EQ(position, i);
      ASSERT_NE(position, kObjectListFailed);
    }
    EXPECT_EQ(list.Count(), 70000u);
    EXPECT_GE(list.Capacity(), 70000u);
  }
  EXPECT_EQ(destroyed, 70000);
}

TEST(CertLibMemory, DupAndFreeZero) {
  const unsigned char bytes[] = {1, 2, 3};
  unsigned char* copy = CertLibDup(bytes, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy[2], 3);
  CertLibFreeZero(&copy, 3);
  EXPECT_EQ(copy, nullptr);
  CertLibFreeZero(&copy, 3);  // nothing for a null pointer
  unsigned char* zeroed = CertLibAllocZero(4);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(zeroed[0] | zeroed[1] | zeroed[2] | zeroed[3], 0);
  CertLibFreeZero(&zeroed, 4);
  CertLibObject* none = nullptr;
  CertLibDestroyObject(&none);
  CertLibDestroyObject(nullptr);
}

}  // namespace
