/*
 * Runs one client connection through the socket base's event callbacks: OnConnect, OnSend,
 * OnReceive and OnClose. After the connect it may send an HTTP GET first; incoming bytes then go
 * to m_status until the status parser is done. Only after a 2xx status is the send data queued.
 * All other incoming bytes go to the WirePrinter. A timer on a message window enforces the idle
 * bound and the HTTP status bound. Every ending passes through FinishWithPrinter once, which
 * closes the socket, stops the timer and posts the quit message with the exit status.
 */
#include "tools/qvwire/wire_connection.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace ws = platform::winsock;

namespace {

constexpr uintptr_t kIdleTimer = 1;
// Longest wait for the front end's status line, shortened to the idle bound when that is smaller.
constexpr uint32_t kHttpAnswerMs = 30000;
constexpr int kEngineUnreachable = -38;
constexpr int kEngineSocketError = -14;
constexpr int kEngineFrontEndError = -69;

}  // namespace

WireConnection::WireConnection(const WireConnectOptions& options, FILE* out)
    : m_options(options), m_printer(out), m_out(out) {}

// The window exists only when Start got past the connect.
WireConnection::~WireConnection() {
  if (m_timerWindow) platform::DestroyWindow(m_timerWindow);
}

// A network that is down or unreachable, a time-out and a refusal all give -38; every other error
// gives -14.
int WireConnection::ConnectErrorCode(int error) {
  switch (error) {
    case ws::WSAENETDOWN:
    case ws::WSAENETUNREACH:
    case ws::WSAETIMEDOUT:
    case ws::WSAECONNREFUSED:
      return kEngineUnreachable;
    default:
      return kEngineSocketError;
  }
}

bool WireConnection::Start() {
  if (!Create(0, ws::WS_SOCK_STREAM, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE)) {
    Finish("error " + std::to_string(kEngineSocketError), kExitError);
    return false;
  }
  // A false return with WSAEWOULDBLOCK is a connect still in progress; its result arrives in
  // OnConnect.
  if (!Connect(m_options.host.c_str(), m_options.port)) {
    int error = QVSocketLastError();
    if (error != ws::WSAEWOULDBLOCK) {
      Finish("error " + std::to_string(ConnectErrorCode(error)), kExitError);
      return false;
    }
  }
  m_timerWindow = platform::CreateMessageWindow(this, false);
  m_lastActivity = platform::TickCountMs();
  // The timer period is a tenth of the wait, clamped to 1..100 ms: the default 10000 gives 100,
  // 500 gives 50, and 5 gives 1.
  platform::SetTimer(m_timerWindow, kIdleTimer, std::clamp<uint32_t>(m_options.waitMs / 10, 1, 100));
  return true;
}

void WireConnection::OnConnect(int error) {
  if (m_finished) return;
  if (error) {
    Finish("error " + std::to_string(ConnectErrorCode(error)), kExitError);
    return;
  }
  m_lastActivity = platform::TickCountMs();
  // Without an HTTP path the send data goes out at once; empty data sends nothing.
  if (m_options.httpPath.empty()) {
    Queue(m_options.sendData);
    return;
  }
  std::string request = "GET " + m_options.httpPath + " HTTP/1.0\r\nPragma: no-cache\r\n\r\n";
  std::vector<uint8_t> bytes(request.begin(), request.end());
  bytes.push_back(0);  // the request goes out with its terminating zero byte
  // From here on, received bytes go to the status parser until it is done.
  m_inHttp = true;
  m_httpStarted = platform::TickCountMs();
  Queue(bytes);
}

void WireConnection::Queue(const std::vector<uint8_t>& bytes) {
  // Bytes are appended behind any still unsent ones, so the order of Queue calls is the order on
  // the wire.
  m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
  Flush();
}

