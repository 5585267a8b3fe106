/*
 * Holds the fixed table of 30 recorder models that MatchModel walks from row 0. It takes the first
 * row whose vendor and product strings are prefixes of the INQUIRY answer's fields, so a shorter
 * product placed earlier would shadow a longer one. Each row also names the DriveFamily that
 * drives the model, a speed cap where nonzero (2 in one row, 8 in two), and whether only factors 2
 * and 1 are listed. MatchModel returns the matched row's index as the model number.
 */
#include "cdrdevice/model_table.h"

namespace dravik {

namespace {

using F = DriveFamily;

// Rows in matching order: the first row whose vendor and product begin the drive's strings wins.
constexpr ModelRow kModels[kModelCount] = {
    {"PHILIPS ", "CDD2600", "Philips CDD2600", F::Philips2600, 0, false},
    {"CREATIVE", "CDR4210", "Creative  4210", F::Creative4210, 0, false},
    {"HP      ", "CD-Writer 6020", "HP 6020", F::Philips2600, 0, false},
    {"HP      ", "CD-Writer+ 7100", "HP 7100", F::HP7100, 0, false},
    {"PHILIPS ", "CDD3610 CD-R/RW", "Philips CDD3610", F::HP7100, 0, false},
    {"PLEXTOR ", "CD-R   PX-R412C", "Plextor PXR412C", F::Plextor, 0, false},
    {"HP      ", "CD-Writer+ 7200", "HP 7200", F::HP7100, 0, false},
    {"YAMAHA  ", "CRW4260", "Yamaha CRW4260", F::Yamaha, 0, false},
    {"HP      ", "CD-Writer+ 8100", "HP 8100", F::HP8100, 0, false},
    {"YAMAHA  ", "CDR400t", "Yamaha CDR400t", F::Yamaha, 0, false},
    {"YAMAHA  ", "CDR200t", "Yamaha CDR200t", F::Yamaha, 0, true},
    {"YAMAHA  ", "CDR400c", "Yamaha CDR400c", F::Yamaha, 0, false},
    {"YAMAHA  ", "CDR401c", "Yamaha CDR401c", F::Yamaha, 0, false},
    {"YAMAHA  ", "CDR401t", "Yamaha CDR401t", F::Yamaha, 0, false},
    {"YAMAHA  ", "CRW2260", "Yamaha CRW2260", F::Yamaha, 0, true},
    {"YAMAHA  ", "CRW4001", "Yamaha CRW4001", F::Yamaha, 0, false},
    {"YAMAHA  ", "CRW4261", "Yamaha CRW4261", F::Yamaha, 0, false},
    {"YAMAHA  ", "CRW2216E", "Yamaha CRW2216E", F::MMC, 0, true},
    {"YAMAHA  ", "CRW2216S", "Yamaha CRW2216S", F::Yamaha, 0, true},
    {"YAMAHA  ", "CRW4216E", "Yamaha CRW4216E", F::MMC, 0, false},
    {"YAMAHA  ", "CRW4216S", "Yamaha CRW4216S", F::Yamaha, 0, false},
    {"HP      ", "CD-Writer+ 8200", "HP 8200", F::HP8100, 0, false},
    {"HP      ", "CD-Writer+ 7500", "HP 7500", F::HP8100, 2, false},
    {"PLEXTOR ", "CD-R   PX-W4220T", "Plextor PX-W4220T", F::Plextor, 0, false},
    {"PLEXTOR ", "CD-R   PX-R820T", "Plextor PX-R820T", F::Plextor, 8, false},
    {"PLEXTOR ", "CD-R   PX-W8220T", "Plextor PX-W8220T", F::Plextor, 8, false},
    {"YAMAHA  ", "CRW4416S", "Yamaha CRW4416S", F::Yamaha, 0, false},
    {"PHILIPS ", "PCA460RW", "Philips PCA460RW", F::HP8100, 0, false},
    {"YAMAHA  ", "CRW4416E", "Yamaha CRW4416E", F::MMC, 0, false},
    {"PHILIPS ", "OMNIWRITER26", "Philips Omniwriter26", F::Yamaha, 0, true},
};

}  // namespace

// Bounds-checked lookup: any row outside 0..29, e.g. -1 or 30, gives null. MatchModel loops only
// within 0..kModelCount-1, so it always gets a row.
const ModelRow* ModelAt(int row) { return row >= 0 && row < kModelCount ? &kModels[row] : nullptr; }

}  // namespace dravik
