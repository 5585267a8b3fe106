// The owner of media objects: children kept in order through growth and removal, every child
// stopped and closed in order, error texts cut to the caller's buffer, and the client
// identification string built once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_errors.h"
#include "engine/media_object.h"
#include "engine/service_base.h"

namespace {

// Points at the running fixture's log between SetUp and TearDown and is null otherwise, so a
// LoggedMedia may only be stopped, closed or destroyed inside a ServiceBaseTest.
std::vector<std::string>* g_log = nullptr;

// Writes each stop, close and deletion with its name to the shared log, so a test can compare the
// order in which the service visits its children with an expected list.
class LoggedMedia : public engine::CMediaObject {
 public:
  explicit LoggedMedia(std::string name) : m_name(std::move(name)) {}
  ~LoggedMedia() override { g_log->push_back("delete " + m_name); }
  int Stop() override {
    g_log->push_back("stop " + m_name);
    return 0;
  }
  int Close() override {
    g_log->push_back("close " + m_name);
    return 0;
  }
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
};

class NamingService : public engine::CServiceBase {
 public:
  // Refuses only the name "refused", nulling the out pointer and answering kErrNotSupported; any
  // other name yields a LoggedMedia carrying that name, which Names reads back.
  int CreateMediaObject(engine::CMediaObject** media, const std::string& name) override {
    if (name == "refused") {
      *media = nullptr;
      return engine::kErrNotSupported;
    }
    *media = new LoggedMedia(name);
    return 0;
  }
};

class ServiceBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  // Casts every child to LoggedMedia, so it holds only for services whose children all came from
  // NamingService.
  std::vector<std::string> Names(const engine::CServiceBase& service) {
    std::vector<std::string> names;
    for (int i = 0; i < service.GetChildCount(); ++i) names.push_back(static_cast<LoggedMedia*>(service.GetChild(i))->Name());
    return names;
  }
  std::vector<std::string> log;
};

TEST_F(ServiceBaseTest, ANinthChildGrowsTheArrayAndKeepsTheOrder) {
  NamingService service;
  std::vector<std::string> expected;
  for (int i = 0; i < 9; ++i) {
    engine::CMediaObject* media = nullptr;
    ASSERT_EQ(service.AddChild(&media, "m" + std::to_string(i)), 0);
    ASSERT_NE(media, nullptr);
    expected.push_back("m" + std::to_string(i));
    // The capacity stays 8 through the eighth child (i up to 7) and becomes 16 when the ninth (i
    // equal to 8) arrives.
    EXPECT_EQ(service.GetChildCapacity(), i < 8 ? 8 : 16);
  }
  EXPECT_EQ(Names(service), expected);
}

TEST_F(ServiceBaseTest, RemovingKeepsTheOthersInOrderAndDestroysStrangersToo) {
  NamingService service;
  engine::CMediaObject* media[3] = {};
  for (int i = 0; i < 3; ++i) service.AddChild(&media[i], "m" + std::to_string(i));
  EXPECT_EQ(service.RemoveChild(media[1]), 0);
  EXPECT_EQ(Names(service), (std::vector<std::string>{"m0", "m2"}));
  EXPECT_EQ(log.back(), "delete m1");
  // An object the service never held is still deleted and still answers 0, while the count stays
  // at 2: RemoveChild takes ownership of whatever it is given.
  EXPECT_EQ(service.RemoveChild(new LoggedMedia("stranger")), 0);
  EXPECT_EQ(service.GetChildCount(), 2);
  EXPECT_EQ(log.back(), "delete stranger");
}

TEST_F(ServiceBaseTest, AFactoryRefusalKeepsNothing) {
  NamingService service;
  // Starts non-null, pointing at something that is not a media object, so the test can see the
  // refusal overwrite it with null.
  engine::CMediaObject* media = reinterpret_cast<engine::CMediaObject*>(&service);
  EXPECT_EQ(service.AddChild(&media, "refused"), engine::kErrNotSupported);
  EXPECT_EQ(media, nullptr);
  EXPECT_EQ(service.GetChildCount(), 0);
  engine::CServiceBase plain;
  EXPECT_EQ(plain.AddChild(&media, "x.wav"), engine::kErrNotSupported);
  EXPECT_EQ(media, nullptr);
}

TEST_F(ServiceBaseTest, StopCloseAndDestructionVisitChildrenInOrder) {
  {
    NamingService service;
    engine::CMediaObject* media = nullptr;
    service.AddChild(&media, "a");
    service.AddChild(&media, "b");
    service.StopChildren();
    service.CloseChildren();
  }
  // The first close pair comes from CloseChildren; destroying the service at the end of the block
  // closes each child again and then deletes them, all in the order they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"stop a", "stop b", "close a", "close b", "close a", "close b", "delete a",
                                           "delete b"}));
}

TEST(ServiceBase, ErrorTextsAreCutToTheBuffer) {
  engine::CServiceBase service;
  struct Case {
    int code;
    size_t length;
    const char* text;
  };
  // With room for 4 bytes, -6 gives "Err", three characters and the terminator; with room for 1
  // only the terminator fits. The 'x' fill would show a missing terminator, and every cut still
  // answers 0.
  for (const Case& c : {Case{-1003, 64, "Error # -1003"}, Case{-6, 4, "Err"}, Case{12, 64, "Error # 12"}, Case{-6, 1, ""}}) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(service.GetErrorText(c.code, buffer, c.length), 0);
    EXPECT_STREQ(buffer, c.text) << c.code << " in " << c.length;
  }
}

TEST(ServiceBase, TheClientVersionStringIsBuiltOnce) {
  engine::CServiceBase service;
  const char* first = nullptr;
  const char* second = nullptr;
  ASSERT_EQ(service.GetClientVersionString(&first), 0);
  ASSERT_EQ(service.GetClientVersionString(&second), 0);
  // The same pointer on both calls shows the string is built on the first call and kept by the
  // service.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "2/QPE-QV-5.0.2/Win-x.x/586/0/0/0/0");
}

// Each resume-list hook answers kErrNotSupported whatever its arguments.
TEST(ServiceBase, ResumeHooksAreNotSupported) {
  engine::CServiceBase service;
  char buffer[16];
  EXPECT_EQ(service.GetResumeFile(buffer, sizeof buffer), engine::kErrNotSupported);
  EXPECT_EQ(service.RegisterResumeFile("a"), engine::kErrNotSupported);
  EXPECT_EQ(service.FindResumeFile(buffer, sizeof buffer, "qvv://h/1"), engine::kErrNotSupported);
  EXPECT_EQ(service.UpdateResumeList("a", 1), engine::kErrNotSupported);
  EXPECT_EQ(service.SaveResumeListAs(buffer, sizeof buffer), engine::kErrNotSupported);
  EXPECT_EQ(service.SaveResumeList("a"), engine::kErrNotSupported);
  EXPECT_EQ(service.FreeResumeList(), engine::kErrNotSupported);
}

}  // namespace
