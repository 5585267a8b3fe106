#pragma once
// DER contents that several encoders and decoders of keys and signatures share.

namespace crypto {

// The NULL that stands as the parameters of the RSA and digest algorithm identifiers.
inline constexpr unsigned char kNullParameters[] = {0x05, 0x00};
// rsaEncryption, 1.2.840.113549.1.1.1 (PKCS #1).
inline constexpr unsigned char kRSAEncryptionOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};

}  // namespace crypto
