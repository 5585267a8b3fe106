/*
 * Registers the framework's test environment with gtest, so it is set up before every test in this
 * binary.
 */
#include "framework/framework_test_environment.h"

namespace {
// Registration happens during static initialization, before the tests run; gtest takes ownership
// of the environment.
const auto* const kDiscTreeEnvironment = ::testing::AddGlobalTestEnvironment(new frameworktest::FrameworkTestEnvironment());
}  // namespace
