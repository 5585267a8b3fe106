#pragma once
// Windows Sockets 1.1 as the player's socket code calls it, over POSIX sockets: handles are
// descriptors, errors keep their Windows Sockets numbers (read with WSAGetLastError, per thread),
// and WSAAsyncSelect posts each network event to a window as a message.
//
// Event rules (those of Windows Sockets): FD_READ is posted once and again only after the next
// recv/recvfrom; FD_WRITE after a connect succeeds and after a send that would block, once room
// returns; FD_CONNECT once, with the connect's outcome; FD_CLOSE once, when the peer has closed
// and the data before it has been received; FD_ACCEPT again after the next accept. A selected
// socket is non-blocking. The events are watched on a thread of the layer's own and posted into
// the window's message queue, so every loop that takes messages (GetMessage, PeekMessage, Qt's
// loop) receives them.
//
// A descriptor number is reused by the system as soon as it is closed, so a message posted for a
// closed socket could name the next one: every message carries the socket's serial in the upper
// half of lParam, and WSAIsCurrentSelectReply tells a current message from a stale one.
//
// Threads: every function may be called from any thread. closesocket must not race with other
// calls on the same handle (the caller owns the handle).
#include <cstdint>

#include "platform/window_types.h"

namespace platform::winsock {

// The constants whose POSIX namesakes are macros carry the prefix WS_, so that this header and
// the system's socket headers can meet in one file.
using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WS_AF_INET = 2;
inline constexpr int WS_SOCK_STREAM = 1;
inline constexpr int WS_SOCK_DGRAM = 2;
inline constexpr uint32_t WS_INADDR_ANY = 0;
inline constexpr uint32_t WS_INADDR_NONE = 0xFFFFFFFFu;

// recv/send flags, with the values both systems give them.
inline constexpr int WS_MSG_OOB = 1;
inline constexpr int WS_MSG_PEEK = 2;

// Network events of WSAAsyncSelect.
inline constexpr long FD_READ = 1;
inline constexpr long FD_WRITE = 2;
inline constexpr long FD_OOB = 4;
inline constexpr long FD_ACCEPT = 8;
inline constexpr long FD_CONNECT = 16;
inline constexpr long FD_CLOSE = 32;
inline constexpr long FD_ALL_EVENTS = 63;

// ioctlsocket commands.
inline constexpr long WS_FIONBIO = 0x8004667E;
inline constexpr long WS_FIONREAD = 0x4004667F;

// setsockopt/getsockopt, with the Windows Sockets numbers.
inline constexpr int WS_SOL_SOCKET = 0xFFFF;
inline constexpr int WS_SO_REUSEADDR = 0x0004;
inline constexpr int WS_SO_SNDBUF = 0x1001;
inline constexpr int WS_SO_RCVBUF = 0x1002;
inline constexpr int WS_SO_ERROR = 0x1007;

// Error numbers.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSANOTINITIALISED = 10093;

// The Windows Sockets number of a POSIX errno value (EHOSTUNREACH counts as WSAENETUNREACH).
int ErrorFromErrno(int errnoValue);

// An IPv4 address and port: the address in network byte order (as inet_addr gives it), the port
// in host order.
struct InetAddress {
  uint32_t address = WS_INADDR_ANY;
  uint16_t port = 0;
};

struct WSADATA {
  uint16_t wVersion = 0;      // the version granted
  uint16_t wHighVersion = 0;  // the highest this layer offers
};
inline constexpr uint16_t MAKEWORD(uint8_t low, uint8_t high) { return static_cast<uint16_t>(low | (high << 8)); }

// Grants the requested version when this layer offers it (1.1 to 2.2), else the highest; 0 on
// success. Sockets can be made while at least one start has not been cleaned up.
int WSAStartup(uint16_t versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const InetAddress& address);
int listen(SOCKET s, int backlog);
// Non-blocking sockets: SOCKET_ERROR with WSAEWOULDBLOCK while the connection is being made; its
// outcome arrives as FD_CONNECT.
int connect(SOCKET s, const InetAddress& address);
SOCKET accept(SOCKET s, InetAddress* peer);
int recv(SOCKET s, void* buffer, int length, int flags);
int send(SOCKET s, const void* data, int length, int flags);
// A datagram longer than length fails with WSAEMSGSIZE (its first length bytes are in buffer).
int recvfrom(SOCKET s, void* buffer, int length, int flags, InetAddress* from);
int sendto(SOCKET s, const void* data, int length, int flags, const InetAddress& to);
// Reads the datagrams waiting, up to count (at most 64), in one call, each into its slot: how
// many (at least one), or SOCKET_ERROR (WSAEWOULDBLOCK when none waits). A datagram longer than
// its slot is marked cut (recvfrom fails it with WSAEMSGSIZE); its slot holds the first bytes.
struct DatagramSlot {
  void* buffer = nullptr;
  int capacity = 0;
  int length = 0;
  bool cut = false;
  InetAddress from{};
};
int recvfrom_many(SOCKET s, DatagramSlot* slots, int count);
int ioctlsocket(SOCKET s, long command, uint32_t* argument);
int setsockopt(SOCKET s, int level, int name, const void* value, int length);
int getsockopt(SOCKET s, int level, int name, void* value, int* length);
int getsockname(SOCKET s, InetAddress* address);

// The dotted text as an address in network order; WS_INADDR_NONE when it is not a dotted address.
uint32_t inet_addr(const char* text);
// The dotted text of an address in network order.
const char* inet_ntoa(uint32_t address, char (&text)[16]);
// As gethostbyname: the first IPv4 address of the name, in network order; false when it does not
// resolve or its lookup took longer than host_lookup.h allows.
bool ResolveHostAddress(const char* name, uint32_t* address);

// Registers the events of the socket: each posts message to hwnd with wParam the socket and
// lParam the reply below. An event mask of 0 cancels every notification (hwnd may then be null).
// Makes the socket non-blocking.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT message, long events);

// The parts of a notification's lParam.
inline constexpr int WSAGETSELECTEVENT(LPARAM lParam) { return static_cast<int>(lParam & 0xFFFF); }
inline constexpr int WSAGETSELECTERROR(LPARAM lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }
// True when the notification was posted for the socket that holds this handle now (not for a
// closed socket whose number was given again).
bool WSAIsCurrentSelectReply(SOCKET s, LPARAM lParam);
// The lParam the layer would post for this socket's event now (0 for an unknown socket).
LPARAM WSAMakeSelectReply(SOCKET s, int event, int error);

}  // namespace platform::winsock
