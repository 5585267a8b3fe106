#pragma once
// The streaming bandwidths the Connection page offers by name, and the names of stored values.
#include <span>
#include <string>

namespace app {

struct BandwidthName {
  unsigned nameId;  // string id
  int kbps;         // stored as "Streaming Bandwidth"
};

// The names the page's list shows, in its order.
std::span<const BandwidthName> ListedBandwidths();

// The name shown for a stored value; empty for a value that has none.
std::string BandwidthNameOf(int kbps);
// The value a chosen name stores; a text that is no listed name stores the default rate.
int BandwidthOfName(const std::string& name);

}  // namespace app
