/*
 * Translates status codes between three layers. Codec codes become toolkit codes, and toolkit
 * codes become library codes. StatusKeepOrDefault then lets success, out-of-memory and
 * cancellation through unchanged, and turns any other failure into one code chosen by the caller.
 */
#include "crypto/cert_status.h"

#include "crypto/toolkit_status.h"

namespace crypto {

int ToolkitToCertStatus(int status) {
  switch (status) {
    case kErrNoMemory: return kCertNoMemory;
    case kErrCancelled: return kCertCancelled;
    case kErrBadValue: return kCertBadValue;
    case kErrData: return kCertBadInput;
    case kErrInputLength: return kCertTruncated;
    case kErrOutputLength: return kCertOutputLength;
    case kErrEncodingTooLong: return kCertEncodingTooLong;
    // Codes with no mapping pass through, so library codes already in range survive.
    default: return status;
  }
}

int StatusKeepOrDefault(int status, int code) {
  // Example: 1805 with code 1821 returns 1821, while 1792 stays 1792.
  if (status == kCertOk || status == kCertNoMemory || status == kCertCancelled) return status;
  return code;
}

int ToolkitToCertStatusOr(int status, int code) { return StatusKeepOrDefault(ToolkitToCertStatus(status), code); }

int CodecToToolkitStatus(int status) {
  switch (status) {
    case kCodecTruncated: return kErrInputLength;
    case kCodecBadEncoding: return kErrData;
    case kCodecOutputLength: return kErrOutputLength;
    case kCodecNoMemory: return kErrNoMemory;
    case kCodecBadArgument: return kErrBadValue;
    default: return status;
  }
}

int CodecToLowStatus(int status) {
  switch (status) {
    case kCodecTruncated: return kLowInputLength;
    case kCodecBadEncoding: return kLowData;
    case kCodecOutputLength: return kLowOutputLength;
    case kCodecNoMemory: return kLowNoMemory;
    case kCodecBadArgument: return 2;
    default: return status;
  }
}

// Example: kCodecNoMemory 2051 becomes kErrNoMemory, then kCertNoMemory 1792.
int CodecToCertStatus(int status) { return ToolkitToCertStatus(CodecToToolkitStatus(status)); }

}  // namespace crypto
