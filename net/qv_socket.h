#pragma once
// CQVSocket: the one socket class of the player. Sockets are non-blocking and event driven:
// every socket registers its network events with one hidden window ("QV_SOCKET_WINDOW", titled
// "QV Socket Window"), and the window turns each notification into a virtual call on the socket
// object that owns the handle. The window is made on the first registration and destroyed when
// the last socket leaves the table of 8.
//
// Threads: the table, the window and every CQVSocket belong to the thread that made the window
// (the user-interface thread); the handlers run there, from its message loop. A derived class may
// call Receive from another thread as long as it does not register or close meanwhile.
#include <string>

#include "platform/window_types.h"
#include "platform/winsock.h"

// Windows Sockets 1.1 names, as the socket code and its callers use them.
using platform::winsock::SOCKET;
using platform::winsock::INVALID_SOCKET;
using platform::winsock::SOCKET_ERROR;
using platform::winsock::FD_ACCEPT;
using platform::winsock::FD_CLOSE;
using platform::winsock::FD_CONNECT;
using platform::winsock::FD_OOB;
using platform::winsock::FD_READ;
using platform::winsock::FD_WRITE;

// Posted to the hidden window for every network event: wParam the handle, lParam event and error.
inline constexpr platform::UINT WM_QVSOCKET_NOTIFY = platform::WM_USER + 1;
inline constexpr int kQVSocketTableSize = 8;
inline constexpr char kQVSocketWindowClass[] = "QV_SOCKET_WINDOW";
inline constexpr char kQVSocketWindowTitle[] = "QV Socket Window";

class CQVSocket {
 public:
  CQVSocket();
  virtual ~CQVSocket();
  CQVSocket(const CQVSocket&) = delete;
  CQVSocket& operator=(const CQVSocket&) = delete;

  virtual void Close();
  virtual int Receive(void* buffer, int length, int flags = 0);
  virtual int Send(const void* data, int length, int flags = 0);
  virtual void OnReceive(int error);
  virtual void OnSend(int error);
  virtual void OnOutOfBandData(int error);
  virtual void OnAccept(int error);
  virtual void OnConnect(int error);
  virtual void OnClose(int error);

  // 1 on success, 0 on failure with the Windows Sockets error left for WSAGetLastError.
  int Create(unsigned port, int type, long events, const char* address = nullptr);
  int CreateSocket(int type, long events, int protocol, int family);
  int Bind(unsigned port, const char* address);
  int Connect(const char* host, unsigned port);
  int AsyncSelect(long events);
  int IoCtl(long command, uint32_t* argument);
  int SetReceiveBufferSize(int bytes);
  // recvfrom's result; on success the sender's dotted address and port when asked for.
  int ReceiveFrom(void* buffer, int length, std::string* address, unsigned* port, int flags = 0);
  // The datagrams waiting, up to count, in one read (see platform::winsock::recvfrom_many).
  int ReceiveDatagrams(platform::winsock::DatagramSlot* slots, int count);

  SOCKET Handle() const { return m_hSocket; }

  // The hidden window while one exists (null otherwise), for tests and diagnostics.
  static platform::HWND SocketWindow();

 protected:
  SOCKET m_hSocket;
};

// The last Windows Sockets error of the calling thread.
int QVSocketLastError();
