/*
 * Registers the framework's test environment for every test in this program.
 */
#include "framework/framework_test_environment.h"

namespace {
// Google Test owns the environment, set up before any test runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment());
}  // namespace
