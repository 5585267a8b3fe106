/*
 * Registers one gtest global environment for every test in this program.
 */
#include "tests/preferences/preferences_fixture.h"

namespace {
// gtest takes ownership; registering during static initialization happens before RUN_ALL_TESTS.
const auto* const kPreferencesQt = ::testing::AddGlobalTestEnvironment(new apptest::QtEnvironment());
}  // namespace
