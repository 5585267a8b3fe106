/*
 * Registers the framework's test environment with gtest before the tests run.
 */
#include "framework/framework_test_environment.h"

namespace {
// Kept only so the registration runs during static initialization; gtest owns the environment.
const auto* const kRecordScreenEnvironment = ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment());
}  // namespace
