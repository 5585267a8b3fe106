// DDE between two ends in this process: a service registered by name and clients that connect
// to it on a topic and poke items, over the runtime folder of the test.
#include <gtest/gtest.h>

#include <condition_variable>

#include "platform/dde.h"
#include "platform/dde_frame.h"
#include "support/registry_sandbox.h"

namespace {

using testsupport::RuntimeSandbox;

// What a service was poked with, handed from its thread to the test.
struct Pokes {
  // Guards seen, since the poke handler runs on the service's thread while the test reads through
  // Seen.
  std::mutex mutex;
  std::vector<std::string> seen;  // "topic|item|format|data"

  // Connect accepts only a topic equal to one of the listed ones, compared exactly by std::find;
  // poke records every call and answers false only for the item "refused", which the client sees
  // as a failed poke.
  platform::DdeService::Handlers Handlers(std::vector<std::string> topics) {
    platform::DdeService::Handlers handlers;
    handlers.connect = [topics](const std::string& topic) {
      return std::find(topics.begin(), topics.end(), topic) != topics.end();
    };
    // The handler keeps this, so the Pokes must outlive the service; each test declares pokes
    // before the service, so the service is destroyed first.
    handlers.poke = [this](const std::string& topic, const std::string& item, uint32_t format, const std::vector<uint8_t>& data) {
      std::lock_guard<std::mutex> guard(mutex);
      seen.push_back(topic + "|" + item + "|" + std::to_string(format) + "|" + std::string(data.begin(), data.end()));
      return item != "refused";
    };
    return handlers;
  }
  // Returns a copy taken under the lock, so the test compares it without racing the service
  // thread.
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> guard(mutex);
    return seen;
  }
};

TEST(Dde, AServiceAnswersByNameInAnyCaseOnTheTopicsItAccepts) {
  RuntimeSandbox sandbox;
  Pokes pokes;
  auto service = platform::DdeService::Register("NETSCAPE", pokes.Handlers({"WWW_OpenURL", "WWW_Exit"}));
  ASSERT_TRUE(service);

  struct Case {
    const char* service;
    const char* topic;
    bool connects;
  };
  // An empty name and one reaching out of the folder with "../" are refused like an unregistered
  // name.
  const Case cases[] = {
      {"NETSCAPE", "WWW_OpenURL", true}, {"netscape", "WWW_Exit", true}, {"NETSCAPE", "WWW_Other", false},
      {"IExplore", "WWW_OpenURL", false}, {"", "WWW_OpenURL", false},    {"../NETSCAPE", "WWW_OpenURL", false},
  };
  for (const Case& c : cases) {
    // Connect yields null when no conversation is made, so comparing with nullptr gives the case's
    // expectation.
    EXPECT_EQ(platform::DdeConversation::Connect(c.service, c.topic, 5000) != nullptr, c.connects)
        << c.service << " " << c.topic;
  }
}

TEST(Dde, PokesReachTheServiceWithTheirTopicItemAndData) {
  RuntimeSandbox sandbox;
  Pokes pokes;
  auto service = platform::DdeService::Register("Browser", pokes.Handlers({"WWW_OpenURL", "WWW_Exit"}));
  ASSERT_TRUE(service);
  // The first conversation stays open while a second one talks.
  auto probe = platform::DdeConversation::Connect("browser", "WWW_OpenURL", 5000);
  auto exit = platform::DdeConversation::Connect("browser", "WWW_Exit", 5000);
  ASSERT_TRUE(probe && exit);
  // An empty data vector reaches the handler as an empty data field, hence the recorded entry
  // ending in "|".
  EXPECT_TRUE(exit->Poke(",,0xFFFFFFFF,0,,,", platform::CF_TEXT, {}, 5000));
  // The handler records this poke and then returns false, so the poke fails yet still appears in
  // Seen.
  EXPECT_FALSE(exit->Poke("refused", platform::CF_TEXT, {'x'}, 5000));
  EXPECT_TRUE(probe->Poke("http://a/", platform::CF_TEXT, {'h', 'i'}, 5000));
  // Each poke was answered, so each was seen, in order.
  EXPECT_EQ(pokes.Seen(), (std::vector<std::string>{"WWW_Exit|,,0xFFFFFFFF,0,,,|1|", "WWW_Exit|refused|1|x",
                                                    "WWW_OpenURL|http://a/|1|hi"}));
}

