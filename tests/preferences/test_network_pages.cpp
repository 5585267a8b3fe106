// The Connection, Firewall and Performance pages: what each shows for stored values, what OK
// stores, and the values they refuse, which keep the whole sheet from storing.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "framework/combo_box.h"
#include "framework/slider_ctrl.h"
#include "resources/preferences_ids.h"
#include "tests/preferences/preferences_fixture.h"

namespace {

using preferencestest::Keys;
using preferencestest::PreferencesTest;

// Indexes of the sheet's pages; 0 is General.
constexpr int kConnectionPage = 1, kFirewallPage = 2, kPerformancePage = 3;

// Index 2, 28.8 Modem, stands for 20; a stored rate not in the list shows index 2, so 192 becomes
// 20 on OK.
TEST_F(PreferencesTest, ConnectionListsSevenNamesAndStoresTheRateOfTheOneShown) {
  const std::vector<std::string> names{"14.4 Modem",           "28.8 Modem (Low)",   "28.8 Modem", "56K Modem",
                                       "ISDN, single channel", "ISDN, two channels", "T1/E1"};
  const struct {
    int stored;
    int selected;
    int after;
  } cases[] = {{14, 0, 14},   {18, 1, 18}, {40, 3, 40},  {56, 4, 56},  {112, 5, 112}, {1534, 6, 1534},
               {20, 2, 20},   {28, 2, 20}, {192, 2, 20}, {0, 2, 20},   {999, 2, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    Store({{"Streaming Bandwidth", c.stored}});
    Open(kConnectionPage);
    framework::CComboBox list(Field(IDC_BANDWIDTH));
    std::vector<std::string> shown;
    for (int i = 0; i < list.GetCount(); ++i) shown.push_back(list.GetLBText(i));
    EXPECT_EQ(shown, names);
    EXPECT_EQ(list.GetCurSel(), c.selected);
    // No control is touched, yet a stored rate outside the list comes back as 20, the rate of the
    // name shown.
    ASSERT_TRUE(PressOkAndApply());
    EXPECT_EQ(StoredInt("Streaming Bandwidth"), c.after);
  }
}

// Only General is shown, so 192, which the Connection page would turn into 20, and the other
// values stay as stored.
TEST_F(PreferencesTest, APageNeverShownStoresNothing) {
  Store({{"Streaming Bandwidth", 192}, {"Use Proxy", 7}, {"Buffer MS", 500}});
  Open(0);
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(StoredInt("Streaming Bandwidth"), 192);
  EXPECT_EQ(StoredInt("Use Proxy"), 7);
  EXPECT_EQ(StoredInt("Buffer MS"), 500);
}

// Index 3, 56K Modem, stores 40, and UDP stores Protocol 1. The second sheet sets TCP, the value
// first stored; it must still be written, and the settings object then reports no change pending.
TEST_F(PreferencesTest, EverySheetStoresWhatItShowsAfterSeveralValuesChangedAtOnce) {
  // Two values changed by one sheet, then the later one changed back by the next sheet.
  Store({{"Streaming Bandwidth", 20}, {"Protocol", 2}});
  Open(kConnectionPage);
  framework::CComboBox(Field(IDC_BANDWIDTH)).SetCurSel(3);
  Field(IDC_PROTOCOL_UDP)->Click();
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(StoredInt("Streaming Bandwidth"), 40);
  EXPECT_EQ(StoredInt("Protocol"), 1);

  Open(kConnectionPage);
  Field(IDC_PROTOCOL_TCP)->Click();
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(StoredInt("Protocol"), 2) << "a value changed back is stored too";
  EXPECT_EQ(Settings().GetProtocol(), 2);
  EXPECT_FALSE(Settings().IsChanged()) << "nothing is left for a later check";
}

// A stored number that matches no radio ticks none and is stored back unchanged when OK saves the
// page.
TEST_F(PreferencesTest, RadiosShowTheStoredChoiceAndANumberOutsideThemIsKept) {
  const struct {
    int page;
    const char* entry;
    int stored;
    std::vector<unsigned> radios;
    int checked;  // index into radios, -1 for none
  } cases[] = {
      {kConnectionPage, "Protocol", 1, {IDC_PROTOCOL_UDP, IDC_PROTOCOL_TCP}, 0},
      {kConnectionPage, "Protocol", 2, {IDC_PROTOCOL_UDP, IDC_PROTOCOL_TCP}, 1},
      {kConnectionPage, "Protocol", 7, {IDC_PROTOCOL_UDP, IDC_PROTOCOL_TCP}, -1},
      {kFirewallPage, "Use Proxy", 0, {IDC_PROXY_NONE, IDC_PROXY_HTTP, IDC_PROXY_ENABLE}, 0},
      {kFirewallPage, "Use Proxy", 1, {IDC_PROXY_NONE, IDC_PROXY_HTTP, IDC_PROXY_ENABLE}, 1},
      {kFirewallPage, "Use Proxy", -1, {IDC_PROXY_NONE, IDC_PROXY_HTTP, IDC_PROXY_ENABLE}, -1},
      {kFirewallPage, "Use Proxy", 3, {IDC_PROXY_NONE, IDC_PROXY_HTTP, IDC_PROXY_ENABLE}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.stored));
    Store({{c.entry, c.stored}});
    Open(c.page);
    for (size_t i = 0; i < c.radios.size(); ++i) EXPECT_EQ(Field(c.radios[i])->GetCheck(), static_cast<int>(i) == c.checked ? 1 : 0);
    // A change elsewhere on the page makes OK save.
    Field(c.page == kConnectionPage ? IDC_DATA_PORT : IDC_PROXY_PORT)->SetText("4321");
    ASSERT_TRUE(PressOkAndApply());
    EXPECT_EQ(StoredInt(c.entry), c.stored);
    // IDC_DATA_PORT feeds UDP Port and IDC_PROXY_PORT feeds Proxy Port.
    EXPECT_EQ(StoredInt(c.page == kConnectionPage ? "UDP Port" : "Proxy Port"), 4321);
  }
}

// Each port field takes 0, 1, 65535, 65536 and an empty text. The buffer slider on another page is
// moved to 5000 first, so a refusal can be seen to keep every page from storing.
TEST_F(PreferencesTest, PortsOutsideOneTo65535AreRefusedAndNothingIsStored) {
  const struct {
    int page;
    unsigned field;
    const char* entry;
  } ports[] = {{kConnectionPage, IDC_DATA_PORT, "UDP Port"}, {kFirewallPage, IDC_PROXY_PORT, "Proxy Port"}};
  const struct {
    const char* typed;
    bool taken;
  } texts[] = {{"0", false}, {"1", true}, {"65535", true}, {"65536", false}, {"", false}};
  for (const auto& port : ports)
    for (const auto& text : texts) {
      SCOPED_TRACE(std::string(port.entry) + " \"" + text.typed + "\"");
      // Both values are set again on each pass, so a taken case leaves no trace on the next.
      Store({{port.entry, 18888}, {"Buffer MS", 2000}});
      Open(kPerformancePage);
      framework::CSliderCtrl(Field(IDC_BUFFER_SIZE)).SetPos(5000);
      Show(port.page);
      Field(port.field)->SetText(text.typed);
      std::vector<std::string> asked;
      // ended is whether OK closed the sheet; a refused text keeps it open on the field's page
      // with the field focused.
      const bool ended = PressOk(&asked);
      EXPECT_EQ(ended, text.taken);
      if (ended) {
        m_app->ApplyEditedSettings();
        EXPECT_TRUE(asked.empty());
        // Only 1 and 65535 reach here, so stoi reads the number back.
        EXPECT_EQ(StoredInt(port.entry), std::stoi(text.typed));
        EXPECT_EQ(StoredInt("Buffer MS"), 5000);
      } else {
        EXPECT_EQ(Keys(asked), std::vector<std::string>{"box:0"}) << "the framework's message names the field's rule";
        EXPECT_EQ(m_sheet->GetActiveIndex(), port.page);
        EXPECT_EQ(framework::CWnd::GetFocus(), Field(port.field));
        m_app->ApplyEditedSettings();
        EXPECT_EQ(StoredInt(port.entry), 18888);
        EXPECT_EQ(StoredInt("Buffer MS"), 2000) << "no page stores while one refuses";
      }
    }
}

// With no proxy or HTTP chosen, an emptied host is accepted and stored empty, and the chosen radio
// stores 0 or 1.
TEST_F(PreferencesTest, AnEnabledProxyNeedsAHostAndTheRefusalKeepsEveryPageUnstored) {
  const struct {
    unsigned choice;
    int stored;
  } taken[] = {{IDC_PROXY_NONE, 0}, {IDC_PROXY_HTTP, 1}};
  for (const auto& c : taken) {
    SCOPED_TRACE(c.choice);
    Store({{"Use Proxy", 2}}, {{"Proxy Name", "relay"}});
    Open(kFirewallPage);
    EXPECT_EQ(Field(IDC_PROXY_HOST)->GetText(), "relay");
    Field(IDC_PROXY_HOST)->SetText("");
    Field(c.choice)->Click();
    std::vector<std::string> asked;
    ASSERT_TRUE(PressOkAndApply(&asked));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(StoredInt("Use Proxy"), c.stored);
    EXPECT_EQ(StoredText("Proxy Name"), "");
  }

  // Three pages are changed, the proxy enabled with no host and page 0 shown: OK is refused with
  // box:3049, the sheet turns to the Firewall page and focuses the host, and nothing is stored.
  Store({{"Use Proxy", 0}, {"Buffer MS", 2000}, {"Streaming Bandwidth", 14}}, {{"Proxy Name", ""}});
  Open(kPerformancePage);
  framework::CSliderCtrl(Field(IDC_BUFFER_SIZE)).SetPos(7000);
  Show(kConnectionPage);
  framework::CComboBox(Field(IDC_BANDWIDTH)).SetCurSel(6);
  Show(kFirewallPage);
  Field(IDC_PROXY_ENABLE)->Click();
  Show(0);
  std::vector<std::string> asked;
  EXPECT_FALSE(PressOk(&asked));
  EXPECT_EQ(Keys(asked), std::vector<std::string>{"box:3049"});
  EXPECT_EQ(m_sheet->GetActiveIndex(), kFirewallPage);
  EXPECT_EQ(framework::CWnd::GetFocus(), Field(IDC_PROXY_HOST));
  m_app->ApplyEditedSettings();
  EXPECT_EQ(StoredInt("Use Proxy"), 0);
  EXPECT_EQ(StoredInt("Buffer MS"), 2000);
  EXPECT_EQ(StoredInt("Streaming Bandwidth"), 14);

  // A host typed now lets the same sheet store every page.
  Field(IDC_PROXY_HOST)->SetText("RELAY");
  // The same sheet, now with a host, stores every page's change: index 6, T1/E1, gives 1534, and
  // the enabled proxy gives 2.
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(StoredInt("Use Proxy"), 2);
  EXPECT_EQ(StoredText("Proxy Name"), "RELAY");
  EXPECT_EQ(StoredInt("Buffer MS"), 7000);
  EXPECT_EQ(StoredInt("Streaming Bandwidth"), 1534);
}

// Keys are sent one by one as lowercase text; the field shows them in capitals, so the edit
// changes the case itself, and OK stores what it shows.
TEST_F(PreferencesTest, TheHostNameIsTypedInCapitalsAndStoredSo) {
  Store({{"Use Proxy", 2}}, {{"Proxy Name", ""}});
  Open(kFirewallPage);
  QWidget* edit = Field(IDC_PROXY_HOST)->Widget();
  for (char c : std::string("proxy.lan")) {
    const QString text(QChar::fromLatin1(c));
    // Letter key codes run in order from Key_A, so c - 'a' picks the code for each letter; the
    // period has its own.
    QKeyEvent press(QEvent::KeyPress, c == '.' ? Qt::Key_Period : Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(Field(IDC_PROXY_HOST)->GetText(), "PROXY.LAN");
  ASSERT_TRUE(PressOkAndApply());
  EXPECT_EQ(StoredText("Proxy Name"), "PROXY.LAN");
}

// The bar clamps stored values: 500 shows 1000 and 20000 shows 12000, and OK stores the clamped
// value. The label rounds to tenths and drops .0, so 2449 reads 2.4, 4980 reads 5 and 1020 reads
// 1, with Second singular at 1.
TEST_F(PreferencesTest, TheBufferTrackbarRunsOneToTwelveSecondsAndTheTradeoffShowsItsRadio) {
  const struct {
    int stored;
    int shown;
    int after;
    const char* label;
  } buffers[] = {{500, 1000, 1000, "1 Second"},
                 {1000, 1000, 1000, "1 Second"},
                 {1020, 1020, 1020, "1 Second"},
                 {2500, 2500, 2500, "2.5 Seconds"},
                 {2449, 2449, 2449, "2.4 Seconds"},
                 {4980, 4980, 4980, "5 Seconds"},
                 {12000, 12000, 12000, "12 Seconds"},
                 {20000, 12000, 12000, "12 Seconds"}};
  for (const auto& c : buffers) {
    SCOPED_TRACE("buffer " + std::to_string(c.stored));
    Store({{"Buffer MS", c.stored}});
    Open(kPerformancePage);
    framework::CSliderCtrl bar(Field(IDC_BUFFER_SIZE));
    EXPECT_EQ(bar.GetRangeMin(), 1000);
    EXPECT_EQ(bar.GetRangeMax(), 12000);
    EXPECT_EQ(bar.GetNumTics(), 12);
    // An arrow key moves the thumb a second, Page Up and Down three; the length it stands at
    // reads under the bar.
    EXPECT_EQ(bar.SetLineSize(1000), 1000);
    EXPECT_EQ(bar.GetPageSize(), 3000);
    EXPECT_EQ(bar.GetPos(), c.shown);
    EXPECT_EQ(Field(IDC_BUFFER_SECONDS)->GetWindowText(), c.label);
    ASSERT_TRUE(PressOkAndApply());
    EXPECT_EQ(StoredInt("Buffer MS"), c.after);
  }
  // Quality ticked means tradeoff 1. The other radio is clicked, the page left and shown again,
  // and the choice still stands and is stored.
  for (int tradeoff : {0, 1}) {
    SCOPED_TRACE("tradeoff " + std::to_string(tradeoff));
    Store({{"Performance Tradeoff", tradeoff}});
    Open(kPerformancePage);
    EXPECT_EQ(Field(IDC_BETTER_QUALITY)->GetCheck(), tradeoff);
    EXPECT_EQ(Field(IDC_BETTER_PERFORMANCE)->GetCheck(), 1 - tradeoff);
    // The other choice, kept while another page is looked at.
    Field(tradeoff ? IDC_BETTER_PERFORMANCE : IDC_BETTER_QUALITY)->Click();
    Show(kConnectionPage);
    Show(kPerformancePage);
    EXPECT_EQ(Field(IDC_BETTER_QUALITY)->GetCheck(), 1 - tradeoff);
    ASSERT_TRUE(PressOkAndApply());
    EXPECT_EQ(StoredInt("Performance Tradeoff"), 1 - tradeoff);
  }
}

}  // namespace
