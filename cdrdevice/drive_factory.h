#pragma once
// Creates the drive object of a model-table row's family at a bus position, with the row's
// speed limits applied.
#include <memory>

#include "cdrdevice/scsi_cdr.h"

namespace dravik {

// Null for a row outside the table.
std::unique_ptr<CScsiCdr> CreateDriveForRow(int row, unsigned char hostAdapter, unsigned char target);

}  // namespace dravik
