/*
 * Implements base64 encoding and decoding behind the codec family interface. Input bytes or
 * decoded values collect in one small pending buffer that both directions share, so a handler runs
 * one direction at a time and each init resets the count. Update emits only whole groups, and
 * final flushes the remainder, adding padding when encoding and honouring it when decoding.
 * Encoding indexes the alphabet string by six-bit value. Decoding uses a table built at compile
 * time that maps each alphabet character to its index, '=' to the pad value and every other byte
 * to 0xff. An info object creates the handler on request.
 */
#include "crypto/base64.h"

#include "crypto/algorithm_handler.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
// The index of '=' in kAlphabet, so the decode table yields this value for a pad character.
constexpr unsigned char kPad = 64;
constexpr unsigned char kNotInAlphabet = 0xff;

struct DecodeTable {
  unsigned char value[256];
  constexpr DecodeTable() : value() {
    for (auto& v : value) v = kNotInAlphabet;
    for (unsigned char i = 0; i <= kPad; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
  }
};
constexpr DecodeTable kDecode;

bool IsSkippedSpace(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Example: "Man" (0x4D 0x61 0x6E) splits into 19, 22, 5 and 46, which gives "TWFu".
void EncodeGroup(const unsigned char in[3], unsigned char out[4]) {
  out[0] = kAlphabet[in[0] >> 2];
  out[1] = kAlphabet[((in[0] & 3) << 4) | (in[1] >> 4)];
  out[2] = kAlphabet[((in[1] & 15) << 2) | (in[2] >> 6)];
  out[3] = kAlphabet[in[2] & 63];
}

// Four values (none of them a pad) to three bytes.
void DecodeGroup(const unsigned char v[4], unsigned char out[3]) {
  out[0] = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
  out[1] = static_cast<unsigned char>((v[1] << 4) | (v[2] >> 2));
  out[2] = static_cast<unsigned char>((v[2] << 6) | v[3]);
}

class Base64Handler final : public CodecFamily {
 public:
  int EncodeInit() override { return Reset(); }
  int DecodeInit() override { return Reset(); }

  int EncodeUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                   uint32_t inLen) override {
    // Counts only whole groups. With 2 bytes pending and 5 new, (5 + 2) / 3 * 4 = 8 characters.
    // outLen is set before the capacity check, so a short buffer still reports the size needed.
    const uint64_t needed = (uint64_t{inLen} + m_count) / 3 * 4;
    if (needed > 0xffffffffu) return kErrInputLength;
    *outLen = static_cast<uint32_t>(needed);
    if (outCapacity < needed) return kErrOutputLength;
    uint32_t written = 0;
    for (uint32_t i = 0; i < inLen; ++i) {
      m_pending[m_count++] = in[i];
      if (m_count == 3) {
        EncodeGroup(m_pending, out + written);
        written += 4;
        m_count = 0;
      }
    }
    return kOk;
  }

  int EncodeFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity) override {
    if (m_count == 0) {
      *outLen = 0;
      return kOk;
    }
    *outLen = 4;
    if (outCapacity < 4) return kErrOutputLength;
    // Zero fill supplies the missing bits. A single leftover 'M' encodes as "TQAA", and the pads
    // then overwrite that to "TQ=="; two leftover bytes get one pad.
    for (uint32_t i = m_count; i < 3; ++i) m_pending[i] = 0;
    EncodeGroup(m_pending, out);
    out[3] = '=';
    if (m_count == 1) out[2] = '=';
    return Reset();
  }

  // Holds back the last group of four values for the final, which alone accepts a pad.
  int DecodeUpdate(unsigned char* out, uint32_t* outLen, uint32_t outCapacity, const unsigned char* in,
                   uint32_t inLen) override {
    *outLen = 0;
    for (uint32_t i = 0; i < inLen; ++i) {
      if (IsSkippedSpace(in[i])) continue;
      const unsigned char value = kDecode.value[in[i]];
      // Any byte outside the alphabet and the four skipped whitespace characters fails the whole
      // call.
      if (value == kNotInAlphabet) return kErrData;
      m_pending[m_count++] = value;
      // A fifth value proves the first four are not the last group, so they may not contain a pad
      // and are decoded now. The fifth value becomes the first of the next group.
      if (m_count < 5) continue;
      for (int k = 0; k < 4; ++k) {
        if (m_pending[k] == kPad) return kErrData;
      }
      // On a short buffer, outLen reports the bytes this call needed up to and including this
      // group.
      if (outCapacity < *outLen + 3) {
        *outLen += 3;
        return kErrOutputLength;
      }
      DecodeGroup(m_pending, out + *outLen);
      *outLen += 3;
      m_pending[0] = m_pending[4];
      m_count = 1;
    }
    return kOk;
  }

  int DecodeFinal(unsigned char* out, uint32_t* outLen, uint32_t outCapacity) override {
    if (m_count == 0) {
      *outLen = 0;
      return kOk;
    }
    // After the holdback, 1 to 4 values can be pending, and anything other than a complete group
    // of four is an input length error.
    if (m_count != 4) return kErrInputLength;
    if (m_pending[0] == kPad || m_pending[1] == kPad) return kErrData;
    // A third value "=" ends the group whatever the fourth is.
    const uint32_t n = m_pending[2] == kPad ? 1 : m_pending[3] == kPad ? 2 : 3;
    *outLen = n;
    if (outCapacity < n) return kErrOutputLength;
    unsigned char values[4];
    // Positions from the first pad on are zeroed. For "TQ==", n is 1 and the values 19, 16, 0, 0
    // give out[0] = 19 << 2 | 16 >> 4 = 77 ('M').
    for (uint32_t i = 0; i < 4; ++i) values[i] = i <= n ? m_pending[i] : 0;
    unsigned char bytes[3];
    DecodeGroup(values, bytes);
    for (uint32_t i = 0; i < n; ++i) out[i] = bytes[i];
    return Reset();
  }

 private:
  int Reset() {
    m_count = 0;
    return kOk;
  }

  // Pending count shared by both directions: encoding keeps 0 to 2 bytes between calls, and
  // decoding keeps 0 to 4 values.
  uint32_t m_count = 0;
  unsigned char m_pending[5] = {};
};

class Base64Info final : public RecordOnlyAlgorithmInfo {
 public:
  bool HasHandler() const override { return true; }
  // Allocated through the handler's operator new, which yields null instead of throwing when
  // memory runs out.
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override { return new Base64Handler; }
};
constexpr Base64Info kAlgInfoBase64;

}  // namespace

// Returns 0 in every case and hands back the single static info object.
int GetAlgInfoBase64(const AlgorithmInfoType** type) {
  *type = &kAlgInfoBase64;
  return 0;
}

}  // namespace crypto
