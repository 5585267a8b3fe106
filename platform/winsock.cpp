/*
 * Emulates Windows Sockets calls over POSIX IPv4 sockets, where each SOCKET is the POSIX
 * descriptor itself. Each call taking a socket, apart from the two select-reply helpers, first
 * checks that the descriptor is registered with SocketEvents. A failure stores a per-thread last
 * error, translated from errno by ErrorFromErrno, and the call returns SOCKET_ERROR or
 * INVALID_SOCKET. Calls that change a socket's readiness report it to SocketEvents, which keeps
 * the WSAAsyncSelect selections and the serials that tag their replies. Sockets can be created
 * only while WSAStartup calls outnumber WSACleanup calls.
 */
#include "platform/winsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/host_lookup.h"
#include "platform/mutex.h"
#include "platform/socket_events.h"

namespace platform::winsock {

namespace {

// Kept per thread, so a failure on one thread never overwrites the code another thread is about to
// read.
thread_local int t_lastError = 0;
Mutex g_startMutex;
// Counts WSAStartup calls not yet matched by a WSACleanup; socket creation needs this count above
// zero.
int g_starts GUARDED_BY(g_startMutex) = 0;

// Records the code and returns SOCKET_ERROR, so each failing path is a single return statement.
int Fail(int error) {
  t_lastError = error;
  return SOCKET_ERROR;
}

int FailErrno() { return Fail(ErrorFromErrno(errno)); }

bool Started() {
  MutexLock guard(g_startMutex);
  return g_starts > 0;
}

// Calls on a handle the layer did not make fail as Windows Sockets fails them.
bool Known(SOCKET s) {
  if (SocketEvents::Instance().Contains(s)) return true;
  t_lastError = WSAENOTSOCK;
  return false;
}

// The address is copied as it stands, so InetAddress holds it in network byte order. The port is
// held in host order and swapped here, and FromPosix undoes both steps.
sockaddr_in ToPosix(const InetAddress& address) {
  sockaddr_in posix{};
  posix.sin_family = AF_INET;
  posix.sin_addr.s_addr = address.address;
  posix.sin_port = htons(address.port);
  return posix;
}

InetAddress FromPosix(const sockaddr_in& posix) { return InetAddress{posix.sin_addr.s_addr, ntohs(posix.sin_port)}; }

// Only four socket-level options are translated. Any other level or name gives false, and the
// callers then fail with WSAENOPROTOOPT.
bool SocketOption(int level, int name, int* posixLevel, int* posixName) {
  if (level != WS_SOL_SOCKET) return false;
  *posixLevel = SOL_SOCKET;
  switch (name) {
    case WS_SO_REUSEADDR: *posixName = SO_REUSEADDR; return true;
    case WS_SO_SNDBUF: *posixName = SO_SNDBUF; return true;
    case WS_SO_RCVBUF: *posixName = SO_RCVBUF; return true;
    case WS_SO_ERROR: *posixName = SO_ERROR; return true;
    default: return false;
  }
}

}  // namespace

// Errno values with no counterpart here become WSAEINVAL, and 0 stays 0. Some pairs collapse into
// one code, such as EPIPE into WSAECONNRESET and EINPROGRESS into WSAEWOULDBLOCK.
int ErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH:
    case EHOSTUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    default: return WSAEINVAL;
  }
}

int WSAStartup(uint16_t versionRequested, WSADATA* data) {
  if (!data) return WSAEFAULT;
  constexpr uint16_t kLowest = MAKEWORD(1, 1);
  constexpr uint16_t kHighest = MAKEWORD(2, 2);
  // Ranks a version word with its low byte weighted above its high byte: 0x0102 ranks 2*256+1 =
  // 513, and 0x0201 ranks 1*256+2 = 258.
  auto order = [](uint16_t version) { return (version & 0xFF) * 256 + (version >> 8); };
  // wHighVersion is filled in even when the request is refused. The error comes back as the return
  // value and is not stored as the last error.
  data->wHighVersion = kHighest;
  if (order(versionRequested) < order(kLowest)) return 10092;  // WSAVERNOTSUPPORTED
  // A request above the highest version is granted the highest; any other accepted request is
  // granted exactly as asked.
  data->wVersion = order(versionRequested) > order(kHighest) ? kHighest : versionRequested;
  MutexLock guard(g_startMutex);
  // Each successful call needs its own WSACleanup.
  ++g_starts;
  return 0;
}

