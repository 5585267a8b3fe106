// The delivery client's receive steps and message dispatch fed arbitrary server bytes, as the
// connection would deliver them: the first byte picks the piece sizes, whether the client first
// reads a front end's status line, and whether media is accepted into a small block queue that is
// emptied whenever the receiver pauses for room. Every report the owner gets must lie inside the
// input, and the receiver must never wait for bytes that never come.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/block_queue.h"
#include "net/qv_client_socket.h"

namespace {

uint64_t Sum(const uint8_t* data, size_t length) {
  uint64_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += data[i];
  return sum;
}

class TouchingOwner : public CQVClientOwner {
 public:
  uint64_t sum = 0;
  void OnStreamTotal(uint32_t bytes) override { sum += bytes; }
  void OnCollecting() override { ++sum; }
  void OnPlaying() override { ++sum; }
  void OnStreamEnd() override { ++sum; }
  void OnServerIdle(bool) override { ++sum; }
  void OnServerStatus() override { ++sum; }
  void OnReady() override { ++sum; }
  void StartRtp() override { ++sum; }
  void AddTextItem(const uint8_t* data, size_t length, int, int) override { sum += Sum(data, length); }
  void SetImage(const uint8_t* data, size_t length, int, int) override { sum += Sum(data, length); }
  void SetBlob(const uint8_t* data, size_t length) override { sum += Sum(data, length); }
  void OnDownloadInfo(const uint8_t* payload, size_t length) override { sum += Sum(payload, length); }
  void OnDataChunk(const uint8_t* data, size_t length, uint32_t offset) override { sum += Sum(data, length) + offset; }
  void OnPositionedChunk(int, int, uint32_t size, const uint8_t* data, size_t length) override {
    sum += Sum(data, length) + size;
  }
  void SetWaitingForServer(int flag) override { sum += static_cast<uint64_t>(flag); }
  void OnError(int code) override { sum += static_cast<uint64_t>(-code); }
  void ReportStatusText(const std::string& text, engine::StatusKind) override { sum += text.size(); }
  void ShowServerMessage(const std::string& text) override { sum += text.size(); }
  uint32_t GetPrebufferBytes() override { return 3000; }
};

// A client whose connection is the fuzz input.
class InputClient : public CQVClientSocket {
 public:
  InputClient(CQVClientOwner* owner, engine::CRingBuffer* sink, std::span<const uint8_t> input, size_t piece)
      : CQVClientSocket(owner, sink), m_input(input), m_piece(piece) {}

  int Receive(void* buffer, int length, int) override {
    if (m_input.empty() || length <= 0) return 0;
    const size_t n = std::min({static_cast<size_t>(length), m_piece, m_input.size()});
    std::copy_n(m_input.begin(), n, static_cast<uint8_t*>(buffer));
    m_input = m_input.subspan(n);
    return static_cast<int>(n);
  }
  int Send(const void*, int length, int) override { return length; }
  bool InputLeft() const { return !m_input.empty(); }

 private:
  std::span<const uint8_t> m_input;
  size_t m_piece;
};

void DrainQueue(engine::CBlockQueue& queue) {
  const size_t readable = queue.GetReadable();
  if (readable > 0 && queue.ReserveRead(readable)) queue.CommitRead(readable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const size_t piece = 1 + (mode & 0x0F) * 37;
  const bool frontEnd = (mode & 0x10) != 0;
  const bool accept = (mode & 0x20) != 0;
  TouchingOwner owner;
  engine::CBlockQueue queue(5000, nullptr, nullptr);
  InputClient client(&owner, &queue, std::span<const uint8_t>(data + 1, size - 1), piece);
  if (!client.IsCreated()) return 0;
  if (frontEnd) {
    // Port 9 on loopback is never reached: the connect's outcome is not waited for, the handler
    // is called as if it had succeeded.
    client.ConnectToServer(nullptr, 0, "127.0.0.1", 9, 0, 0, 1, "x", 1, 20, false, "id", "http://127.0.0.1/x",
                           "127.0.0.1", 9);
    client.OnConnect(0);
  }
  if (accept) client.SendPosition(0);
  // Every pass takes something or stops: a bound on the passes that no input can exceed.
  for (size_t passes = 0; passes < 4 * size + 16 && client.InputLeft(); ++passes) {
    client.OnReceive(0);
    DrainQueue(queue);
    client.ReceiveAfterRoom();
    if (client.GetReceiveState() == CQVClientSocket::kStateStopped) break;
  }
  return owner.sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
