#pragma once
// The certificate library's template codec: BER in, DER out. A template is a flat array of
// entries, one per ASN.1 element; decoding walks BER input against it and delivers the wanted
// elements into the caller's slots, encoding asks hooks and slots for the values.
//
// Shape of a template: SEQUENCE (0x30), SET (0x31) and implicit constructed entries are
// followed by their children and an end entry; an explicit context-specific constructed entry
// and every `of` entry take exactly the one following entry (with its children). Primitive and
// `any` entries stand alone.
#include <cstdint>
#include <new>
#include <vector>

#include "crypto/cert_status.h"

namespace crypto {

// Kinds (low nine bits: the identifier octet, or one of these) and flags.
constexpr uint32_t kBerRaw = 0x100;
constexpr uint32_t kBerAny = 0x102;
constexpr uint32_t kBerEnd = 0x103;
constexpr uint32_t kBerOptional = 0x200;
constexpr uint32_t kBerOf = 0x400;
constexpr uint32_t kBerContinued = 0x800;
constexpr uint32_t kBerImplicit = 0x1000;

// Nesting deeper than this is refused (2049): it bounds the recursion of the decoder, of the
// scan of indefinite lengths and of the DER copy, whatever the input.
constexpr unsigned kBerMaxDepth = 32;

// One element as the header parser found it.
struct BERElement {
  unsigned identifier = 0;  // first identifier octet
  const unsigned char* afterIdentifier = nullptr;
  const unsigned char* element = nullptr;
  uint32_t elementLen = 0;  // identifier, length octets, content (and end-of-contents octets)
  uint32_t identifierLen = 0;
  const unsigned char* content = nullptr;
  uint32_t contentLen = 0;  // without the end-of-contents octets
  bool indefinite = false;
};

// What a bound entry without a decode hook stores: the whole element inside the input.
struct BERBytes {
  const unsigned char* data = nullptr;
  uint32_t len = 0;
};

// Output record of the allocating entry points; the caller frees `data` (ToolkitFree).
struct BEROutput {
  unsigned char* data = nullptr;
  uint32_t len = 0;
};

class BEREncoder;
// Hooks return 0, a codec code (2048-2052) or a certificate-library code.
using BERDecodeHook = int (*)(const BERElement& element, void* slot);
using BEREncodeHook = int (*)(BEREncoder* encoder, uint32_t kind, const void* slot);

struct BERTemplateEntry {
  uint32_t kind;
  BERDecodeHook decode;
  BEREncodeHook encode;
  uint32_t slot;  // index into the caller's slot array; 0 is never bound
};

// Number of entries the entry at `index` spans with its children.
uint32_t TemplateEntryCount(const BERTemplateEntry* entries, uint32_t index);

// Header of the element at the start of data[0, len): 0, 2048 (runs past the data, length
// octet 0x85 or above) or 2049 (indefinite primitive, nesting beyond kBerMaxDepth).
int BERParseHeader(BERElement* out, const unsigned char* data, uint32_t len, unsigned depth = 0);

// The inner walk, with codec codes: checkAll decodes every element and calls no hook.
int BERDecodeTemplate(uint32_t* consumed, const BERTemplateEntry* entries, void* const* slots,
                      const unsigned char* data, uint32_t len, bool checkAll);

// Public entry points; results are certificate-library codes.
int BERDecode(uint32_t* consumed, const BERTemplateEntry* entries, void* const* slots, const unsigned char* data,
              uint32_t len);
int BEREncode(BEROutput* out, const BERTemplateEntry* entries, void* const* slots);
int BERDecodeToDER(BEROutput* out, const BERTemplateEntry* entries, const unsigned char* data, uint32_t len);
int BERGetContent(BERBytes* content, unsigned identifier, const unsigned char* element, uint32_t len);
int BERWrap(BEROutput* out, const unsigned char* content, uint32_t contentLen, unsigned identifier);
// 1798 truncated, 1797 malformed or an element that does not fill `len`.
int BERReadHeader(uint32_t* total, unsigned* identifier, uint32_t* identifierLen, BERBytes* content,
                  const unsigned char* data, uint32_t len);

// Reads the consecutive elements of one content window. Each element is checked to lie inside
// the window; entering an element gives a cursor narrowed to its content.
class BERCursor {
 public:
  BERCursor(const unsigned char* data, uint32_t len) : m_data(data), m_len(data == nullptr ? 0 : len) {}
  bool AtEnd() const { return m_pos == m_len; }
  // 0, or 2049 for a header that does not parse inside the window.
  int Next(BERElement* element) {
    if (AtEnd() || BERParseHeader(element, m_data + m_pos, m_len - m_pos) != 0) return 2049;
    m_pos += element->elementLen;
    return 0;
  }
  // The next element must carry `identifier`; `inner` reads its content.
  int Enter(unsigned identifier, BERCursor* inner) {
    BERElement element;
    if (Next(&element) != 0 || element.identifier != identifier) return 2049;
    *inner = BERCursor(element.content, element.contentLen);
    return 0;
  }
  // Whether the next element carries `identifier` (false at the end).
  bool Peek(unsigned identifier) const { return !AtEnd() && m_data[m_pos] == identifier; }

 private:
  const unsigned char* m_data;
  uint32_t m_len;
  uint32_t m_pos = 0;
};

// Collects elements and writes their DER. Groups opened as sorted get their components in
// ascending order of their encodings, as SET and SET OF require.
class BEREncoder {
 public:
  BEREncoder();
  ~BEREncoder();
  BEREncoder(const BEREncoder&) = delete;
  BEREncoder& operator=(const BEREncoder&) = delete;

  int Begin(unsigned identifier, bool sorted);
  int End();
  int PutRaw(const unsigned char* bytes, uint32_t len);  // one or more complete elements
  // Finishes into a new buffer; a second call is 2052.
  int Finish(BEROutput* out);

 private:
  friend int BERPutValue(BEREncoder* encoder, const unsigned char* content, uint32_t len, unsigned identifier,
                         uint32_t extra);
  struct Group {
    unsigned identifier;
    bool sorted;
    std::vector<std::vector<unsigned char>> parts;
  };
  int Append(std::vector<unsigned char>&& element);
  std::vector<Group> m_groups;  // m_groups[0] collects the top level
  bool m_finished = false;
};

// Runs `build` (int(BEREncoder&)) on a fresh encoder and finishes into `out`; the result is a
// certificate-library code (running out of memory is 1792).
template <typename Build>
int BERBuild(BEROutput* out, Build build) {
  try {
    BEREncoder encoder;
    int status = build(encoder);
    if (status == 0) status = encoder.Finish(out);
    return CodecToCertStatus(status);
  } catch (const std::bad_alloc&) {
    return kCertNoMemory;
  }
}

// Emits one element with the given identifier around a copy of the content.
int BERPutValue(BEREncoder* encoder, const unsigned char* content, uint32_t len, unsigned identifier,
                uint32_t extra = 0);
// Appends the identifier octet and the minimal definite length to `out`; an identifier above
// 0xFF writes only the length (for callers that copy multi-octet identifiers themselves).
void BERWriteHeader(std::vector<unsigned char>& out, unsigned identifier, uint32_t contentLen);

}  // namespace crypto