int WSACleanup() {
  MutexLock guard(g_startMutex);
  // A cleanup with no startup left fails, so the count never drops below zero.
  if (g_starts == 0) return Fail(WSANOTINITIALISED);
  --g_starts;
  return 0;
}

int WSAGetLastError() { return t_lastError; }
void WSASetLastError(int error) { t_lastError = error; }

SOCKET socket(int af, int type, int protocol) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (af != WS_AF_INET) return Fail(WSAEAFNOSUPPORT);
  if (type != WS_SOCK_STREAM && type != WS_SOCK_DGRAM) return Fail(WSAESOCKTNOSUPPORT);
  // Only IPv4 stream and datagram sockets are made. protocol is passed to ::socket unchanged, and
  // SOCK_CLOEXEC keeps the descriptor out of programs that are started later.
  int fd = ::socket(PF_INET, (type == WS_SOCK_STREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, protocol);
  if (fd < 0) return FailErrno();
  // The socket is registered before it is returned, so that Known accepts it. The flag tells the
  // table whether it is a stream socket.
  SocketEvents::Instance().Add(fd, type == WS_SOCK_STREAM);
  return fd;
}

int closesocket(SOCKET s) {
  if (!Known(s)) return SOCKET_ERROR;
  int closeErrno = 0;
  // The descriptor is closed through SocketEvents, which hands back the close's errno separately.
  if (SocketEvents::Instance().Close(s, &closeErrno) != 0) return Fail(ErrorFromErrno(closeErrno));
  return 0;
}

int bind(SOCKET s, const InetAddress& address) {
  if (!Known(s)) return SOCKET_ERROR;
  sockaddr_in posix = ToPosix(address);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&posix), sizeof posix) != 0) return FailErrno();
  return 0;
}

int listen(SOCKET s, int backlog) {
  if (!Known(s)) return SOCKET_ERROR;
  if (::listen(s, backlog) != 0) return FailErrno();
  // The table is told only after ::listen has succeeded.
  SocketEvents::Instance().Listening(s);
  return 0;
}

int connect(SOCKET s, const InetAddress& address) {
  if (!Known(s)) return SOCKET_ERROR;
  sockaddr_in posix = ToPosix(address);
  // The table hears of both a connect that completes at once and one still in progress, and the
  // flag tells them apart. A connect still in progress is reported to the caller as
  // WSAEWOULDBLOCK.
  if (::connect(s, reinterpret_cast<const sockaddr*>(&posix), sizeof posix) == 0) {
    SocketEvents::Instance().ConnectStarted(s, true);
    return 0;
  }
  int error = errno;
  if (error == EINPROGRESS) {
    SocketEvents::Instance().ConnectStarted(s, false);
    return Fail(WSAEWOULDBLOCK);
  }
  return Fail(ErrorFromErrno(error));
}

