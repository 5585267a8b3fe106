// Where test and benchmark programs find the fixtures and their sibling programs, found at run
// time so that no absolute path of the checkout is compiled in (a second clone then reuses the
// compiler cache). The build hands TAVORO_TEST_DATA to the sources as tavoro_test_data_dir().
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The folder of the running program (build/<preset>/bin/), empty if it cannot be told.
inline std::filesystem::path tavoro_program_dir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

// The fixtures folder: TAVORO_TEST_DATA from the environment (ctest sets it), else tests/data of
// the checkout whose build/<preset>/bin/ holds the running program.
inline const char* tavoro_test_data_dir() {
  static const std::string dir = [] {
    const char* env = std::getenv("TAVORO_TEST_DATA");
    if (env != nullptr && *env != '\0') return std::string(env);
    return (tavoro_program_dir() / "../../../tests/data").lexically_normal().string();
  }();
  return dir.c_str();
}

// A fixture's path, from its path under the fixtures folder.
inline std::string tavoro_test_data(const std::string& name) { return std::string(tavoro_test_data_dir()) + "/" + name; }

// A program built into the same folder as the running one.
inline std::string tavoro_sibling_program(const char* name) { return (tavoro_program_dir() / name).string(); }

// Where a test keeps a picture for a look after it ran: beside the test programs, never in the
// current directory (which may be the checkout).
inline std::string tavoro_test_keepsake(const std::string& name) { return (tavoro_program_dir() / name).string(); }
