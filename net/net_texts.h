#pragma once
// The texts the network code shows, by string id: the connection-speed names and the status
// formats. They come from the program's string table, through the loader the program hands
// over at start-up; without one, or for an id the loader lacks, a text is empty.
#include <cstdint>
#include <string>

#include "resources/player_string_ids.h"

namespace net {

// true with the text when the loader knows id.
using StringLoader = bool (*)(uint32_t id, std::string& text);
// Any thread; the loader must be callable from the user-interface thread.
void SetStringLoader(StringLoader loader);
std::string LoadText(uint32_t id);

// The string id of the connection-speed name of a stream rate in kbit/s.
uint32_t ConnectionSpeedId(uint32_t rateKbps);
std::string GetConnectionSpeedName(uint32_t rateKbps);
// "Collecting audio at %s rate" / "Collecting audio" (or the playing pair) for a rate; the
// short form for rate 0.
std::string FormatRateStatus(uint32_t atId, uint32_t plainId, uint32_t rateKbps);

}  // namespace net
