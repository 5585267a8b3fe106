/*
 * Turns one delivery-protocol frame into a single text line. DescribeFrame writes the type in hex,
 * the payload length and the payload's SHA-1 in hex. AppendFields then decodes the payload with
 * the decoder for its type and appends " name=value" pairs through Fields. The fields are built in
 * a separate string, so a decode that fails adds nothing but " bad". Contents of text and data are
 * never printed, only their lengths; the hash stands for the bytes.
 */
#include "tools/qvwire/frame_text.h"

#include <openssl/evp.h>

#include <cstdio>

#include "net/qv_server_messages.h"

namespace {

std::string Sha1Hex(std::span<const uint8_t> data) {
  // Returns "-" when the digest cannot be computed. A SHA-1 digest of 20 bytes gives 40 lowercase
  // hex characters, and pair holds two digits and the terminator.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha1(), nullptr)) return "-";
  std::string text;
  char pair[3];
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

// Appends " name=value" pairs.
class Fields {
 public:
  // Keeps a reference, so the string must outlive the Fields object.
  explicit Fields(std::string& text) : m_text(text) {}
  // Returns itself so calls chain: field("a", 3)("b", 4) appends " a=3 b=4". Every value is
  // printed as an unsigned decimal.
  Fields& operator()(const char* name, unsigned long long value) {
    m_text += ' ';
    m_text += name;
    m_text += '=';
    m_text += std::to_string(value);
    return *this;
  }

 private:
  std::string& m_text;
};

// The fields of a known message; false when it is skipped.
bool AppendFields(const QvFrame& frame, std::string& text) {
  Fields field(text);
  auto payload = frame.payload;
  // An empty payload is " bad" for every type, the unknown ones included.
  if (payload.empty()) return false;
  // For each known type a failed decode means " bad". Otherwise the fields follow in the order
  // written here.
  switch (frame.type) {
    case QVS_WELCOME: {
      QvsWelcome message;
      if (!DecodeWelcome(payload, message)) return false;
      field("a", message.first)("b", message.second);
      return true;
    }
    case QVS_READY: {
      QvsReady message;
      if (!DecodeReady(payload, message)) return false;
      field("duration", message.duration)("total", message.total)("fade_in", message.fadeIn)("fade_out", message.fadeOut);
      // Optional parts appear only when the decoded message marks them present.
      if (message.hasRate) field("rate", message.rate);
      if (message.hasFormat)
        field("sample_rate", message.sampleRate)("channels", message.channels)("bytes_per_sample", message.bytesPerSample);
      return true;
    }
    case QVS_ERROR: {
      QvsError message;
      if (!DecodeError(payload, message)) return false;
      // Only the length of the text appears, which keeps the line on one line.
      field("code", message.code)("text_length", message.text.size());
      return true;
    }
    case QVS_ITEM: {
      QvsItem message;
      if (!DecodeItem(payload, message)) return false;
      field("kind", message.kind)("key", message.key)("value", message.value)("data_length", message.data.size());
      return true;
    }
    case QVS_REPOSITION: {
      QvsReposition message;
      if (!DecodeReposition(payload, message)) return false;
      field("position", message.position)("bytes", message.bytes);
      return true;
    }
    case QVS_DOWNLOAD_INFO: {
      QvsDownloadInfo message;
      if (!DecodeDownloadInfo(payload, message)) return false;
      field("entries", message.count);
      // Each entry adds " eI=" followed by seven comma-separated values. Seven 10-digit values,
      // the commas and the index need under 100 characters, so the 128-byte buffer holds the
      // longest entry.
      for (uint32_t i = 0; i < message.count; ++i) {
        QvsDownloadEntry entry = message.Entry(i);
        char text_[128];
        std::snprintf(text_, sizeof text_, " e%u=%u,%u,%u,%u,%u,%u,%u", i, entry.serverOffset, entry.flags, entry.channels,
                      entry.sampleRate, entry.size, entry.chunkType, entry.chunkSubId);
        text += text_;
      }
      return true;
    }
    case QVS_DOWNLOAD_DATA: {
      QvsDownloadData message;
      if (!DecodeDownloadData(payload, message)) return false;
      field("offset", message.offset)("data_length", message.data.size());
      return true;
    }
    case QVS_DOWNLOAD_BLOCK: {
      QvsDownloadBlock message;
      if (!DecodeDownloadBlock(payload, message)) return false;
      field("type", message.chunkType)("sub", message.chunkSubId)("size", message.chunkSize)("data_length", message.data.size());
      return true;
    }
    case QVS_MEDIA_DATA: {
      QvsMediaData message;
      if (!DecodeMediaData(payload, message)) return false;
      field("codec", message.codec)("data_length", message.audio.size());
      return true;
    }
    case QVS_SESSION_INFO: {
      QvsSessionInfo message;
      if (!DecodeSessionInfo(payload, message)) return false;
      field("capacity", message.capacity)("total", message.expectedTotal)("trailer", message.trailerWord)(
          "encoding", message.nameEncoding)("name_length", message.name.size());
      return true;
    }
    case QVS_SESSION_CHUNK: {
      QvsSessionChunk message;
      if (!DecodeSessionChunk(payload, message)) return false;
      field("type", message.chunkType)("sub", message.chunkSubId)("size", message.chunkSize)("offset", message.offset)(
          "data_length", message.data.size());
      return true;
    }
    case QVS_SESSION_END: {
      QvsSessionEnd message;
      if (!DecodeSessionEnd(payload, message)) return false;
      field("chunks", message.chunkCount)("total", message.totalBytes);
      return true;
    }
    // An unknown type with a payload prints no fields but is not marked " bad".
    default:
      return true;
  }
}

}  // namespace

std::string DescribeFrame(const QvFrame& frame) {
  char head[32];
  // The type is padded to four hex digits: type 0x12 with 5 payload bytes starts "0012 5 ",
  // followed by the hash.
  std::snprintf(head, sizeof head, "%04x %zu ", frame.type, frame.payload.size());
  std::string text = head + Sha1Hex(frame.payload);
  std::string fields;
  if (AppendFields(frame, fields))
    text += fields;
  else
    text += " bad";
  return text;
}
