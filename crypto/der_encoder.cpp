// Encoding side of the template codec: the piece list, length computation and writing.
#include "crypto/der_encoder.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
// Capacity grows ten pieces at a time, 0, 10, ... up to 8190; the next step, 8200, is refused.
constexpr uint32_t kMaxPieces = 8190;

// Must agree with the branches of WriteHeader: short form below 128, 0x81 plus one byte below 256,
// otherwise 0x82 plus two bytes.
uint32_t LengthOctets(uint32_t len) { return len < 128 ? 1 : len < 256 ? 2 : 3; }

// Examples: a length of 300 gives 82 01 2C, 200 gives 81 C8, and 5 gives 05.
unsigned char* WriteHeader(unsigned char* out, unsigned identifier, uint32_t len) {
  *out++ = static_cast<unsigned char>(identifier);
  if (len >= 256) {
    *out++ = 0x82;
    *out++ = static_cast<unsigned char>(len >> 8);
  } else if (len >= 128) {
    *out++ = 0x81;
  }
  *out++ = static_cast<unsigned char>(len);
  return out;
}

// Walks the entry at `i` (and its members) into the encoder; returns the next entry index.
int EncodeEntry(DerEncoder* encoder, const DerTemplateEntry* entries, uint32_t i, void* const* slots,
                uint32_t* next) {
  const DerTemplateEntry& entry = entries[i];
  *next = DerSkipEntry(entries, i);
  const unsigned identifier = entry.tagAndFlags & 0xff;
  const void* value = entry.slot != 0 ? slots[entry.slot] : nullptr;
  // Only an entry with members and no slot is built from its members. An entry that has a slot is
  // encoded from that slot alone, and *next already skips past its members.
  if (entry.slot == 0 && DerHasMembers(entry)) {
    if (int status = encoder->OpenConstructed(identifier); status != kOk) return status;
    for (uint32_t at = i + 1; (entries[at].tagAndFlags & 0xff) != kDerEnd;) {
      if (int status = EncodeEntry(encoder, entries, at, slots, &at); status != kOk) return status;
    }
    return encoder->CloseConstructed();
  }
  // A null slot pointer leaves the element out, which only optional entries allow.
  if (value == nullptr) return (entry.tagAndFlags & kDerOptional) != 0 ? kOk : kErrBadValue;
  if (entry.encode != nullptr) return entry.encode(encoder, identifier, entry.tagAndFlags, value);
  const auto* item = static_cast<const DataItem*>(value);
  // With no encode function, the slot is a DataItem holding a complete element, which is copied as
  // it is.
  return encoder->AddEncoded(item->data, item->len);
}

int EncodeTemplate(const DerTemplateEntry* entries, void* const* slots, unsigned char** out, uint32_t* len) {
  DerEncoder encoder;
  uint32_t next = 0;
  if (int status = EncodeEntry(&encoder, entries, 0, slots, &next); status != kOk) return status;
  return encoder.Finish(out, len);
}
}  // namespace

// The piece array is wiped before it is freed. The pieces point at caller bytes, which remain the
// caller's.
DerEncoder::~DerEncoder() { ZeroAndFree(m_pieces, m_capacity * static_cast<uint32_t>(sizeof(Piece))); }

int DerEncoder::Append(const Piece& piece) {
  if (piece.len > kDerMaxEncoding) return kErrEncodingTooLong;
  if (m_count == m_capacity) {
    if (m_capacity + 10 > kMaxPieces) return kErrEncodingTooLong;
    const uint32_t capacity = m_capacity + 10;
    auto* grown = static_cast<Piece*>(ToolkitMalloc(capacity * static_cast<uint32_t>(sizeof(Piece))));
    if (grown == nullptr) return kErrNoMemory;
    ToolkitMemcpy(grown, m_pieces, m_count * static_cast<uint32_t>(sizeof(Piece)));
    ZeroAndFree(m_pieces, m_capacity * static_cast<uint32_t>(sizeof(Piece)));
    m_pieces = grown;
    m_capacity = capacity;
  }
  m_pieces[m_count++] = piece;
  return kOk;
}

int DerEncoder::AddContents(unsigned identifier, const unsigned char* prefix, uint32_t prefixLen,
                            const unsigned char* bytes, uint32_t len) {
  Piece piece{Kind::kContents, identifier, {}, prefixLen, bytes, len, 0};
  // At most three prefix bytes are copied into the piece. The bytes pointer is kept, so those
  // bytes must outlive Finish.
  for (uint32_t i = 0; i < prefixLen && i < 3; ++i) piece.prefix[i] = prefix[i];
  return Append(piece);
}

