/*
 * Carries CQVSocket over Windows Sockets 1.1 with asynchronous selection. CreateSocket makes the
 * handle, records it with its object in a fixed table and registers the chosen events, so that
 * each posts WM_QVSOCKET_NOTIFY to one hidden window made on the first registration. The window
 * procedure finds the handle's object in the table and calls its handler for the event. Close
 * frees the object's entries and closes the handle, and the window is destroyed once no entry
 * holds an object. A global WinsockSession starts Winsock at static initialization and ends it at
 * exit.
 */
#include "net/qv_socket.h"

#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace ws = platform::winsock;

namespace {

struct SocketTableEntry {
  SOCKET handle = INVALID_SOCKET;
  CQVSocket* object = nullptr;  // null: the entry is free (the handle is left as it was)
};

SocketTableEntry g_table[kQVSocketTableSize];
platform::HWND g_socketWindow = nullptr;

// Windows Sockets 1.1 for the life of the program, kept only when exactly 1.1 is granted.
class WinsockSession {
 public:
  WinsockSession() {
    ws::WSADATA data;
    if (ws::WSAStartup(ws::MAKEWORD(1, 1), &data) != 0) return;
    // wVersion holds the major version in its low byte; any other grant is undone at once, so the
    // destructor has nothing to clean up.
    if ((data.wVersion & 0xFF) == 1 && (data.wVersion >> 8) == 1)
      m_started = true;
    else
      ws::WSACleanup();
  }
  ~WinsockSession() {
    if (m_started) ws::WSACleanup();
  }

 private:
  bool m_started = false;
};
WinsockSession g_winsock;

class SocketWindowProcedure : public platform::WindowProcedure {
 public:
  platform::LRESULT WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override {
    if (message != WM_QVSOCKET_NOTIFY) return DefaultProc(hwnd, message, wParam, lParam);
    SOCKET handle = static_cast<SOCKET>(wParam);
    // A message posted for a closed socket whose number another socket holds now is dropped.
    if (!ws::WSAIsCurrentSelectReply(handle, lParam)) return 1;
    CQVSocket* socket = nullptr;
    // A freed entry keeps its old handle, but a new socket takes the first free entry, which never
    // lies after a freed one holding the same number, so the live socket is met first.
    for (auto& entry : g_table) {
      if (entry.handle == handle) {
        socket = entry.object;
        break;
      }
    }
    // A handle that is in no entry, or only in a freed one: the event is dropped.
    if (!socket) return 1;
    int error = ws::WSAGETSELECTERROR(lParam);
    switch (ws::WSAGETSELECTEVENT(lParam)) {
      case FD_READ: socket->OnReceive(error); break;
      case FD_WRITE: socket->OnSend(error); break;
      case FD_OOB: socket->OnOutOfBandData(error); break;
      case FD_ACCEPT: socket->OnAccept(error); break;
      case FD_CONNECT: socket->OnConnect(error); break;
      case FD_CLOSE: socket->OnClose(error); break;
      default: break;
    }
    return 1;
  }

 private:
  static platform::LRESULT DefaultProc(platform::HWND, platform::UINT, platform::WPARAM, platform::LPARAM) { return 0; }
};
SocketWindowProcedure g_socketWindowProcedure;

bool CreateSocketWindow() {
  // A window destroyed elsewhere is replaced rather than reused.
  if (g_socketWindow && platform::IsWindow(g_socketWindow)) return true;
  g_socketWindow = platform::CreateMessageWindow(&g_socketWindowProcedure, false);
  if (!g_socketWindow) return false;
  platform::SetWindowClassName(g_socketWindow, kQVSocketWindowClass);
  platform::SetWindowTitle(g_socketWindow, kQVSocketWindowTitle);
  return true;
}

// Destroys the hidden window once no table entry holds a socket.
void ReleaseSocketWindow() {
  for (auto& entry : g_table)
    if (entry.object) return;
  if (g_socketWindow) platform::DestroyWindow(g_socketWindow);
  g_socketWindow = nullptr;
}

}  // namespace

int QVSocketLastError() { return ws::WSAGetLastError(); }

CQVSocket::CQVSocket() : m_hSocket(INVALID_SOCKET) {}

// The qualified call runs this class's Close; by now any derived part is destroyed, so an override
// would not run here anyway. A socket that was never created still lets the window go.
CQVSocket::~CQVSocket() {
  if (m_hSocket != INVALID_SOCKET)
    CQVSocket::Close();
  else
    ReleaseSocketWindow();
}