TEST(Dde, NoServiceMeansNoConversationAndANameIsHeldOnce) {
  RuntimeSandbox sandbox;
  EXPECT_FALSE(platform::DdeConversation::Connect("NETSCAPE", "WWW_OpenURL", 5000));
  Pokes pokes;
  {
    auto service = platform::DdeService::Register("NETSCAPE", pokes.Handlers({"WWW_OpenURL"}));
    ASSERT_TRUE(service);
    // Held names compare without case, so "netscape" is refused while "NETSCAPE" is held.
    EXPECT_FALSE(platform::DdeService::Register("netscape", pokes.Handlers({"WWW_OpenURL"})));
  }
  // Gone with its object; the name is free again.
  EXPECT_FALSE(platform::DdeConversation::Connect("NETSCAPE", "WWW_OpenURL", 5000));
  EXPECT_TRUE(platform::DdeService::Register("NETSCAPE", pokes.Handlers({"WWW_OpenURL"})));
}

TEST(Dde, ASocketLeftByAnEndedServiceIsTakenOver) {
  RuntimeSandbox sandbox;
  // A service's socket lives under tavoro/dde/ in the runtime folder, named in lower case; a plain
  // file is left where an ended service's socket would be.
  std::filesystem::create_directories(sandbox.Path() + "tavoro/dde");
  std::ofstream(sandbox.Path() + "tavoro/dde/netscape") << "stale";
  // Connecting to the leftover file fails, and Register must then replace it rather than report
  // the name as held.
  EXPECT_FALSE(platform::DdeConversation::Connect("NETSCAPE", "WWW_OpenURL", 5000));
  Pokes pokes;
  auto service = platform::DdeService::Register("NETSCAPE", pokes.Handlers({"WWW_OpenURL"}));
  ASSERT_TRUE(service);
  EXPECT_TRUE(platform::DdeConversation::Connect("NETSCAPE", "WWW_OpenURL", 5000));
}

// Every strict prefix of an encoded poke must parse as NeedMore, so a reader can wait for more
// bytes; the full buffer parses as Complete and reports all its bytes consumed.
TEST(DdeFrame, RequestsReadBackWholeAndMalformedOnesAreRefused) {
  platform::DdeRequest poke;
  poke.kind = platform::DdeRequestKind::Poke;
  poke.name = "item";
  poke.format = platform::CF_TEXT;
  poke.data = {1, 2, 3};
  const std::vector<uint8_t> bytes = platform::EncodeDdeRequest(poke);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    platform::DdeRequest read;
    size_t consumed = 0;
    EXPECT_EQ(platform::ParseDdeRequest(bytes.data(), cut, read, consumed), platform::DdeParse::NeedMore) << cut;
  }
  platform::DdeRequest read;
  size_t consumed = 0;
  ASSERT_EQ(platform::ParseDdeRequest(bytes.data(), bytes.size(), read, consumed), platform::DdeParse::Complete);
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(read.name, "item");
  EXPECT_EQ(read.data, poke.data);

  struct Damage {
    size_t at;
    uint8_t value;
  };
  // Magic, an unknown kind, a name and a data length past their bounds.
  for (const Damage& d : {Damage{0, 'X'}, Damage{4, 9}, Damage{9, 1}, Damage{18, 1}}) {
    std::vector<uint8_t> damaged = bytes;
    // Each damage changes one byte of an otherwise valid request, so Malformed can come only from
    // that byte.
    damaged[d.at] = d.value;
    EXPECT_EQ(platform::ParseDdeRequest(damaged.data(), damaged.size(), read, consumed), platform::DdeParse::Malformed) << d.at;
  }
}

}  // namespace
