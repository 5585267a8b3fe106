/*
 * Turns a model-table row into the drive object of that row's family, placed at the given host
 * adapter and target. For some families it also applies the row's speed settings. Each case hands
 * back its own object; a row the table does not have, or a family the switch does not name, gives
 * null.
 */
#include "cdrdevice/drive_factory.h"

#include "cdrdevice/drive_families.h"
#include "cdrdevice/model_table.h"

namespace dravik {

std::unique_ptr<CScsiCdr> CreateDriveForRow(int row, unsigned char hostAdapter, unsigned char target) {
  const ModelRow* model = ModelAt(row);
  if (!model) return nullptr;
  // HP7100, Creative4210 and Philips2600 rows take only the family's defaults; the row's speed
  // fields are not read for them.
  switch (model->family) {
    case DriveFamily::Philips2600:
      return std::make_unique<CCdrPhilips2600>(hostAdapter, target);
    case DriveFamily::Creative4210:
      return std::make_unique<CCdrCreative4210>(hostAdapter, target);
    case DriveFamily::HP7100:
      return std::make_unique<CCdrHP7100>(hostAdapter, target);
    case DriveFamily::HP8100: {
      auto drive = std::make_unique<CCdrHP8100>(hostAdapter, target);
      // A zero maxSpeedFactor in the row keeps the constructor's default of 4. For example, a
      // Plextor row holding 8 makes getAllWrtSpeeds list 8, 4, 2, 1.
      if (model->maxSpeedFactor) drive->SetMaxSpeedFactor(model->maxSpeedFactor);
      return drive;
    }
    case DriveFamily::Plextor: {
      auto drive = std::make_unique<CCdrPlextor>(hostAdapter, target);
      if (model->maxSpeedFactor) drive->SetMaxSpeedFactor(model->maxSpeedFactor);
      return drive;
    }
    case DriveFamily::Yamaha: {
      auto drive = std::make_unique<CCdrYamaha>(hostAdapter, target);
      // The Yamaha and MMC rows set twoSpeed rather than a cap. CCdrMMC inherits Yamaha's
      // getAllWrtSpeeds, so true limits both families to 2 and 1.
      drive->SetTwoSpeed(model->twoSpeed);
      return drive;
    }
    case DriveFamily::MMC: {
      auto drive = std::make_unique<CCdrMMC>(hostAdapter, target);
      drive->SetTwoSpeed(model->twoSpeed);
      return drive;
    }
  }
  // Reached only when the family matches none of the cases above.
  return nullptr;
}

}  // namespace dravik
