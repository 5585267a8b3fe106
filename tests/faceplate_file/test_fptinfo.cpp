// fptinfo run as a process on files from the Python writer: its listing, its statuses and the
// PPM of one image.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fpt_fixtures.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using fptfixtures::WriteFpt;

// status stays -1 when popen fails, and out collects only the tool's standard output.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs fptinfo through the shell with its path in single quotes and stderr discarded, so out holds
// only the listing; callers must quote their own arguments.
ToolRun Fptinfo(const std::string& arguments) {
  const std::string command = "'" + (tavoro_program_dir() / "fptinfo").string() + "' " + arguments + " 2>/dev/null";
  ToolRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads until fread returns 0, so the whole output is taken before pclose waits for the process
  // and returns its wait status.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = testsupport::ExitCode(raw);
  return run;
}

// A layout with a tab, a backslash and a control byte in its name, and one transparent image.
const char* kDescription = R"({"second": 3, "reserved": 5, "entries": [
  {"id": 0, "text": "<name>A\tB\\C\u0001</name><transport><gap \"9,9\">"},
  {"id": 5, "type": 7, "gif": {"width": 2, "height": 1, "colors": [[250,128,3],[0,0,0]], "pixels": [0, 1], "transparent": 1}}]})";

TEST(Fptinfo, ListsWhatTheReaderHolds) {
  const fs::path path = WriteFpt("fptinfo_listing", kDescription);
  // The layout text counts 41 bytes once the escapes are undone, and it sits at offset 36, so the
  // image entry starts at 77 = 36 + 41 and runs to the end of the file.
  const size_t layoutSize = 41, imageSize = fs::file_size(path) - 36 - layoutSize;
  const ToolRun run = Fptinfo("'" + path.string() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "header 2 3 5 2\n"
                     "entry 0 0 41 36\n"
                     "entry 5 7 " + std::to_string(imageSize) + " 77\n"
                     "name A\\tB\\\\C\\x01\n"
                     "row 101 1 A\\tB\\\\C\\x01\n"
                     "row 303 3 9,9\n"
                     "string 4149 9,9\n"
                     "bitmap 385 2x1 transparent 0,0,0\n");
}

TEST(Fptinfo, WritesOneImageAsPpm) {
  const fs::path path = WriteFpt("fptinfo_ppm", kDescription);
  const fs::path ppm = path.string() + ".ppm";
  EXPECT_EQ(Fptinfo("'" + path.string() + "' 385 '" + ppm.string() + "'").status, 0);
  std::ifstream in(ppm, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The length 17, an 11-byte header and 2 pixels of 3 bytes, must be given because the second
  // pixel's zero bytes would end a C string; pixel 0 is 250,128,3 and the transparent pixel is
  // 0,0,0.
  EXPECT_EQ(bytes, std::string("P6\n2 1\n255\n\xFA\x80\x03\x00\x00\x00", 17));
  EXPECT_EQ(Fptinfo("'" + path.string() + "' 476 '" + ppm.string() + "'").status, 1);  // no image 1
  // An id that is not a number also fails with status 1.
  EXPECT_EQ(Fptinfo("'" + path.string() + "' x '" + ppm.string() + "'").status, 1);
}

TEST(Fptinfo, StatusTellsWhatOpened) {
  struct Case {
    const char* name;
    const char* description;
    int status;
  };
  // Status 2 when the file opens but its layout is missing or runs past the end; status 1 when the
  // version or the entry table is refused.
  for (const Case& c : {Case{"no_layout", R"({"entries": [{"id": 3, "hex": "00"}]})", 2},
                        Case{"layout_past_end", R"({"entries": [{"id": 0, "text": "<name>x", "size": 99}]})", 2},
                        Case{"version_1", R"({"version": 1, "entries": []})", 1},
                        Case{"table_past_end", R"({"count": 1, "entries": []})", 1}}) {
    const fs::path path = WriteFpt(std::string("fptinfo_") + c.name, c.description);
    EXPECT_EQ(Fptinfo("'" + path.string() + "'").status, c.status) << c.name;
  }
  // With no arguments, or with a file that does not exist, the status is 1.
  EXPECT_EQ(Fptinfo("").status, 1);
  EXPECT_EQ(Fptinfo("'" + (fs::path(testing::TempDir()) / "missing.fpt").string() + "'").status, 1);
}

}  // namespace