int DerEncoder::AddEncoded(const unsigned char* bytes, uint32_t len) {
  return Append(Piece{Kind::kEncoded, 0, {}, 0, bytes, len, 0});
}

int DerEncoder::OpenConstructed(unsigned identifier) { return Append(Piece{Kind::kOpen, identifier, {}, 0, nullptr, 0, 0}); }

int DerEncoder::CloseConstructed() { return Append(Piece{Kind::kClose, 0, {}, 0, nullptr, 0, 0}); }

// Computes the encoded length of the piece at *index (and, for a constructed one, of all its
// members), recording contents lengths; moves *index past it.
int DerEncoder::Measure(uint32_t* index, uint32_t* encodedLen) {
  // An open piece sums its members recursively until the matching close piece, which it consumes.
  // A close piece reached directly therefore has no open piece before it. Every sum is checked
  // against kDerMaxEncoding as it grows.
  Piece& piece = m_pieces[(*index)++];
  uint32_t contents = 0;
  switch (piece.kind) {
    case Kind::kEncoded:
      *encodedLen = piece.len;
      return kOk;
    case Kind::kContents:
      contents = piece.prefixLen + piece.len;
      break;
    case Kind::kOpen:
      while (m_pieces[*index].kind != Kind::kClose) {
        uint32_t member = 0;
        if (int status = Measure(index, &member); status != kOk) return status;
        contents += member;
        if (contents > kDerMaxEncoding) return kErrEncodingTooLong;
      }
      ++*index;  // the close piece
      break;
    case Kind::kClose:
      return kErrBadValue;
  }
  if (contents > kDerMaxEncoding) return kErrEncodingTooLong;
  piece.contentsLen = contents;
  *encodedLen = 1 + LengthOctets(contents) + contents;
  return *encodedLen > kDerMaxEncoding ? kErrEncodingTooLong : kOk;
}

// Visits the pieces in the same order Measure did, using the contentsLen it stored. Finish sized
// the block to exactly the measured total.
unsigned char* DerEncoder::Write(unsigned char* out, uint32_t* index) const {
  const Piece& piece = m_pieces[(*index)++];
  switch (piece.kind) {
    case Kind::kEncoded:
      ToolkitMemcpy(out, piece.bytes, piece.len);
      return out + piece.len;
    case Kind::kContents:
      out = WriteHeader(out, piece.identifier, piece.contentsLen);
      ToolkitMemcpy(out, piece.prefix, piece.prefixLen);
      out += piece.prefixLen;
      ToolkitMemcpy(out, piece.bytes, piece.len);
      return out + piece.len;
    case Kind::kOpen:
      out = WriteHeader(out, piece.identifier, piece.contentsLen);
      while (m_pieces[*index].kind != Kind::kClose) out = Write(out, index);
      ++*index;
      return out;
    case Kind::kClose:
      break;
  }
  return out;
}

// Measuring every piece first gives the exact block size and the contents lengths each header
// needs before it can be written. The outputs are cleared first so that any failure leaves null
// and 0.
int DerEncoder::Finish(unsigned char** out, uint32_t* len) {
  *out = nullptr;
  *len = 0;
  uint32_t total = 0;
  for (uint32_t index = 0; index < m_count;) {
    uint32_t piece = 0;
    if (int status = Measure(&index, &piece); status != kOk) return status;
    total += piece;
    if (total > kDerMaxEncoding) return kErrEncodingTooLong;
  }
  auto* block = static_cast<unsigned char*>(ToolkitMalloc(total));
  if (block == nullptr) return kErrNoMemory;
  unsigned char* end = block;
  for (uint32_t index = 0; index < m_count;) end = Write(end, &index);
  *out = block;
  *len = total;
  return kOk;
}

int DerEncode(DataItem* out, const DerTemplateEntry* entries, void* const* slots) {
  // *out must start empty so that a block it already holds is not overwritten.
  if (out->data != nullptr || out->len != 0) return kErrBadValue;
  return EncodeTemplate(entries, slots, &out->data, &out->len);
}

// Encodes into a temporary block and then copies it out. *outLen receives the needed length even
// when the buffer is too small. The temporary block is wiped and freed on both paths.
int DerEncodeToBuffer(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const DerTemplateEntry* entries,
                      void* const* slots) {
  unsigned char* block = nullptr;
  uint32_t len = 0;
  if (int status = EncodeTemplate(entries, slots, &block, &len); status != kOk) return status;
  *outLen = len;
  int status = kOk;
  if (outCapacity < len) {
    status = kErrOutputLength;
  } else {
    ToolkitMemcpy(out, block, len);
  }
  ZeroAndFree(block, len);
  return status;
}

}  // namespace crypto
