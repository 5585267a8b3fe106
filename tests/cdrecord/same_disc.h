#pragma once
// Compares what the player wrote to a simulated drive with what burnlist wrote for the same
// tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdrdevice/cd_image_fixture.h"
#include "cdrecord/burnlist_run.h"

namespace cdrtest {

// Every file of the player's disc equals burnlist's (the drive's log: its writing commands).
inline void ExpectSameDisc(const std::string& written, const std::string& reference) {
  const std::vector<std::string> names = dravtest::FilesIn(reference);
  std::vector<std::string> writtenNames = dravtest::FilesIn(written);
  std::erase(writtenNames, std::string("medium"));
  EXPECT_EQ(writtenNames, names);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    if (name == "commands.log") {
      EXPECT_EQ(cdrtest::WritingCommands(written + "/" + name), cdrtest::WritingCommands(reference + "/" + name));
    } else {
      EXPECT_TRUE(dravtest::ReadWhole(written + "/" + name) == dravtest::ReadWhole(reference + "/" + name));
    }
  }
}

}  // namespace cdrtest
