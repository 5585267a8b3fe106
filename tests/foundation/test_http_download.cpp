// HttpDownloadFile against a real HTTP server on loopback (tests/support/http_file_server.py):
// the file on disk is the whole body or is not there.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/http_download.h"
#include "foundation/user_texts.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "support/file_bytes.h"
#include "support/http_file_server.h"
#include "support/registry_sandbox.h"

namespace {

// The tests expect the server to send these bytes for a name whose leading number is the size, as
// 4500 for "4500-skin". Byte i is (i*7+3) mod 251, so byte 0 is 3, byte 1 is 10 and byte 250 is
// 247. Since 2000 mod 251 is 243, a 2000-byte piece written at the wrong offset would not match.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
  return bytes;
}

using Progress = std::vector<std::pair<int64_t, int64_t>>;

// Progress callback: context is the Progress vector that Download passes along with it, and each
// call appends one (done, total) pair.
void RecordProgress(int64_t done, int64_t total, void* context) {
  static_cast<Progress*>(context)->emplace_back(done, total);
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  // One server address serves the whole suite; routes such as "files/" are appended straight to
  // it.
  static void SetUpTestSuite() {
    s_base = testsupport::SharedHttpFileServerBase();
    ASSERT_FALSE(s_base.empty()) << "the test server did not start";
  }

  void SetUp() override {
    ASSERT_FALSE(m_folder.Path().empty());
    // Collects what the download reports to the user so tests can check it. TearDown clears the
    // sink because this lambda holds the fixture.
    foundation::SetUserMessageSink([this](const foundation::UserMessage& m) { m_messages.push_back(m); });
  }
  void TearDown() override { foundation::SetUserMessageSink(nullptr); }

  // Downloads route plus name into the fixture's folder with the ".fpt" suffix. The recorder is
  // passed only when a vector is given, so callback and context are both null otherwise.
  bool Download(const std::string& route, const std::string& name, Progress* progress = nullptr) {
    return foundation::HttpDownloadFile(s_base + route, name, ".fpt", m_folder.Path(), progress ? RecordProgress : nullptr, progress);
  }

  static std::string s_base;
  testsupport::TempFolder m_folder;
  std::vector<foundation::UserMessage> m_messages;
};

std::string HttpDownloadTest::s_base;

TEST_F(HttpDownloadTest, WholeFileArrivesWithProgressInPiecesOf2000Bytes) {
  Progress progress;
  ASSERT_TRUE(Download("files/", "4500-skin", &progress));
  EXPECT_EQ(testsupport::ReadFileText(m_folder.Path() + "4500-skin.fpt"), Pattern(4500));
  // One report comes before any byte, one after each full 2000 bytes and one at the end: 4500
  // gives 0, 2000, 4000, 4500.
  EXPECT_EQ(progress, (Progress{{0, 4500}, {2000, 4500}, {4000, 4500}, {4500, 4500}}));
}

TEST_F(HttpDownloadTest, NameEndingInTheSuffixGetsNoSecondOne) {
  ASSERT_TRUE(Download("files/", "300.fpt"));
  EXPECT_EQ(testsupport::ReadFileText(m_folder.Path() + "300.fpt"), Pattern(300));
  EXPECT_FALSE(platform::FileExists(m_folder.Path() + "300.fpt.fpt"));
}

TEST_F(HttpDownloadTest, BaseWithoutSchemeGetsHttpInFront) {
  const std::string withoutScheme = s_base.substr(std::string("http://").size());
  ASSERT_TRUE(foundation::HttpDownloadFile(withoutScheme + "files/", "10", ".fpt", m_folder.Path(), nullptr, nullptr));
  EXPECT_EQ(testsupport::ReadFileText(m_folder.Path() + "10.fpt"), Pattern(10));
}

TEST_F(HttpDownloadTest, RedirectIsFollowed) {
  ASSERT_TRUE(Download("redirect/", "2500"));
  EXPECT_EQ(testsupport::ReadFileText(m_folder.Path() + "2500.fpt"), Pattern(2500));
}

TEST_F(HttpDownloadTest, SlowServerStillDeliversTheWholeFile) {
  Progress progress;
  ASSERT_TRUE(Download("slow/", "6100", &progress));
  EXPECT_EQ(testsupport::ReadFileText(m_folder.Path() + "6100.fpt"), Pattern(6100));
  // Steps stay at 2000 bytes however slowly the body arrives: 6100 gives 0, 2000, 4000, 6000,
  // 6100.
  EXPECT_EQ(progress, (Progress{{0, 6100}, {2000, 6100}, {4000, 6100}, {6000, 6100}, {6100, 6100}}));
}

TEST_F(HttpDownloadTest, MissingFolderIsCreated) {
  const std::string folder = m_folder.Path() + "FacePlates/new/";
  ASSERT_TRUE(foundation::HttpDownloadFile(s_base + "files/", "64", ".fpt", folder, nullptr, nullptr));
  EXPECT_EQ(testsupport::ReadFileText(folder + "64.fpt"), Pattern(64));
  EXPECT_TRUE(m_messages.empty());
}

