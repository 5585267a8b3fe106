/*
 * Holds the fixed table of simulated drive models and looks them up by name, ignoring ASCII case.
 * Each entry gives a model's name, the INQUIRY vendor, product and revision strings that
 * SimBackend copies into its answer, and the command family its recorder imitates; several models
 * share one family. The table is static, so the pointers returned stay valid for the life of the
 * program.
 */
#include "platform/aspi/sim_drive_table.h"

#include <iterator>

#include "platform/ascii_case.h"

namespace aspi {

namespace {

// Vendor and product as the drives themselves answer INQUIRY (blank padded to 8 and 16).
constexpr SimDriveModel kModels[] = {
    {"PhilipsCDD2600", "PHILIPS ", "CDD2600         ", "1.07", "Philips2600"},
    {"Creative4210", "CREATIVE", "CDR4210         ", "1.00", "Creative4210"},
    {"HP6020", "HP      ", "CD-Writer 6020  ", "1.07", "Philips2600"},
    {"HP7100", "HP      ", "CD-Writer+ 7100 ", "3.01", "HP7100"},
    {"PhilipsCDD3610", "PHILIPS ", "CDD3610 CD-R/RW ", "3.01", "HP7100"},
    {"PlextorPXR412C", "PLEXTOR ", "CD-R   PX-R412C ", "1.04", "Plextor"},
    {"HP7200", "HP      ", "CD-Writer+ 7200 ", "3.01", "HP7100"},
    {"YamahaCRW4260", "YAMAHA  ", "CRW4260         ", "1.0q", "Yamaha"},
    {"HP8100", "HP      ", "CD-Writer+ 8100 ", "1.0g", "HP8100"},
    {"YamahaCDR400t", "YAMAHA  ", "CDR400t         ", "1.0k", "Yamaha"},
    {"YamahaCDR200t", "YAMAHA  ", "CDR200t         ", "1.0k", "Yamaha"},
    {"YamahaCDR400c", "YAMAHA  ", "CDR400c         ", "1.0k", "Yamaha"},
    {"YamahaCDR401c", "YAMAHA  ", "CDR401c         ", "1.0k", "Yamaha"},
    {"YamahaCDR401t", "YAMAHA  ", "CDR401t         ", "1.0k", "Yamaha"},
    {"YamahaCRW2260", "YAMAHA  ", "CRW2260         ", "1.0f", "Yamaha"},
    {"YamahaCRW4001", "YAMAHA  ", "CRW4001         ", "1.0f", "Yamaha"},
    {"YamahaCRW4261", "YAMAHA  ", "CRW4261         ", "1.0f", "Yamaha"},
    {"YamahaCRW2216E", "YAMAHA  ", "CRW2216E        ", "1.0d", "MMC"},
    {"YamahaCRW2216S", "YAMAHA  ", "CRW2216S        ", "1.0d", "Yamaha"},
    {"YamahaCRW4216E", "YAMAHA  ", "CRW4216E        ", "1.0d", "MMC"},
    {"YamahaCRW4216S", "YAMAHA  ", "CRW4216S        ", "1.0d", "Yamaha"},
    {"HP8200", "HP      ", "CD-Writer+ 8200 ", "1.0c", "HP8100"},
    {"HP7500", "HP      ", "CD-Writer+ 7500 ", "1.0c", "HP8100"},
    {"PlextorPX-W4220T", "PLEXTOR ", "CD-R   PX-W4220T", "1.02", "Plextor"},
    {"PlextorPX-R820T", "PLEXTOR ", "CD-R   PX-R820T ", "1.03", "Plextor"},
    {"PlextorPX-W8220T", "PLEXTOR ", "CD-R   PX-W8220T", "1.00", "Plextor"},
    {"YamahaCRW4416S", "YAMAHA  ", "CRW4416S        ", "1.0b", "Yamaha"},
    {"PhilipsPCA460RW", "PHILIPS ", "PCA460RW        ", "1.0b", "HP8100"},
    {"YamahaCRW4416E", "YAMAHA  ", "CRW4416E        ", "1.0b", "MMC"},
    {"PhilipsOmniwriter26", "PHILIPS ", "OMNIWRITER26    ", "1.0b", "Yamaha"},
    // A recorder of today: speaks MMC but is not one of the supported models.
    {"ModernMMC", "TAVORO  ", "DVDRW MODERN    ", "2.00", "ModernMMC"},
};

}  // namespace

// Returns the first entry whose name matches; the names in the table differ even when case is
// ignored, so no other entry could match.
const SimDriveModel* FindSimDriveModel(const std::string& name) {
  for (const auto& model : kModels)
    if (platform::EqualsIgnoringAsciiCase(model.name, name)) return &model;
  return nullptr;
}

// The returned pointer is the start of the static table, and count receives its number of entries.
const SimDriveModel* SimDriveModels(int* count) {
  *count = static_cast<int>(std::size(kModels));
  return kModels;
}

}  // namespace aspi