SOCKET accept(SOCKET s, InetAddress* peer) {
  if (!Known(s)) return INVALID_SOCKET;
  sockaddr_in posix{};
  socklen_t length = sizeof posix;
  int fd = ::accept4(s, reinterpret_cast<sockaddr*>(&posix), &length, SOCK_CLOEXEC);
  // errno is saved before events.Accepted, whose work could overwrite it. The table hears of every
  // accept attempt, whether it failed or not.
  int error = errno;
  SocketEvents& events = SocketEvents::Instance();
  events.Accepted(s);
  if (fd < 0) return Fail(ErrorFromErrno(error));
  // The accepted socket takes the listening socket's selection, and with it non-blocking mode.
  if (events.SelectedEvents(s)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  events.AddAccepted(fd, s);
  if (peer) *peer = FromPosix(posix);
  return fd;
}

int recv(SOCKET s, void* buffer, int length, int flags) {
  if (!Known(s)) return SOCKET_ERROR;
  if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
  // Only the OOB and PEEK bits are passed on; all other flags are dropped.
  ssize_t received = ::recv(s, buffer, static_cast<size_t>(length), flags & (WS_MSG_OOB | WS_MSG_PEEK));
  int error = errno;
  // A return of 0, meaning the peer closed, is told to the table as no data.
  SocketEvents::Instance().Received(s, received > 0);
  if (received < 0) return Fail(ErrorFromErrno(error));
  return static_cast<int>(received);
}

int send(SOCKET s, const void* data, int length, int flags) {
  if (!Known(s)) return SOCKET_ERROR;
  if (length < 0 || (length > 0 && !data)) return Fail(WSAEFAULT);
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, reported as WSAECONNRESET,
  // instead of a signal.
  ssize_t sent = ::send(s, data, static_cast<size_t>(length), (flags & WS_MSG_OOB) | MSG_NOSIGNAL);
  if (sent < 0) {
    int error = errno;
    // A full send buffer is told to the table before the call fails with WSAEWOULDBLOCK.
    if (error == EAGAIN || error == EWOULDBLOCK) SocketEvents::Instance().SendWouldBlock(s);
    return Fail(ErrorFromErrno(error));
  }
  return static_cast<int>(sent);
}

int recvfrom(SOCKET s, void* buffer, int length, int flags, InetAddress* from) {
  if (!Known(s)) return SOCKET_ERROR;
  if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
  sockaddr_in posix{};
  iovec area{buffer, static_cast<size_t>(length)};
  msghdr message{};
  message.msg_name = &posix;
  message.msg_namelen = sizeof posix;
  message.msg_iov = &area;
  message.msg_iovlen = 1;
  // recvmsg is used so that MSG_TRUNC in msg_flags shows whether the datagram was cut.
  ssize_t received = ::recvmsg(s, &message, flags & (WS_MSG_OOB | WS_MSG_PEEK));
  int error = errno;
  // Unlike recv, an empty datagram of 0 bytes counts as received here.
  SocketEvents::Instance().Received(s, received >= 0);
  if (received < 0) return Fail(ErrorFromErrno(error));
  // A datagram longer than the buffer comes back cut: Windows Sockets fails the call then.
  if (message.msg_flags & MSG_TRUNC) return Fail(WSAEMSGSIZE);
  if (from) *from = FromPosix(posix);
  return static_cast<int>(received);
}

int recvfrom_many(SOCKET s, DatagramSlot* slots, int count) {
  if (!Known(s)) return SOCKET_ERROR;
  constexpr int kMost = 64;
  // Reads up to count datagrams without ever waiting, because MSG_DONTWAIT applies whatever the
  // socket's mode; with nothing waiting, the call fails with WSAEWOULDBLOCK. count is capped by
  // the 64 stack arrays. Every slot is checked before anything is read, so one bad slot fails the
  // whole call and no datagram is taken.
  if (!slots || count <= 0 || count > kMost) return Fail(WSAEFAULT);
  sockaddr_in names[kMost];
  iovec areas[kMost];
  mmsghdr messages[kMost];
  for (int i = 0; i < count; ++i) {
    if (slots[i].capacity < 0 || (slots[i].capacity > 0 && !slots[i].buffer)) return Fail(WSAEFAULT);
    names[i] = sockaddr_in{};
    areas[i] = iovec{slots[i].buffer, static_cast<size_t>(slots[i].capacity)};
    messages[i] = mmsghdr{};
    messages[i].msg_hdr.msg_name = &names[i];
    messages[i].msg_hdr.msg_namelen = sizeof names[i];
    messages[i].msg_hdr.msg_iov = &areas[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  const int received = ::recvmmsg(s, messages, static_cast<unsigned>(count), MSG_DONTWAIT, nullptr);
  int error = errno;
  SocketEvents::Instance().Received(s, received > 0);
  if (received < 0) return Fail(ErrorFromErrno(error));
  // Only the first `received` slots are filled. A datagram longer than its slot's capacity marks
  // that slot as cut, where recvfrom would fail the call instead.
  for (int i = 0; i < received; ++i) {
    slots[i].length = static_cast<int>(messages[i].msg_len);
    slots[i].cut = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
    slots[i].from = FromPosix(names[i]);
  }
  return received;
}

int sendto(SOCKET s, const void* data, int length, int flags, const InetAddress& to) {
  if (!Known(s)) return SOCKET_ERROR;
  if (length < 0 || (length > 0 && !data)) return Fail(WSAEFAULT);
  sockaddr_in posix = ToPosix(to);
  ssize_t sent = ::sendto(s, data, static_cast<size_t>(length), (flags & WS_MSG_OOB) | MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&posix), sizeof posix);
  if (sent < 0) {
    int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) SocketEvents::Instance().SendWouldBlock(s);
    return Fail(ErrorFromErrno(error));
  }
  return static_cast<int>(sent);
}

int ioctlsocket(SOCKET s, long command, uint32_t* argument) {
  if (!Known(s)) return SOCKET_ERROR;
  if (!argument) return Fail(WSAEFAULT);
  if (command == WS_FIONBIO) {
    // A socket with events selected stays non-blocking until the selection is cancelled.
    if (*argument == 0 && SocketEvents::Instance().SelectedEvents(s)) return Fail(WSAEINVAL);
    int flags = ::fcntl(s, F_GETFL);
    if (flags < 0) return FailErrno();
    // Sets or clears only O_NONBLOCK and keeps the descriptor's other status flags.
    flags = *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(s, F_SETFL, flags) != 0) return FailErrno();
    return 0;
  }
  if (command == WS_FIONREAD) {
    int available = 0;
    // The number of bytes waiting to be read, stored in the unsigned argument.
    if (::ioctl(s, FIONREAD, &available) != 0) return FailErrno();
    *argument = static_cast<uint32_t>(available);
    return 0;
  }
  return Fail(WSAEINVAL);
}