// Failures leave no file: not an error page, not part of a body, not a body of unknown length.
TEST_F(HttpDownloadTest, FailedDownloadsLeaveNoFile) {
  const struct {
    const char* route;
    const char* name;
  } cases[] = {
      {"missing/", "100"},   // 404: the error page is not the file
      {"drop/", "9000"},     // the connection drops half-way
      {"nolength/", "900"},  // no Content-Length
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Download(c.route, c.name)) << c.route;
    EXPECT_FALSE(platform::FileExists(m_folder.Path() + c.name + ".fpt")) << c.route;
  }
  // Checked after all cases, so a partial or temporary file left by any of them would show.
  EXPECT_TRUE(platform::ListFolder(m_folder.Path()).empty()) << "no temporary file is left either";
}

TEST_F(HttpDownloadTest, FailedDownloadKeepsTheFileThatWasThere) {
  ASSERT_TRUE(Download("files/", "777"));
  // The failed second download of the same name must not truncate or replace the complete file
  // from the first.
  EXPECT_FALSE(Download("drop/", "777"));
  EXPECT_EQ(testsupport::ReadFileText(m_folder.Path() + "777.fpt"), Pattern(777));
}

TEST_F(HttpDownloadTest, NamesThatLeaveTheFolderAreRefused) {
  EXPECT_FALSE(Download("files/", "../10"));
  // An empty name is refused just like one that climbs out with "../".
  EXPECT_FALSE(Download("files/", ""));
  EXPECT_TRUE(platform::ListFolder(m_folder.Path()).empty());
}

TEST_F(HttpDownloadTest, FolderThatCannotBeCreatedIsReportedWithItsPath) {
  const std::string blocker = m_folder.Path() + "file";
  // A regular file stands where a folder is needed, so blocker/sub/ cannot be created.
  std::ofstream(blocker) << "x";
  const std::string folder = blocker + "/sub/";
  EXPECT_FALSE(foundation::HttpDownloadFile(s_base + "files/", "10", ".fpt", folder, nullptr, nullptr));
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].stringId, 1394u);
  // The message text ends with the folder exactly as it was passed, trailing slash included.
  EXPECT_EQ(foundation::FormatUserMessage(m_messages[0]), "Error attempting to create new faceplate directory " + folder);
}

TEST_F(HttpDownloadTest, UnsplittableUrlFailsBeforeTouchingTheFolder) {
  const std::string folder = m_folder.Path() + "never/";
  EXPECT_FALSE(foundation::HttpDownloadFile("http://", "", ".fpt", folder, nullptr, nullptr));
  EXPECT_FALSE(platform::FolderExists(folder));
}

TEST_F(HttpDownloadTest, RequestIsHttp10GetWithTheProgramAsAgentAndNoAcceptedTypes) {
  // The echo route sends back the request it received as the body, so the saved file holds the
  // request text.
  ASSERT_TRUE(Download("echo/", "request"));
  const std::string request = testsupport::ReadFileText(m_folder.Path() + "request.fpt");
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /echo/request HTTP/1.0");
  EXPECT_NE(request.find("User-Agent: Tavoro MusicPlayer\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("Accept:"), std::string::npos) << request;
}

// The transfer's wait for bytes is bounded: a server that stops sending fails the request.
TEST_F(HttpDownloadTest, StalledServerFailsAfterTheStallBound) {
  struct Receiver : platform::HttpGetReceiver {
    bool OnResponse(long, std::optional<uint64_t>) override { return true; }
    bool OnBody(const char*, size_t size) override {
      received += size;
      return true;
    }
    size_t received = 0;
  } receiver;
  platform::HttpGetOptions options;
  // With a one-second stall bound the transfer must fail. The test expects the route to send 2000
  // of its 4000 bytes and then go quiet.
  options.stallSeconds = 1;
  EXPECT_EQ(platform::HttpGet(s_base + "stall/4000", options, receiver), platform::HttpGetResult::kFailed);
  EXPECT_EQ(receiver.received, 2000u);
}

TEST(HttpUrl, SplitsIntoHostPortAndObject) {
  const std::optional<platform::HttpUrlParts> parts = platform::SplitHttpUrl("http://example.org:8080/a/b.fpt?x=1");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->host, "example.org");
  EXPECT_EQ(parts->port, 8080u);
  EXPECT_EQ(parts->object, "/a/b.fpt?x=1");
  EXPECT_EQ(platform::SplitHttpUrl("http://example.org/x")->port, 80u);
  EXPECT_FALSE(platform::SplitHttpUrl("ftp://example.org/x"));
  EXPECT_FALSE(platform::SplitHttpUrl("http://"));
}

}  // namespace
