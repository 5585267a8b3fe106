#pragma once
// The letters the system's CD-ROM drives go by. Linux names its optical drives sr0, sr1, ...
// (as /proc/sys/dev/cdrom/info lists them); they take the letters from "D" upward in the order
// of their numbers, as a machine with one hard drive letters them. At most 23 drives (D to Z).
#include <string>
#include <vector>

namespace platform {

// One letter a drive, in order; empty without optical drives.
std::vector<char> GetCdRomDriveLetters();

// The same from the text of the kernel's CD-ROM table ("drive name:" followed by the names).
std::vector<char> CdRomDriveLettersFromInfo(const std::string& infoText);

}  // namespace platform
