// The program's own addresses with their host replaced by TAVORO_WEB_BASE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/web_address.h"

namespace {

TEST(WebAddress, TheBaseTakesThePlaceOfSchemeAndHostOnly) {
  const struct {
    const char* address;
    const char* base;
    const char* expected;
  } cases[] = {
      {"https://www.tavoroaudio.example/cgi-bin/upgrade?id=a%2Fb", "http://127.0.0.1:8123",
       "http://127.0.0.1:8123/cgi-bin/upgrade?id=a%2Fb"},
      // A trailing '/' of the base does not double the path's.
      {"http://www.sealtone.example/cgi-bin/cert/status?v=1&c00=7", "http://127.0.0.1:8123/",
       "http://127.0.0.1:8123/cgi-bin/cert/status?v=1&c00=7"},
      // A base with a path of its own puts the address's path under it.
      {"https://www.tavoroaudio.example/", "http://[::1]:80/web", "http://[::1]:80/web/"},
      // Port, user and query straight after the host are part of what is replaced or kept.
      {"http://www.tavoroaudio.example:8080/cgi-bin/faceplate?", "http://127.0.0.1:9", "http://127.0.0.1:9/cgi-bin/faceplate?"},
      {"https://www.tavoroaudio.example", "http://127.0.0.1:9", "http://127.0.0.1:9"},
      {"http://www.x.example?q=1", "http://127.0.0.1:9", "http://127.0.0.1:9?q=1"},
      // No base: the address as it stands.
      {"https://www.tavoroaudio.example/gethelp", "", "https://www.tavoroaudio.example/gethelp"},
      {"https://www.tavoroaudio.example/gethelp", "/", "https://www.tavoroaudio.example/gethelp"},
      // Nothing that names a scheme and a host is touched.
      {"www.tavoroaudio.example/gethelp", "http://127.0.0.1:9", "www.tavoroaudio.example/gethelp"},
      {"://www.x.example/", "http://127.0.0.1:9", "://www.x.example/"},
      {"http:///path", "http://127.0.0.1:9", "http:///path"},
      {"a b://www.x.example/", "http://127.0.0.1:9", "a b://www.x.example/"},
      {"/cgi-bin/faceplate?x=http://y", "http://127.0.0.1:9", "/cgi-bin/faceplate?x=http://y"},
      {"", "http://127.0.0.1:9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " with " + c.base);
    EXPECT_EQ(foundation::ReplaceWebHost(c.address, c.base), c.expected);
  }
}

// Sets or clears TAVORO_WEB_BASE for one test, putting the old value back.
class ScopedWebBase {
 public:
  explicit ScopedWebBase(const char* value) {
    if (const char* old = std::getenv(foundation::kWebBaseVariable)) m_old = old;
    if (value) setenv(foundation::kWebBaseVariable, value, 1);
    else unsetenv(foundation::kWebBaseVariable);
  }
  ~ScopedWebBase() {
    if (m_old) setenv(foundation::kWebBaseVariable, m_old->c_str(), 1);
    else unsetenv(foundation::kWebBaseVariable);
  }

 private:
  std::optional<std::string> m_old;
};

TEST(WebAddress, TheVariableChoosesTheBase) {
  const char* address = "https://www.tavoroaudio.example/vqtracks";
  {
    ScopedWebBase unset(nullptr);
    EXPECT_EQ(foundation::ProgramWebAddress(address), address);
  }
  {
    ScopedWebBase empty("");
    EXPECT_EQ(foundation::ProgramWebAddress(address), address);
  }
  ScopedWebBase loopback("http://127.0.0.1:4711");
  EXPECT_EQ(foundation::ProgramWebAddress(address), "http://127.0.0.1:4711/vqtracks");
}

}  // namespace
