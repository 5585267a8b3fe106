/*
 * Registers the framework's global test environment with GoogleTest, before any test runs.
 */
#include "framework/framework_test_environment.h"

namespace {
// GoogleTest owns the environment; the constant only forces registration during static
// initialization.
const auto* const kRecordPageEnvironment = ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment());
}  // namespace
