// The RTP receiver fed arbitrary datagrams: each datagram is a 16-bit big-endian length and that
// many bytes. Every datagram goes through the header parser and the data socket's ReceiveMedia
// into a session whose output is a block queue; the blocks handed to the queue are read back.
// The header parser's payload offset must lie inside the datagram.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/block_queue.h"
#include "fuzz/support/scratch_folder.h"
#include "net/rtp_header.h"
#include "net/rtp_session.h"
#include "net/rtp_sockets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The session reads its test settings from the profile: an empty store of its own.
  setenv("TAVORO_REGISTRY_DIR", fuzzsupport::ScratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CNullRtpSessionOwner owner(4096);
  engine::CBlockQueue queue(1 << 20, nullptr, nullptr);
  CRtpSession session(&owner);
  session.SetServerAddress("127.0.0.1");
  session.SetBlockOutput(&queue);
  session.Start();
  auto socket = std::make_unique<CRtpDataSocket>(&session);
  volatile uint32_t sink = 0;
  while (size >= 2) {
    const size_t length = std::min<size_t>((size_t{data[0]} << 8) | data[1], size - 2);
    const uint8_t* packet = data + 2;
    RtpHeader header;
    if (ParseRtpHeader(packet, length, header) == RtpParse::Ok && header.payloadOffset > length) std::abort();
    socket->ReceiveMedia(packet, length, "127.0.0.1");
    while (auto block = queue.TakeBlock())
      for (size_t i = 0; i < block->GetLength(); ++i) sink = sink + block->GetData()[i];
    data += 2 + length;
    size -= 2 + length;
  }
  return 0;
}