void CQVSocket::Close() {
  if (m_hSocket != INVALID_SOCKET) {
    // Every entry naming this object is freed before the handle closes, so a later notification
    // for it is dropped.
    for (auto& entry : g_table)
      if (entry.object == this) entry.object = nullptr;
    ws::closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
  }
  ReleaseSocketWindow();
}

int CQVSocket::Receive(void* buffer, int length, int flags) { return ws::recv(m_hSocket, buffer, length, flags); }

int CQVSocket::Send(const void* data, int length, int flags) { return ws::send(m_hSocket, data, length, flags); }

void CQVSocket::OnReceive(int) {}
void CQVSocket::OnSend(int) {}
void CQVSocket::OnOutOfBandData(int) {}
void CQVSocket::OnAccept(int) {}
void CQVSocket::OnConnect(int) {}
void CQVSocket::OnClose(int) {}

int CQVSocket::Create(unsigned port, int type, long events, const char* address) {
  if (!CreateSocket(type, events, 0, ws::WS_AF_INET)) return 0;
  if (Bind(port, address)) return 1;
  // The bind error is saved across Close, whose own calls may replace it.
  int error = ws::WSAGetLastError();
  Close();
  ws::WSASetLastError(error);
  return 0;
}

int CQVSocket::CreateSocket(int type, long events, int protocol, int family) {
  m_hSocket = ws::socket(family, type, protocol);
  if (m_hSocket == INVALID_SOCKET) return 0;
  for (auto& entry : g_table) {
    if (!entry.object) {
      entry.handle = m_hSocket;
      entry.object = this;
      if (AsyncSelect(events)) return 1;
      int error = ws::WSAGetLastError();
      Close();
      ws::WSASetLastError(error);
      return 0;
    }
  }
  // The table is full.
  Close();
  ws::WSASetLastError(ws::WSAEMFILE);
  return 0;
}

int CQVSocket::Bind(unsigned port, const char* address) {
  ws::InetAddress local;
  // The port is cut to 16 bits: 65616 binds port 80.
  local.port = static_cast<uint16_t>(port);
  if (address) {
    local.address = ws::inet_addr(address);
    if (local.address == ws::WS_INADDR_NONE) {
      ws::WSASetLastError(ws::WSAEINVAL);
      return 0;
    }
  }
  return ws::bind(m_hSocket, local) == 0 ? 1 : 0;
}

int CQVSocket::Connect(const char* host, unsigned port) {
  ws::InetAddress remote;
  remote.port = static_cast<uint16_t>(port);
  remote.address = ws::inet_addr(host);
  if (remote.address == ws::WS_INADDR_NONE && !ws::ResolveHostAddress(host, &remote.address)) {
    ws::WSASetLastError(ws::WSAEINVAL);
    return 0;
  }
  // Once AsyncSelect has made the socket non-blocking, a connection in progress returns 0 here
  // with WSAEWOULDBLOCK; its outcome arrives through OnConnect.
  return ws::connect(m_hSocket, remote) == 0 ? 1 : 0;
}

int CQVSocket::AsyncSelect(long events) {
  if (!CreateSocketWindow()) return 0;
  return ws::WSAAsyncSelect(m_hSocket, g_socketWindow, WM_QVSOCKET_NOTIFY, events) == 0 ? 1 : 0;
}

int CQVSocket::IoCtl(long command, uint32_t* argument) {
  return ws::ioctlsocket(m_hSocket, command, argument) == 0 ? 1 : 0;
}

int CQVSocket::SetReceiveBufferSize(int bytes) {
  return ws::setsockopt(m_hSocket, ws::WS_SOL_SOCKET, ws::WS_SO_RCVBUF, &bytes, sizeof bytes) == 0 ? 1 : 0;
}

int CQVSocket::ReceiveFrom(void* buffer, int length, std::string* address, unsigned* port, int flags) {
  ws::InetAddress from;
  int result = ws::recvfrom(m_hSocket, buffer, length, flags, &from);
  if (result == SOCKET_ERROR) return result;
  if (port) *port = from.port;
  if (address) {
    char text[16];
    *address = ws::inet_ntoa(from.address, text);
  }
  return result;
}

int CQVSocket::ReceiveDatagrams(ws::DatagramSlot* slots, int count) { return ws::recvfrom_many(m_hSocket, slots, count); }

platform::HWND CQVSocket::SocketWindow() { return g_socketWindow; }
