// The network code's status texts: each stream rate's connection-speed name at the band edges,
// the rate status formats filled with it, and every text taken from the program's string table
// (no second copy: without a loader the texts are empty).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "net/net_texts.h"

namespace {

// The program's string table for these ids, as its resource script has it.
const std::map<uint32_t, std::string> kTableTexts = {
    {1701, "14.4 Modem"},         {1713, "28.8 Modem (Low)"},   {1702, "28.8 Modem"},
    {1708, "33.6 Modem"},         {1712, "56K Modem"},          {1703, "ISDN, single channel"},
    {1704, "ISDN, two channels"}, {1705, "T1/E1"},              {1418, "Collecting audio at %s rate"},
    {1419, "Collecting audio"},   {1420, "Playing audio at %s rate"}, {1421, "Playing audio"},
};

bool TableLoader(uint32_t id, std::string& text) {
  const auto found = kTableTexts.find(id);
  if (found == kTableTexts.end()) return false;
  text = found->second;
  return true;
}

class NetTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { net::SetStringLoader(&TableLoader); }
  void TearDown() override { net::SetStringLoader(nullptr); }
};

TEST_F(NetTextsTest, EachRateIsNamedByItsBandUpToEachEdge) {
  const struct {
    uint32_t kbps;
    const char* name;
  } cases[] = {
      {0, "14.4 Modem"},          {14, "14.4 Modem"},           {15, "28.8 Modem (Low)"}, {19, "28.8 Modem (Low)"},
      {20, "28.8 Modem"},         {23, "28.8 Modem"},           {24, "33.6 Modem"},       {31, "33.6 Modem"},
      {32, "56K Modem"},          {47, "56K Modem"},            {48, "ISDN, single channel"},
      {63, "ISDN, single channel"}, {64, "ISDN, two channels"}, {112, "ISDN, two channels"},
      {113, "T1/E1"},             {0xFFFFFFFFu, "T1/E1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kbps);
    EXPECT_EQ(net::GetConnectionSpeedName(c.kbps), c.name);
  }
}

TEST_F(NetTextsTest, RateStatusNamesTheRateOrFallsBackToTheShortForm) {
  EXPECT_EQ(net::FormatRateStatus(IDS_COLLECTING_AT, IDS_COLLECTING, 20), "Collecting audio at 28.8 Modem rate");
  EXPECT_EQ(net::FormatRateStatus(IDS_PLAYING_AT, IDS_PLAYING_AUDIO, 200), "Playing audio at T1/E1 rate");
  EXPECT_EQ(net::FormatRateStatus(IDS_PLAYING_AT, IDS_PLAYING_AUDIO, 0), "Playing audio");
}

TEST(NetTextsWithoutTable, NoTextComesFromAnywhereButTheStringTable) {
  net::SetStringLoader(nullptr);
  EXPECT_EQ(net::LoadText(IDS_SPEED_T1), "");
  EXPECT_EQ(net::FormatRateStatus(IDS_COLLECTING_AT, IDS_COLLECTING, 0), "");
}

}  // namespace
