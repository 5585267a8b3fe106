// The CD-ROM drives' letters from the kernel's table of optical drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cdrom_drives.h"

namespace {

using platform::CdRomDriveLettersFromInfo;

// Each case hands the parser the table's text directly: drives are ordered by the number after
// "sr", not by the order listed, and take letters from D on, so sr4 and sr2 become D and E with no
// letter left for the gap.
TEST(CdRomDrives, TheCdRomDrivesTakeTheLettersFromDInTheOrderOfTheirNumbers) {
  const char* const kHeader = "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n";
  struct Case {
    const char* name;
    std::string info;
    std::vector<char> letters;
  };
  // Thirty drives, sr29 down to sr0, against the 23 letters from D to Z: the result ends at Z.
  std::string many = std::string(kHeader) + "drive name:";
  for (int i = 29; i >= 0; --i) many += "\tsr" + std::to_string(i);
  std::vector<char> dToZ;
  for (char c = 'D'; c <= 'Z'; ++c) dToZ.push_back(c);
  // A bare "sr", "srx" and "hda" give no letter, and sr0 listed twice gives one.
  const Case cases[] = {
      {"two drives, listed highest first", std::string(kHeader) + "drive name:\t\tsr1\tsr0\ndrive speed:\t\t24\t48\n", {'D', 'E'}},
      {"one drive", std::string(kHeader) + "drive name:\t\tsr0\n", {'D'}},
      {"numbers with a gap", std::string(kHeader) + "drive name:\t\tsr4\tsr2\n", {'D', 'E'}},
      {"no drive", std::string(kHeader) + "drive name:\n", {}},
      {"no table (no CD-ROM driver)", "", {}},
      {"names that are no optical drive's", std::string(kHeader) + "drive name:\tsr\tsrx\thda\tsr0\tsr0\n", {'D'}},
      {"more drives than letters", many, dToZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CdRomDriveLettersFromInfo(c.info), c.letters);
  }
}

}  // namespace
