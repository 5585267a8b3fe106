#pragma once
// Faceplate files and GIF images for the tests, written by fpt_writer.py from JSON descriptions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fptfixtures {

// The folder the tests write their files to: one of this process's own, since test runs of
// several checkouts share the temporary folder; made when first asked for, removed at exit.
inline std::filesystem::path TestFolder() {
  static const struct Folder {
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ignored;  // what is left behind is only litter in the temporary folder
      std::filesystem::remove_all(path, ignored);
    }
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("faceplate_file_tests_" + std::to_string(getpid()));
  } folder;
  return folder.path;
}

inline std::filesystem::path RunWriter(const std::string& name, const std::string& extension, const std::string& description,
                                       const std::string& mode) {
  const std::filesystem::path dir = TestFolder();
  const std::filesystem::path descriptionPath = dir / (name + ".json"), out = dir / (name + extension);
  std::ofstream(descriptionPath) << description;
  const std::filesystem::path script = std::filesystem::path(tavoro_test_data_dir()).parent_path() / "faceplate_file" / "fpt_writer.py";
  const std::string command =
      "/usr/bin/python3 '" + script.string() + "' " + mode + " '" + descriptionPath.string() + "' '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return out;
}

// A faceplate file as the JSON description says.
inline std::filesystem::path WriteFpt(const std::string& name, const std::string& description) {
  return RunWriter(name, ".fpt", description, "");
}

// One GIF image alone, for the tools that take image files.
inline std::filesystem::path WriteGif(const std::string& name, const std::string& image) {
  return RunWriter(name, ".gif", image, "--gif");
}

}  // namespace fptfixtures
