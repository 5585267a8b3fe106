/*
 * Installs the framework's test environment for every test in this binary.
 */
#include "framework/framework_test_environment.h"

namespace {
// gtest owns the environment; the pointer only forces registration during static initialization.
const auto* const kGateEnvironment = ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment());
}  // namespace
