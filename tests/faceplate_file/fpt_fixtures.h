#pragma once
// Faceplate files for the tests, written by fpt_writer.py from a JSON description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fptfixtures {

inline std::filesystem::path WriteFpt(const std::string& name, const std::string& spec) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "faceplate_file_tests";
  std::filesystem::create_directories(dir);
  const std::filesystem::path specPath = dir / (name + ".json"), out = dir / (name + ".fpt");
  std::ofstream(specPath) << spec;
  const std::filesystem::path script = std::filesystem::path(tavoro_test_data_dir()).parent_path() / "faceplate_file" / "fpt_writer.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + specPath.string() + "' '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

}  // namespace fptfixtures
