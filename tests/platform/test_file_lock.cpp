// The lock every process takes around the settings file, the catalogue and the hand-over: a
// holder that never lets go holds a waiting taker up for a bounded time only.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/file_lock.h"
#include "support/registry_sandbox.h"

namespace {

using std::chrono::milliseconds;

TEST(FileLock, AWaitForALockThatIsHeldEndsAtItsBoundAndALockLetGoIsTaken) {
  testsupport::TempFolder folder;
  const std::string path = folder.Path() + "guard";
  platform::FileLock holder;
  ASSERT_TRUE(holder.Acquire(path, false));
  // Another open of the file is another holder to flock, as another process's would be.
  platform::FileLock taker;
  EXPECT_FALSE(taker.AcquireWithin(path, milliseconds{0})) << "no wait";
  EXPECT_FALSE(taker.AcquireWithin(path, milliseconds{30})) << "a held lock is not taken within the bound";
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_FALSE(taker.Held());
  holder.Release();
  EXPECT_TRUE(taker.AcquireWithin(path, milliseconds{30}));
  EXPECT_TRUE(taker.Held());
  EXPECT_FALSE(holder.Acquire(path, false)) << "the new holder has it";
}

}  // namespace
