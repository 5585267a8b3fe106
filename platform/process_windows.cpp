/*
 * Lets processes find, post to and send messages to each other's top-level windows over datagram
 * sockets. Each process listens under WindowListenerFolder at a name that is its pid; a caller
 * sends a fixed-size record, and AnswerWindowRequest tells the kind by size and tag. A query is
 * answered with one WindowAnswer per window, a post goes to PostMessage unanswered, and a sent
 * message goes to the registered handler on a detached thread that replies with a SendAnswer.
 * Callers wait up to a bound in milliseconds on a ReplySocket and drop records whose tag or
 * request number does not match.
 */
#include "platform/process_windows.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/file_system.h"
#include "platform/runtime_sockets.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace platform {

namespace {

// Four-byte tags at the head of each record; a datagram of the right size with another tag is not
// taken as that kind.
constexpr char kQueryMagic[4] = {'T', 'V', 'W', 'Q'};
constexpr char kAnswerMagic[4] = {'T', 'V', 'W', 'A'};
constexpr char kPostMagic[4] = {'T', 'V', 'W', 'P'};
constexpr char kSendMagic[4] = {'T', 'V', 'W', 'S'};
constexpr char kSendAnswerMagic[4] = {'T', 'V', 'W', 'R'};

struct WindowQuery {
  char magic[4];
  uint32_t request;
};

// One window of the answering process; count 0 says it has none.
struct WindowAnswer {
  char magic[4];
  uint32_t request;
  int32_t process;
  // index runs from 0 to count - 1 over the answering process's windows, one datagram per window.
  uint32_t index;
  uint32_t count;
  uint32_t titleLength;
  uint64_t handle;
  char title[256];
};

struct WindowPost {
  char magic[4];
  uint32_t message;
  uint64_t handle;
  uint64_t wParam;
  int64_t lParam;
};

// A message sent to a window, answered by a SendAnswer; 40 bytes, unlike every other request.
struct WindowSend {
  char magic[4];
  uint32_t message;
  uint64_t handle;
  uint64_t wParam;
  int64_t lParam;
  uint32_t request;
  uint32_t reserved;
};

struct SendAnswer {
  char magic[4];
  uint32_t request;
  int64_t result;
  uint32_t taken;  // 0: refused, or no such window
  uint32_t textLength;
  char text[kRemoteTextLength];
};

// The listener tells the request kinds apart by size alone, so these sizes must stay fixed and
// distinct.
static_assert(sizeof(WindowQuery) == 8 && sizeof(WindowAnswer) == 288 && sizeof(WindowPost) == 32 && sizeof(WindowSend) == 40);

// Set from any thread and read by answering threads, hence atomic; while null, sent messages are
// never taken.
std::atomic<RemoteMessageHandler> g_remoteHandler{nullptr};
// Sent messages being answered; more at once are refused (the sender's wait runs out).
std::atomic<int> g_sendsInFlight{0};
constexpr int kMostSendsInFlight = 8;

// Answers one sent message from a socket of its own: the handler may wait for the window's
// thread, so this runs on a thread of its own rather than holding up the listener.
void AnswerSend(WindowSend request, sockaddr_un from, uint32_t fromSize) {
  SendAnswer answer;
  // Zeroed whole so padding and unused text go out as zeros, and an untaken message answers with
  // taken 0 and result 0.
  std::memset(&answer, 0, sizeof answer);
  std::memcpy(answer.magic, kSendAnswerMagic, sizeof kSendAnswerMagic);
  answer.request = request.request;
  const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.handle));
  RemoteMessageHandler handler = g_remoteHandler.load();
  LRESULT result = 0;
  std::string text;
  // IsWindow keeps the handler from seeing a handle that names no live window here; taken then
  // stays 0.
  if (handler && IsWindow(target) &&
      handler(target, request.message, static_cast<WPARAM>(request.wParam), static_cast<LPARAM>(request.lParam), result, text)) {
    answer.taken = 1;
    answer.result = result;
    // Text longer than kRemoteTextLength is cut to it; the receiver refuses any longer length.
    answer.textLength = static_cast<uint32_t>(std::min(text.size(), kRemoteTextLength));
    std::memcpy(answer.text, text.data(), answer.textLength);
  }
  // Replies from a fresh unbound socket to the sender's reply address; MSG_DONTWAIT drops the
  // answer rather than block on a full queue.
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    sendto(fd, &answer, sizeof answer, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&from), fromSize);
    close(fd);
  }
  // Frees the slot AnswerWindowRequest took before starting this thread.
  g_sendsInFlight.fetch_sub(1);
}



// The listener of process, when the name is one ("windows/<pid>").
bool ProcessOfListener(const std::string& name, pid_t& process) {
  // One to nine digits only, so stol cannot overflow; "0" is refused by the check below.
  if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  process = static_cast<pid_t>(std::stol(name));
  return process > 0;
}

