#pragma once
// The drives the simulated bus can hold: the INQUIRY strings each model answers with and the
// command family it speaks.
#include <string>

namespace aspi {

struct SimDriveModel {
  const char* name;      // the model's display name without blanks, e.g. "HP8100"
  const char* vendor;    // 8 characters, blank padded, as INQUIRY bytes 8 to 15
  const char* product;   // 16 characters, blank padded, as INQUIRY bytes 16 to 31
  const char* revision;  // 4 characters, INQUIRY bytes 32 to 35
  const char* family;    // "Philips2600", "Creative4210", "HP7100", "HP8100", "Plextor", "Yamaha", "MMC"
};

// The model of that name, case ignored; null when there is none.
const SimDriveModel* FindSimDriveModel(const std::string& name);
// Every model, for tests; count through the second argument.
const SimDriveModel* SimDriveModels(int* count);

}  // namespace aspi
