#include "platform/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"
#include "platform/mutex.h"
#include "platform/thread.h"

namespace platform {
namespace {

// The few names answered last.
constexpr size_t kAnswersKept = 8;

struct Answer {
  std::string name;
  uint32_t address = 0;
  uint32_t at = 0;
};

class RecentAnswers {
 public:
  bool Find(const std::string& name, uint32_t* address) EXCLUDES(m_lock) {
    MutexLock guard(m_lock);
    const uint32_t now = TickCountMs();
    for (const Answer& answer : m_answers) {
      if (answer.name == name && now - answer.at < kHostAnswerKeptMs) {
        *address = answer.address;
        return true;
      }
    }
    return false;
  }
  void Keep(const std::string& name, uint32_t address) EXCLUDES(m_lock) {
    MutexLock guard(m_lock);
    std::erase_if(m_answers, [&](const Answer& answer) { return answer.name == name; });
    if (m_answers.size() == kAnswersKept) m_answers.erase(m_answers.begin());
    m_answers.push_back({name, address, TickCountMs()});
  }

 private:
  Mutex m_lock;
  std::vector<Answer> m_answers GUARDED_BY(m_lock);
};

RecentAnswers& Recent() {
  // Never destroyed: a caller on another thread (a socket's connect while the program ends) may
  // still ask it after the exit handlers have run.
  static RecentAnswers* const answers = new RecentAnswers;
  return *answers;
}

bool AskResolver(const std::string& name, uint32_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
  *address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(list);
  return true;
}

// What the lookup's thread hands back; shared, since the caller may stop waiting first.
struct PendingLookup {
  Mutex lock;
  bool found GUARDED_BY(lock) = false;
  uint32_t address GUARDED_BY(lock) = 0;
  Event done{true, false};
};

}  // namespace

HostLookup LookUpHost(const std::string& name, uint32_t* address, int64_t limitMs) {
  if (name.empty() || !address) return HostLookup::kNotFound;
  if (Recent().Find(name, address)) return HostLookup::kFound;
  auto pending = std::make_shared<PendingLookup>();
  Thread thread;
  const bool started = thread.Start([pending, name] {
    uint32_t found = 0;
    const bool ok = AskResolver(name, &found);
    {
      MutexLock guard(pending->lock);
      pending->found = ok;
      pending->address = found;
    }
    pending->done.Set();
  });
  bool found = false;
  if (!started) {
    // No thread to be had: the wait is the resolver's own.
    found = AskResolver(name, address);
  } else if (pending->done.Wait(limitMs) != WaitResult::Signaled) {
    thread.Detach();
    return HostLookup::kTimedOut;
  } else {
    thread.Join(kInfinite);
    MutexLock guard(pending->lock);
    found = pending->found;
    *address = pending->address;
  }
  if (!found) return HostLookup::kNotFound;
  Recent().Keep(name, *address);
  return HostLookup::kFound;
}

}  // namespace platform
