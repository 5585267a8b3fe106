#pragma once
// qvwire's connection: a CQVSocket on this thread's message loop that connects, optionally asks
// an HTTP front end first, sends a file and prints what the server answers until the server
// closes, the frame reader stops or nothing comes for a while. It ends the loop with the exit
// status (PostQuitMessage).
#include <string>
#include <vector>

#include "net/http_status_line.h"
#include "net/qv_socket.h"
#include "platform/window_types.h"
#include "tools/qvwire/wire_printer.h"

struct WireConnectOptions {
  std::string host;
  unsigned port = 0;
  std::string httpPath;  // empty: no HTTP front end
  std::vector<uint8_t> sendData;
  uint32_t waitMs = 10000;
};

class WireConnection : public CQVSocket, private platform::WindowProcedure {
 public:
  WireConnection(const WireConnectOptions& options, FILE* out);
  ~WireConnection() override;
  // Starts the connect; false when the loop need not run (the last line is printed).
  bool Start();
  int ExitStatus() const { return m_exitStatus; }

  void OnConnect(int error) override;
  void OnReceive(int error) override;
  void OnSend(int error) override;
  void OnClose(int error) override;

 private:
  platform::LRESULT WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;
  void Queue(const std::vector<uint8_t>& bytes);
  void Flush();
  void Take(std::span<const uint8_t> bytes);
  void Finish(const std::string& line, int status);
  void FinishWithPrinter(int status);
  static int ConnectErrorCode(int error);

  WireConnectOptions m_options;
  WirePrinter m_printer;
  FILE* m_out;
  HttpStatusLineReader m_status;
  bool m_inHttp = false;
  bool m_statusSeen = false;
  std::vector<uint8_t> m_pending;
  size_t m_pendingSent = 0;
  bool m_sendFailed = false;
  platform::HWND m_timerWindow = nullptr;
  uint32_t m_lastActivity = 0;
  uint32_t m_httpStarted = 0;
  bool m_finished = false;
  int m_exitStatus = kExitEnd;
};