int setsockopt(SOCKET s, int level, int name, const void* value, int length) {
  if (!Known(s)) return SOCKET_ERROR;
  int posixLevel, posixName;
  // SO_ERROR can be read but not set, so it is refused here even though SocketOption knows it.
  if (!SocketOption(level, name, &posixLevel, &posixName) || name == WS_SO_ERROR) return Fail(WSAENOPROTOOPT);
  if (!value || length < 0) return Fail(WSAEFAULT);
  if (::setsockopt(s, posixLevel, posixName, value, static_cast<socklen_t>(length)) != 0) return FailErrno();
  return 0;
}

int getsockopt(SOCKET s, int level, int name, void* value, int* length) {
  if (!Known(s)) return SOCKET_ERROR;
  int posixLevel, posixName;
  if (!SocketOption(level, name, &posixLevel, &posixName)) return Fail(WSAENOPROTOOPT);
  // The caller's buffer must hold at least an int. Exactly sizeof(int) bytes are written, and
  // *length is set to that size.
  if (!value || !length || *length < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
  int result = 0;
  socklen_t size = sizeof result;
  if (::getsockopt(s, posixLevel, posixName, &result, &size) != 0) return FailErrno();
  // The pending socket error is returned as a Windows Sockets code, not as an errno value.
  if (name == WS_SO_ERROR) result = ErrorFromErrno(result);
  std::memcpy(value, &result, sizeof result);
  *length = sizeof result;
  return 0;
}

int getsockname(SOCKET s, InetAddress* address) {
  if (!Known(s)) return SOCKET_ERROR;
  if (!address) return Fail(WSAEFAULT);
  sockaddr_in posix{};
  socklen_t length = sizeof posix;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&posix), &length) != 0) return FailErrno();
  *address = FromPosix(posix);
  return 0;
}

uint32_t inet_addr(const char* text) {
  in_addr address{};
  // inet_pton accepts only the full dotted-decimal form, and a null or any other text gives
  // WS_INADDR_NONE. A valid result stays in network byte order.
  if (!text || ::inet_pton(AF_INET, text, &address) != 1) return WS_INADDR_NONE;
  return address.s_addr;
}

const char* inet_ntoa(uint32_t address, char (&text)[16]) {
  in_addr posix{};
  posix.s_addr = address;
  // sizeof text is 16, room for the 15 characters of the longest dotted quad plus the terminator.
  // A failed conversion leaves an empty string.
  if (!::inet_ntop(AF_INET, &posix, text, sizeof text)) text[0] = '\0';
  return text;
}

bool ResolveHostAddress(const char* name, uint32_t* address) {
  // False for a null argument or for any lookup outcome other than kFound.
  return name && address && LookUpHost(name, address) == HostLookup::kFound;
}

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, long events) {
  if (!Known(s)) return SOCKET_ERROR;
  // Selecting any events makes the socket non-blocking. Clearing the selection with 0 leaves the
  // mode as it is.
  if (events != 0) {
    int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return FailErrno();
  }
  // Select returns 0, or a Windows Sockets error code that is then recorded.
  if (int error = SocketEvents::Instance().Select(s, hwnd, message, events)) return Fail(error);
  return 0;
}

bool WSAIsCurrentSelectReply(SOCKET s, LPARAM lParam) {
  uint32_t serial = SocketEvents::Instance().Serial(s);
  // The serial sits in the upper 32 bits of lParam, so a reply made under another serial does not
  // match. A socket without a serial (0) never matches.
  return serial != 0 && static_cast<uint32_t>(static_cast<uint64_t>(lParam) >> 32) == serial;
}

LPARAM WSAMakeSelectReply(SOCKET s, int event, int error) {
  uint32_t serial = SocketEvents::Instance().Serial(s);
  // Gives 0 for a socket without a serial, and WSAIsCurrentSelectReply never accepts a 0 lParam.
  return serial == 0 ? 0 : SocketEvents::Reply(serial, event, error);
}

}  // namespace platform::winsock