void WireConnection::Flush() {
  while (!m_sendFailed && m_pendingSent < m_pending.size()) {
    // At most 1 MiB per Send keeps the length within int. m_pending is never trimmed;
    // m_pendingSent is the offset of the first unsent byte.
    int chunk = static_cast<int>(std::min<size_t>(m_pending.size() - m_pendingSent, 1 << 20));
    int sent = Send(m_pending.data() + m_pendingSent, chunk);
    if (sent == SOCKET_ERROR) {
      // Would block: FD_WRITE says when to go on. Any other failure ends the sending only; what
      // the server sent before it went away is still read.
      if (QVSocketLastError() != ws::WSAEWOULDBLOCK) m_sendFailed = true;
      return;
    }
    m_pendingSent += static_cast<size_t>(sent);
  }
}

void WireConnection::OnSend(int) {
  // FD_WRITE means a blocked send may go on.
  if (!m_finished) Flush();
}

void WireConnection::OnReceive(int) {
  uint8_t buffer[65536];
  // Reads until the socket would block or closes. Each read resets the idle time.
  while (!m_finished) {
    int received = Receive(buffer, sizeof buffer);
    if (received <= 0) return;  // would block, or the close that FD_CLOSE reports
    m_lastActivity = platform::TickCountMs();
    Take(std::span<const uint8_t>(buffer, static_cast<size_t>(received)));
  }
}

void WireConnection::Take(std::span<const uint8_t> bytes) {
  if (m_inHttp) {
    m_status.Feed(bytes);
    if (m_status.HaveStatus() && !m_statusSeen) {
      m_statusSeen = true;
      std::fprintf(m_out, "http %d\n", m_status.StatusCode());
      // Any status outside 200..299 ends the run with -69 before the send data is queued.
      if (m_status.StatusCode() < 200 || m_status.StatusCode() > 299) {
        Finish("error " + std::to_string(kEngineFrontEndError), kExitError);
        return;
      }
      Queue(m_options.sendData);
    }
    // The chunk in which the parser reports done is fed to the printer whole, and later chunks go
    // straight to it.
    if (!m_status.Done()) return;
    m_inHttp = false;
  }
  // A printer that stops the reading ends the run with kExitStopped.
  if (!m_printer.Feed(bytes)) FinishWithPrinter(kExitStopped);
}

void WireConnection::OnClose(int) {
  if (m_finished) return;
  // The data before the close has been received; anything left in the socket is taken too.
  OnReceive(0);
  if (m_finished) return;
  // A close before any status line is a front-end error, not an end of data.
  if (m_inHttp && !m_statusSeen) {
    Finish("error " + std::to_string(kEngineFrontEndError), kExitError);
    return;
  }
  // Otherwise the printer's Finish picks the last line and the exit status.
  FinishWithPrinter(m_printer.Finish());
}

platform::LRESULT WireConnection::WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM) {
  if (message != platform::WM_TIMER || wParam != kIdleTimer || m_finished) return 0;
  uint32_t now = platform::TickCountMs();
  const bool awaitingStatus = m_inHttp && !m_statusSeen;
  // While the front end's status is awaited, its own bound decides: the idle bound, counted from
  // the connect, would otherwise end the wait as a plain timeout a little earlier.
  if (awaitingStatus && now - m_httpStarted >= std::min(kHttpAnswerMs, m_options.waitMs)) {
    Finish("error " + std::to_string(kEngineFrontEndError), kExitError);
  } else if (!awaitingStatus && now - m_lastActivity >= m_options.waitMs) {
    Finish("timeout", kExitTimeout);
  }
  return 0;
}

void WireConnection::Finish(const std::string& line, int status) {
  // The printer writes the line and returns the status it was given to end with.
  FinishWithPrinter(m_printer.End(line, status));
}

void WireConnection::FinishWithPrinter(int status) {
  // Only the first ending counts. Output is flushed before the socket closes and the quit is
  // posted.
  if (m_finished) return;
  m_finished = true;
  m_exitStatus = status;
  std::fflush(m_out);
  Close();
  if (m_timerWindow) platform::KillTimer(m_timerWindow, kIdleTimer);
  platform::PostQuitMessage(status);
}
