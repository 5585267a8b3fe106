#pragma once
// DDE between the processes of this user. A service registers by name (case ignored) as a
// socket "dde/<name>" in the runtime folder; a client connects to a service on a topic, which
// the service accepts or refuses, and pokes data into items of that topic. With no service of
// that name, or one that refuses the topic, the connection fails, as it does when the program
// that would serve it does not run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread.h"

namespace platform {

// The clipboard format of plain text, the one format the callers use.
inline constexpr uint32_t CF_TEXT = 1;

// A client's conversation with a service on one topic; it ends when the object does.
class DdeConversation {
 public:
  // Null when no service of the name answers, or it refuses the topic, within boundMs.
  static std::unique_ptr<DdeConversation> Connect(const std::string& service, const std::string& topic,
                                                  int64_t boundMs = 3000);
  ~DdeConversation();
  DdeConversation(const DdeConversation&) = delete;
  DdeConversation& operator=(const DdeConversation&) = delete;

  // Sends data into the item; true when the service accepted it within timeoutMs.
  bool Poke(const std::string& item, uint32_t format, const std::vector<uint8_t>& data, int64_t timeoutMs);

 private:
  explicit DdeConversation(int fd) : m_fd(fd) {}
  int m_fd;
};

// A service that answers conversations on a thread of its own until the object ends.
class DdeService {
 public:
  struct Handlers {
    // Called on the service's thread; true accepts a conversation on the topic.
    std::function<bool(const std::string& topic)> connect;
    // Called on the service's thread; true accepts the poke.
    std::function<bool(const std::string& topic, const std::string& item, uint32_t format,
                       const std::vector<uint8_t>& data)>
        poke;
  };
  // Null when the name is empty, holds "/", is taken by a running service, or the socket cannot
  // be made.
  static std::unique_ptr<DdeService> Register(const std::string& name, Handlers handlers);
  ~DdeService();
  DdeService(const DdeService&) = delete;
  DdeService& operator=(const DdeService&) = delete;

 private:
  struct State;
  explicit DdeService(std::shared_ptr<State> state);
  std::shared_ptr<State> m_state;
  Thread m_thread;
};

}  // namespace platform
