// The decoder stage's element base answers "not supported" until a subclass implements it.
#include <gtest/gtest.h>

#include "engine/transform_element.h"

namespace engine {
namespace {

TEST(FilterTransformElement, DefaultsAreNotSupported) {
  CTransformElement element(nullptr);
  CMediaFormat format;
  const uint8_t blob[1] = {1};
  EXPECT_EQ(element.Configure(blob, 1, format), kErrNotSupported);
  EXPECT_EQ(element.Reserved(nullptr), kErrNotSupported);
  EXPECT_EQ(element.GetOutputFormat(&format), kErrNotSupported);
  EXPECT_EQ(element.MsToBytes(1000), kErrNotSupported);
  element.SetStartTime(5);  // ignored
  element.SetEndTime(5);
  EXPECT_EQ(element.GetOwner(), nullptr);
}

}  // namespace
}  // namespace engine
