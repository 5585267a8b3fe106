/*
 * Converts between stored streaming bandwidths in kbps and the names the Connection page shows,
 * loading each name from the string resources on every call.
 */
#include "app/preferences/bandwidth_names.h"

#include "framework/resource/resource_module.h"
#include "resources/player_string_ids.h"
#include "resources/preferences_ids.h"

namespace app {

namespace {

constexpr BandwidthName kListed[] = {
    {IDS_SPEED_14_4, 14}, {IDS_SPEED_28_8_LOW, 18}, {IDS_SPEED_28_8, 20},   {IDS_SPEED_56K, 40},
    {IDS_SPEED_ISDN_1, 56}, {IDS_SPEED_ISDN_2, 112}, {IDS_SPEED_T1, 1534},
};
constexpr int kDefaultKbps = 20;
// Stored values that are shown by a name the list holds, or by one it does not.
constexpr BandwidthName kAlsoNamed[] = {{IDS_SPEED_28_8, 28}, {IDS_SPEED_CD, 192}};

}  // namespace

std::span<const BandwidthName> ListedBandwidths() { return kListed; }

// The listed table is searched first, then the extra names. So 28 finds no listed entry and shows
// the IDS_SPEED_28_8 name from the second table, and 192 shows a name the list never offers.
std::string BandwidthNameOf(int kbps) {
  for (std::span<const BandwidthName> table : {std::span<const BandwidthName>(kListed), std::span<const BandwidthName>(kAlsoNamed)})
    for (const BandwidthName& entry : table)
      if (entry.kbps == kbps) return framework::LoadText(entry.nameId);
  return {};
}

// Only the listed table is searched, so saving the name shown for a stored 28 gives back 20. An
// empty name gives kDefaultKbps, 20.
int BandwidthOfName(const std::string& name) {
  for (const BandwidthName& entry : kListed)
    if (!name.empty() && framework::LoadText(entry.nameId) == name) return entry.kbps;
  return kDefaultKbps;
}

}  // namespace app
