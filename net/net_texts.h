#pragma once
// The texts the network code shows, by string id: the connection-speed names and the status
// formats. The program hands over its string loader at start-up (its faceplate may replace a
// text); without one, or for an id the loader lacks, the built-in English text is used.
#include <cstdint>
#include <string>

namespace net {

inline constexpr uint32_t IDS_SPEED_14_4 = 1701;
inline constexpr uint32_t IDS_SPEED_28_8 = 1702;
inline constexpr uint32_t IDS_SPEED_ISDN_1 = 1703;
inline constexpr uint32_t IDS_SPEED_ISDN_2 = 1704;
inline constexpr uint32_t IDS_SPEED_T1 = 1705;
inline constexpr uint32_t IDS_SPEED_33_6 = 1708;
inline constexpr uint32_t IDS_SPEED_56K = 1712;
inline constexpr uint32_t IDS_SPEED_28_8_LOW = 1713;
inline constexpr uint32_t IDS_COLLECTING_AT = 1418;
inline constexpr uint32_t IDS_COLLECTING = 1419;
inline constexpr uint32_t IDS_PLAYING_AT = 1420;
inline constexpr uint32_t IDS_PLAYING_AUDIO = 1421;
inline constexpr uint32_t IDS_WAITING_FOR_REPLY = 1412;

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