bool SendTo(int fd, const void* data, size_t size, pid_t process) {
  sockaddr_un address;
  if (!MakeUnixAddress(WindowListenerFolder() + std::to_string(process), address)) return false;
  return sendto(fd, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
         static_cast<ssize_t>(size);
}

bool CrossesProcesses(UINT message) {
  // Only WM_CLOSE and the registered message range may cross processes; the poster and the
  // listener both check it.
  return message == WM_CLOSE || (message >= kFirstRegisteredMessage && message <= kLastRegisteredMessage);
}

// A socket bound to a fresh name of its own, so that answers can find it; unlinked on close.
class ReplySocket {
 public:
  ReplySocket() {
    // The pid plus this counter gives each reply socket of the process a distinct name, even on
    // several threads at once.
    static std::atomic<uint32_t> counter{0};
    const std::string folder = RuntimeSubfolder("replies");
    if (folder.empty() || !CreateFolderTree(folder)) return;
    m_path = folder + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    sockaddr_un address;
    if (!MakeUnixAddress(m_path, address)) return;
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    // A leftover file at this path would make bind fail.
    unlink(m_path.c_str());
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~ReplySocket() {
    if (m_fd < 0) return;
    close(m_fd);
    unlink(m_path.c_str());
  }
  int Fd() const { return m_fd; }

 private:
  std::string m_path;
  int m_fd = -1;
};

}  // namespace

std::vector<OtherProcessWindow> EnumOtherProcessWindows(int64_t boundMs) {
  std::vector<OtherProcessWindow> found;
  ReplySocket reply;
  if (reply.Fd() < 0) return found;
  // Request numbers let answers to an earlier, timed-out enumeration be told apart and dropped.
  static std::atomic<uint32_t> requests{1};
  const uint32_t request = requests.fetch_add(1);
  WindowQuery query;
  std::memcpy(query.magic, kQueryMagic, sizeof kQueryMagic);
  query.request = request;

  // Per asked process: how many of its windows are still to come (-1: it has not answered).
  std::map<pid_t, int64_t> pending;
  for (const FolderEntry& entry : ListFolder(WindowListenerFolder())) {
    pid_t process = 0;
    // Entries that are not pid names, and this process's own listener, are skipped; only listeners
    // the query reached are awaited.
    if (!ProcessOfListener(entry.name, process) || process == getpid()) continue;
    if (SendTo(reply.Fd(), &query, sizeof query, process)) pending[process] = -1;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // Keeps waiting while any asked process has not answered (-1) or still owes windows (above 0).
  auto waiting = [&] { return std::any_of(pending.begin(), pending.end(), [](const auto& p) { return p.second != 0; }); };
  while (waiting()) {
    // Rounded up, so 0.4 ms left becomes a 1 ms poll instead of an early stop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd ready{reply.Fd(), POLLIN, 0};
    // A timeout or interrupted poll goes round again; the recomputed time left then ends the loop.
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    WindowAnswer answer;
    const ssize_t got = recv(reply.Fd(), &answer, sizeof answer, MSG_DONTWAIT);
    if (got != static_cast<ssize_t>(sizeof answer) || std::memcmp(answer.magic, kAnswerMagic, 4) != 0 ||
        answer.request != request)
      continue;
    // Answers from processes not asked, or already complete, are ignored.
    auto asked = pending.find(answer.process);
    if (asked == pending.end() || asked->second == 0) continue;
    // The first answer fixes how many windows to expect: for count 3 the value goes from -1 to 2
    // on that window, then 1 and 0.
    if (asked->second < 0) asked->second = answer.count;
    // A count of 0 marks a process with no windows: it is complete and adds nothing.
    if (answer.count == 0) continue;
    // Out-of-range records are dropped uncounted, so that process stays pending until the
    // deadline.
    if (answer.index >= answer.count || answer.titleLength > kRemoteTitleLength) continue;
    asked->second = std::max<int64_t>(0, asked->second - 1);
    found.push_back({answer.process, answer.handle, std::string(answer.title, answer.titleLength)});
  }
  // Whatever arrived by the deadline is returned, including part of a slow process's windows.
  return found;
}

bool PostMessageToOtherProcess(const OtherProcessWindow& window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages outside the crossing set are refused before anything is sent.
  if (!CrossesProcesses(message)) return false;
  WindowPost post;
  std::memcpy(post.magic, kPostMagic, sizeof kPostMagic);
  post.message = message;
  post.handle = window.handle;
  post.wParam = wParam;
  post.lParam = lParam;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool sent = SendTo(fd, &post, sizeof post, window.process);
  close(fd);
  return sent;
}

void SetRemoteMessageHandler(RemoteMessageHandler handler) { g_remoteHandler.store(handler); }

std::optional<RemoteMessageAnswer> SendMessageToOtherProcess(const OtherProcessWindow& window, uint64_t handle, UINT message,
                                                              WPARAM wParam, LPARAM lParam, int64_t boundMs) {
  ReplySocket reply;
  if (reply.Fd() < 0) return std::nullopt;
  static std::atomic<uint32_t> requests{1};
  WindowSend send;
  std::memset(&send, 0, sizeof send);
  std::memcpy(send.magic, kSendMagic, sizeof kSendMagic);
  send.message = message;
  send.handle = handle;
  send.wParam = wParam;
  send.lParam = lParam;
  send.request = requests.fetch_add(1);
  // Sent from the bound reply socket so the listener has an address to answer to.
  if (!SendTo(reply.Fd(), &send, sizeof send, window.process)) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd ready{reply.Fd(), POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    SendAnswer answer;
    const ssize_t got = recv(reply.Fd(), &answer, sizeof answer, MSG_DONTWAIT);
    if (got != static_cast<ssize_t>(sizeof answer) || std::memcmp(answer.magic, kSendAnswerMagic, 4) != 0 ||
        answer.request != send.request)
      continue;
    // A refused message, an unknown window or an over-long text gives nothing, as a timeout does.
    if (!answer.taken || answer.textLength > kRemoteTextLength) return std::nullopt;
    return RemoteMessageAnswer{answer.result, std::string(answer.text, answer.textLength)};
  }
}

bool AnswerWindowRequest(int listenerSocket, const void* datagram, size_t size, const void* from, uint32_t fromSize) {
  // The request kinds are 40, 32 and 8 bytes, so size picks the kind and the tag confirms it;
  // false means the datagram is none of them.
  if (size == sizeof(WindowSend)) {
    WindowSend request;
    std::memcpy(&request, datagram, sizeof request);
    if (std::memcmp(request.magic, kSendMagic, 4) != 0) return false;
    // An unnamed or oversized sender address cannot be answered: the request is consumed without
    // reply.
    if (fromSize == 0 || fromSize > sizeof(sockaddr_un)) return true;
    sockaddr_un sender;
    std::memset(&sender, 0, sizeof sender);
    std::memcpy(&sender, from, fromSize);
    // Takes a slot first; past the limit the slot is given back and the sender's wait runs out.
    if (g_sendsInFlight.fetch_add(1) >= kMostSendsInFlight) {
      g_sendsInFlight.fetch_sub(1);
      return true;
    }
    Thread answering;
    if (!answering.Start([request, sender, fromSize] { AnswerSend(request, sender, fromSize); })) {
      g_sendsInFlight.fetch_sub(1);  // the sender's wait for an answer ends at its bound
      return true;
    }
    // Detached: the thread frees its slot itself when it ends.
    answering.Detach();
    return true;
  }
  if (size == sizeof(WindowPost)) {
    WindowPost post;
    std::memcpy(&post, datagram, sizeof post);
    if (std::memcmp(post.magic, kPostMagic, 4) != 0) return false;
    if (!CrossesProcesses(post.message)) return true;
    const std::vector<HWND> windows = TopLevelWindows();
    const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(post.handle));
    // Posted only when the handle is one of this process's top-level windows; any other handle is
    // ignored.
    if (std::find(windows.begin(), windows.end(), target) != windows.end())
      PostMessage(target, post.message, static_cast<WPARAM>(post.wParam), static_cast<LPARAM>(post.lParam));
    return true;
  }
  if (size != sizeof(WindowQuery)) return false;
  WindowQuery query;
  std::memcpy(&query, datagram, sizeof query);
  if (std::memcmp(query.magic, kQueryMagic, 4) != 0) return false;
  if (fromSize == 0 || fromSize > sizeof(sockaddr_un)) return true;  // an unnamed sender cannot be answered

  const std::vector<HWND> windows = TopLevelWindows();
  WindowAnswer answer;
  std::memset(&answer, 0, sizeof answer);
  std::memcpy(answer.magic, kAnswerMagic, sizeof kAnswerMagic);
  answer.request = query.request;
  answer.process = getpid();
  // Every answer carries the total count, so the asker learns how many to await from whichever
  // arrives first.
  answer.count = static_cast<uint32_t>(windows.size());
  auto send = [&] {
    sendto(listenerSocket, &answer, sizeof answer, MSG_DONTWAIT, static_cast<const sockaddr*>(from), fromSize);
  };
  // With no windows one answer with count 0 still goes out, so the asker stops waiting for this
  // process.
  if (windows.empty()) send();
  for (size_t i = 0; i < windows.size(); ++i) {
    // Titles are cut to kRemoteTitleLength bytes, the asker's limit.
    const std::string title = GetWindowTitle(windows[i]).substr(0, kRemoteTitleLength);
    answer.index = static_cast<uint32_t>(i);
    answer.handle = reinterpret_cast<uintptr_t>(windows[i]);
    answer.titleLength = static_cast<uint32_t>(title.size());
    // Cleared each round so a shorter title carries no bytes of the one before.
    std::memset(answer.title, 0, sizeof answer.title);
    std::memcpy(answer.title, title.data(), title.size());
    send();
  }
  return true;
}

}  // namespace platform
