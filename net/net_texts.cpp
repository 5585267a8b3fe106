#include "net/net_texts.h"

#include <atomic>
#include <cstdio>

namespace net {

namespace {

std::atomic<StringLoader> g_loader{nullptr};

// Upper bounds of the rate bands, in kbit/s, and their names.
struct SpeedBand {
  uint32_t upTo;
  uint32_t id;
};
constexpr SpeedBand kSpeedBands[] = {
    {14, IDS_SPEED_14_4}, {19, IDS_SPEED_28_8_LOW}, {23, IDS_SPEED_28_8}, {31, IDS_SPEED_33_6},
    {47, IDS_SPEED_56K},  {63, IDS_SPEED_ISDN_1},   {112, IDS_SPEED_ISDN_2},
};

}  // namespace

void SetStringLoader(StringLoader loader) { g_loader.store(loader); }

std::string LoadText(uint32_t id) {
  std::string text;
  if (StringLoader loader = g_loader.load(); loader && loader(id, text)) return text;
  return {};
}

uint32_t ConnectionSpeedId(uint32_t rateKbps) {
  for (const SpeedBand& band : kSpeedBands)
    if (rateKbps <= band.upTo) return band.id;
  return IDS_SPEED_T1;
}

std::string GetConnectionSpeedName(uint32_t rateKbps) { return LoadText(ConnectionSpeedId(rateKbps)); }

std::string FormatRateStatus(uint32_t atId, uint32_t plainId, uint32_t rateKbps) {
  if (rateKbps == 0) return LoadText(plainId);
  // The format comes from a string table: only its one "%s" is filled, nothing else is read.
  const std::string format = LoadText(atId);
  const std::string name = GetConnectionSpeedName(rateKbps);
  const size_t mark = format.find("%s");
  if (mark == std::string::npos) return format;
  return format.substr(0, mark) + name + format.substr(mark + 2);
}

}  // namespace net
