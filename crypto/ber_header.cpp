// Element headers: identifier, definite or indefinite length, and the element's extent.
#include "crypto/ber_codec.h"
#include "crypto/cert_status.h"

namespace crypto {

namespace {

// Content length of an indefinite element whose content starts at data[0]: the nested elements
// up to the end-of-contents octets 00 00.
int ScanIndefinite(uint32_t* contentLen, const unsigned char* data, uint32_t len, unsigned depth) {
  uint32_t pos = 0;
  for (;;) {
    if (len - pos < 2) return kCodecTruncated;  // the input ends before 00 00
    // The pair 00 00 is the end-of-contents marker. Anything else must be a complete nested
    // element, which may itself be indefinite.
    if (data[pos] == 0 && data[pos + 1] == 0) break;
    BERElement nested;
    // Each level of nesting raises depth, so the kBerMaxDepth check in BERParseHeader bounds the
    // recursion between these two functions.
    const int status = BERParseHeader(&nested, data + pos, len - pos, depth + 1);
    if (status != 0) return status;
    pos += nested.elementLen;
  }
  *contentLen = pos;
  return 0;
}

}  // namespace

int BERParseHeader(BERElement* out, const unsigned char* data, uint32_t len, unsigned depth) {
  if (depth > kBerMaxDepth) return kCodecBadEncoding;
  if (data == nullptr || len == 0) return kCodecTruncated;
  BERElement element;
  element.identifier = data[0];
  element.element = data;
  element.afterIdentifier = data + 1;
  uint32_t pos = 1;
  // When the low five bits are all ones, the tag number continues in further octets, and
  // identifierLen then counts those octets too.
  if ((data[0] & 0x1F) == 0x1F) {
    // High tag number: continues while the top bit is set.
    do {
      if (pos >= len) return kCodecTruncated;
    } while ((data[pos++] & 0x80) != 0);
  }
  element.identifierLen = pos;
  if (pos >= len) return kCodecTruncated;
  const unsigned lengthOctet = data[pos++];
  if (lengthOctet == 0x80) {
    // Indefinite length is accepted only when bit 0x20 marks the element as constructed.
    if ((element.identifier & 0x20) == 0) return kCodecBadEncoding;
    uint32_t contentLen = 0;
    const int status = ScanIndefinite(&contentLen, data + pos, len - pos, depth);
    if (status != 0) return status;
    element.indefinite = true;
    element.content = data + pos;
    element.contentLen = contentLen;
    // Example: 30 80 02 01 05 00 00 gives pos 2, a nested element of 3 octets, contentLen 3 and
    // elementLen 2 + 3 + 2 = 7.
    element.elementLen = pos + contentLen + 2;
    *out = element;
    return 0;
  }
  uint32_t contentLen = lengthOctet;
  // Long form: the low seven bits count the big-endian length octets that follow. For example, 82
  // 01 00 gives 256. At most four octets fit the 32-bit length.
  if (lengthOctet > 0x80) {
    const unsigned count = lengthOctet & 0x7F;
    if (count > 4) return kCodecTruncated;
    if (len - pos < count) return kCodecTruncated;
    contentLen = 0;
    for (unsigned i = 0; i < count; ++i) contentLen = (contentLen << 8) | data[pos++];
  }
  // The content must fit in what remains of the input, so elementLen never exceeds len.
  if (contentLen > len - pos) return kCodecTruncated;
  element.content = data + pos;
  element.contentLen = contentLen;
  element.elementLen = pos + contentLen;
  *out = element;
  return 0;
}

int BERReadHeader(uint32_t* total, unsigned* identifier, uint32_t* identifierLen, BERBytes* content,
                  const unsigned char* data, uint32_t len) {
  BERElement element;
  const int status = BERParseHeader(&element, data, len);
  // Codec statuses are mapped to certificate statuses, keeping a short input distinct from a
  // malformed one.
  if (status == kCodecTruncated) return kCertTruncated;
  if (status != 0) return kCertBadInput;
  // The element must fill the input exactly. Trailing bytes count as bad input.
  if (element.elementLen != len) return kCertBadInput;
  if (total != nullptr) *total = element.elementLen;
  if (identifier != nullptr) *identifier = element.identifier;
  if (identifierLen != nullptr) *identifierLen = element.identifierLen;
  if (content != nullptr) *content = {element.content, element.contentLen};
  return 0;
}

int BERGetContent(BERBytes* content, unsigned identifier, const unsigned char* element, uint32_t len) {
  BERElement parsed;
  int status = BERParseHeader(&parsed, element, len);
  // Only a definite-length element carrying exactly the expected identifier octet passes.
  // Everything else goes through the same status conversion as a parse failure.
  if (status == 0 && (parsed.indefinite || parsed.identifier != identifier)) status = kCodecBadEncoding;
  if (status != 0) return CodecToCertStatus(status);
  *content = {parsed.content, parsed.contentLen};
  return 0;
}

}  // namespace crypto
