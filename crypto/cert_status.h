#pragma once
// Status codes of the certificate library (1792 to 1859) and of its template codec (2048 to
// 2052), with the translations between the codec, the toolkit and the library.
namespace crypto {

enum CertStatus : int {
  kCertOk = 0,
  kCertNoMemory = 1792,
  kCertBadEncoding = 1793,
  kCertCancelled = 1794,
  kCertBadValue = 1795,
  kCertIndex = 1796,
  kCertBadInput = 1797,
  kCertTruncated = 1798,
  kCertNoOutput = 1799,
  kCertNotFound = 1800,
  kCertNoAlgorithmType = 1801,
  kCertOutputLength = 1802,
  kCertEncodingTooLong = 1803,
  kCertValidityOrder = 1804,
  kCertStringType = 1805,
  kCertNoAttributeData = 1806,
  kCertEmptyAttributeType = 1807,
  kCertAttributeType = 1808,
  kCertStringChars = 1809,
  kCertStringLength = 1810,
  kCertValueIndex = 1811,
  kCertBadAttributes = 1813,
  kCertBadName = 1814,
  kCertNoCertificate = 1818,
  kCertNoKeyType = 1819,
  kCertBadIssuer = 1821,
  kCertBadKey = 1823,
  kCertNoToBeSigned = 1825,
  kCertAlgorithmUnsupported = 1826,
  kCertNoAlgorithm = 1827,
  kCertBadSubject = 1828,
  kCertSignatureCheck = 1829,
  kCertBadCertificate = 1831,
  kCertVersion = 1833,
  kCertExtensions = 1834,
  kCertSignature = 1838,
  kCertBadValueList = 1846,
  kCertExtensionPlace = 1848,
  kCertBadExtensions = 1849,
  kCertMustBeCritical = 1850,
  kCertUnknownCritical = 1852,
  kCertExtensionValueIndex = 1853,
  kCertBadContext = 1854,
  kCertExtensionsKind = 1856,
  kCertHandlersMissing = 1857,
  kCertHandlersFixed = 1858,
  kCertCriticalityFixed = 1859,
};

enum CodecStatus : int {
  kCodecTruncated = 2048,
  kCodecBadEncoding = 2049,
  kCodecOutputLength = 2050,
  kCodecNoMemory = 2051,
  kCodecBadArgument = 2052,
};

int ToolkitToCertStatus(int status);
// 1792 and 1794 pass unchanged (out of memory and cancellation stay visible); any other
// failure becomes `code`.
int StatusKeepOrDefault(int status, int code);
int ToolkitToCertStatusOr(int status, int code);
// Codec codes to toolkit codes; any other value unchanged.
int CodecToToolkitStatus(int status);
// Codec codes to the low codes of the toolkit's methods.
int CodecToLowStatus(int status);
// Both steps: what the codec's public entry points return.
int CodecToCertStatus(int status);

}  // namespace crypto
