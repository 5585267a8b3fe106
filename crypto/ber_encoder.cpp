// DER output: the encoder's groups, the template-driven encode and the canonical DER copy.
#include <algorithm>
#include <cstring>
#include <new>

#include "crypto/ber_codec.h"
#include "crypto/cert_status.h"
#include "crypto/toolkit_memory.h"

namespace crypto {

namespace {

using Bytes = std::vector<unsigned char>;

// DER order of SET components: octet-wise over the shorter length, the shorter first on a tie.
bool DerLess(const Bytes& a, const Bytes& b) {
  // Example: 02 01 sorts before 02 01 05 because the first two octets agree and it is shorter,
  // while 04 00 sorts after 02 01 05 on the first octet.
  const size_t n = std::min(a.size(), b.size());
  const int order = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return order != 0 ? order < 0 : a.size() < b.size();
}

// Wipes a temporary buffer before it is released, so encoded bytes do not linger in freed vector
// storage.
void ZeroBytes(Bytes& bytes) {
  if (!bytes.empty()) SecureZero(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Copies the bytes into a buffer from the toolkit allocator, which the caller then owns. out is
// written only on success.
int ToOutput(BEROutput* out, const Bytes& bytes) {
  if (bytes.size() > 0xFFFFFFFFu) return kCodecOutputLength;
  const auto len = static_cast<uint32_t>(bytes.size());
  auto* data = static_cast<unsigned char*>(ToolkitMalloc(len));
  if (data == nullptr) return kCodecNoMemory;
  if (len > 0) std::memcpy(data, bytes.data(), len);
  out->data = data;
  out->len = len;
  return 0;
}

// Canonical DER of the element at data[0, len): definite minimal lengths, SET components
// sorted, unused bits of BIT STRINGs cleared. *used receives the input element's length.
int Canonical(Bytes& out, const unsigned char* data, uint32_t len, uint32_t* used, unsigned depth) {
  BERElement element;
  const int status = BERParseHeader(&element, data, len, depth);
  if (status != 0) return status;
  *used = element.elementLen;
  // Primitive content is copied unchanged, except for a BIT STRING, whose first content octet
  // counts the unused bits of the last octet. With 3 unused bits the mask is 0xFF << 3 = 0xF8.
  if ((element.identifier & 0x20) == 0) {
    Bytes content(element.content, element.content + element.contentLen);
    if (element.identifier == 0x03 && content.size() >= 2 && content[0] <= 7)
      content.back() &= static_cast<unsigned char>(0xFF << content[0]);
    // Identifier octets are copied from the input, so multi-octet identifiers survive. Passing -1u
    // makes BERWriteHeader write only the length, which is now definite and minimal.
    out.insert(out.end(), data, data + element.identifierLen);
    BERWriteHeader(out, -1u, static_cast<uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
    return 0;
  }
  std::vector<Bytes> parts;
  uint32_t pos = 0;
  // For an indefinite element, contentLen excludes the end-of-contents octets, so the loop stops
  // before them and they are dropped from the output.
  while (pos < element.contentLen) {
    Bytes part;
    uint32_t partLen = 0;
    const int inner = Canonical(part, element.content + pos, element.contentLen - pos, &partLen, depth + 1);
    if (inner != 0) return inner;
    pos += partLen;
    parts.push_back(std::move(part));
  }
  // Only SET content is reordered, and stable_sort keeps equal encodings in their input order.
  if (element.identifier == 0x31) std::stable_sort(parts.begin(), parts.end(), DerLess);
  size_t total = 0;
  for (const Bytes& part : parts) total += part.size();
  if (total > 0xFFFFFFFFu) return kCodecOutputLength;
  out.insert(out.end(), data, data + element.identifierLen);
  BERWriteHeader(out, -1u, static_cast<uint32_t>(total));
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return 0;
}

int EncodeEntries(BEREncoder* encoder, const BERTemplateEntry* entries, uint32_t index, void* const* slots);

// Chooses how to produce each entry. An encode hook wins, then a bound slot is emitted as the raw
// BERBytes it holds, then a group or explicit wrapper is rebuilt from its children. An unbound
// optional entry is left out, and anything else is an error for lack of a value.
int EncodeEntry(BEREncoder* encoder, const BERTemplateEntry* entries, uint32_t index, void* const* slots) {
  const BERTemplateEntry& entry = entries[index];
  const void* slot = entry.slot != 0 && slots != nullptr ? slots[entry.slot] : nullptr;
  const uint32_t low = entry.kind & 0x1FF;
  if (entry.encode != nullptr) return entry.encode(encoder, low, slot);
  if (slot != nullptr) {
    const auto* bytes = static_cast<const BERBytes*>(slot);
    return encoder->PutRaw(bytes->data, bytes->len);
  }
  const bool constructed = low < 0x100 && (low & 0x20) != 0;
  const bool group = constructed && (entry.kind & kBerOf) == 0 &&
                     (low == 0x30 || low == 0x31 || (entry.kind & kBerImplicit) != 0);
  const bool wrapper = constructed && !group && (entry.kind & kBerOf) == 0 && (low & 0xC0) != 0;
  if (group || wrapper) {
    // Only a SET group asks for sorted components, matching DER.
    int status = encoder->Begin(low, low == 0x31);
    if (status == 0) status = group ? EncodeEntries(encoder, entries, index + 1, slots)
                                    : EncodeEntry(encoder, entries, index + 1, slots);
    if (status == 0) status = encoder->End();
    return status;
  }
  return (entry.kind & kBerOptional) != 0 ? 0 : kCodecBadArgument;
}

// The children of a group, from `index` up to its end entry.
int EncodeEntries(BEREncoder* encoder, const BERTemplateEntry* entries, uint32_t index, void* const* slots) {
  for (uint32_t i = index; (entries[i].kind & 0x1FF) != kBerEnd; i += TemplateEntryCount(entries, i)) {
    const int status = EncodeEntry(encoder, entries, i, slots);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

// Example: 300 content bytes is 0x012C and needs two length octets, so the header is 0x82 0x01
// 0x2C. 127 bytes is the single octet 0x7F.
void BERWriteHeader(Bytes& out, unsigned identifier, uint32_t contentLen) {
  if (identifier <= 0xFF) out.push_back(static_cast<unsigned char>(identifier));
  if (contentLen < 0x80) {
    out.push_back(static_cast<unsigned char>(contentLen));
    return;
  }
  unsigned count = 1;
  while (count < 4 && (contentLen >> (8 * count)) != 0) ++count;
  out.push_back(static_cast<unsigned char>(0x80 | count));
  for (unsigned i = count; i > 0; --i) out.push_back(static_cast<unsigned char>(contentLen >> (8 * (i - 1))));
}

// Group 0 collects top-level elements. Its identifier is never written, because Finish
// concatenates its parts without a header.
BEREncoder::BEREncoder() { m_groups.push_back(Group{0, false, {}}); }

// Parts still held when an encoder is destroyed unfinished are wiped too.
BEREncoder::~BEREncoder() {
  for (Group& group : m_groups)
    for (Bytes& part : group.parts) ZeroBytes(part);
}

int BEREncoder::Append(Bytes&& element) {
  if (m_finished) return kCodecBadArgument;
  m_groups.back().parts.push_back(std::move(element));
  return 0;
}

int BEREncoder::Begin(unsigned identifier, bool sorted) {
  if (m_finished) return kCodecBadArgument;
  m_groups.push_back(Group{identifier, sorted, {}});
  return 0;
}

// Closes the innermost group into one element and appends it to the parent; group 0 cannot be
// closed. Each part is wiped after it is copied into the new element.
int BEREncoder::End() {
  if (m_finished || m_groups.size() < 2) return kCodecBadArgument;
  Group group = std::move(m_groups.back());
  m_groups.pop_back();
  if (group.sorted) std::stable_sort(group.parts.begin(), group.parts.end(), DerLess);
  size_t total = 0;
  for (const Bytes& part : group.parts) total += part.size();
  if (total > 0xFFFFFFFFu) return kCodecOutputLength;
  Bytes element;
  BERWriteHeader(element, group.identifier, static_cast<uint32_t>(total));
  for (Bytes& part : group.parts) {
    element.insert(element.end(), part.begin(), part.end());
    ZeroBytes(part);
  }
  return Append(std::move(element));
}

// A zero length adds nothing, even when the pointer is null.
int BEREncoder::PutRaw(const unsigned char* bytes, uint32_t len) {
  if (len == 0) return 0;
  if (bytes == nullptr) return kCodecBadArgument;
  return Append(Bytes(bytes, bytes + len));
}

int BEREncoder::Finish(BEROutput* out) {
  // Every Begin must have been matched by End before finishing. After this, m_finished refuses any
  // later append, Begin or second Finish.
  if (m_finished || m_groups.size() != 1) return kCodecBadArgument;
  m_finished = true;
  Bytes all;
  for (Bytes& part : m_groups[0].parts) {
    all.insert(all.end(), part.begin(), part.end());
    ZeroBytes(part);
  }
  const int status = ToOutput(out, all);
  ZeroBytes(all);
  return status;
}

// Builds the header plus a copy of the content and appends the result to the innermost open group.
int BERPutValue(BEREncoder* encoder, const unsigned char* content, uint32_t len, unsigned identifier,
                uint32_t /*extra*/) {
  if (len != 0 && content == nullptr) return kCodecBadArgument;
  Bytes element;
  BERWriteHeader(element, identifier, len);
  if (len != 0) element.insert(element.end(), content, content + len);
  return encoder->Append(std::move(element));
}

int BEREncode(BEROutput* out, const BERTemplateEntry* entries, void* const* slots) {
  if (out == nullptr || entries == nullptr) return kCertBadValue;
  // Encoding starts at entry 0. Allocation failures thrown by vector growth become kCertNoMemory
  // in BERBuild.
  return BERBuild(out, [&](BEREncoder& encoder) { return EncodeEntry(&encoder, entries, 0, slots); });
}

// Works in three stages. The first header must span the whole input, then the check-only template
// walk must accept every element and consume everything, then Canonical rewrites the input bytes
// as DER. The template only validates, and the output is built from the input itself.
int BERDecodeToDER(BEROutput* out, const BERTemplateEntry* entries, const unsigned char* data, uint32_t len) {
  if (out == nullptr || entries == nullptr || data == nullptr || len == 0) return kCertBadEncoding;
  BERElement element;
  if (BERParseHeader(&element, data, len) != 0 || element.elementLen != len) return kCertBadEncoding;
  uint32_t used = 0;
  int status = BERDecodeTemplate(&used, entries, nullptr, data, len, true);
  if (status == 0 && used != len) status = kCodecBadEncoding;
  try {
    Bytes der;
    if (status == 0) status = Canonical(der, data, len, &used, 0);
    if (status == 0) status = ToOutput(out, der);
    ZeroBytes(der);
  } catch (const std::bad_alloc&) {
    status = kCodecNoMemory;
  }
  status = CodecToCertStatus(status);
  return StatusKeepOrDefault(status, kCertBadEncoding);
}

// Wraps caller content as one element. The temporary copy is wiped whether or not the output
// allocation succeeds.
int BERWrap(BEROutput* out, const unsigned char* content, uint32_t contentLen, unsigned identifier) {
  if (out == nullptr || (content == nullptr && contentLen != 0)) return kCertBadValue;
  try {
    Bytes element;
    BERWriteHeader(element, identifier, contentLen);
    if (contentLen != 0) element.insert(element.end(), content, content + contentLen);
    const int status = ToOutput(out, element);
    ZeroBytes(element);
    return CodecToCertStatus(status);
  } catch (const std::bad_alloc&) {
    return kCertNoMemory;
  }
}

}  // namespace crypto
