#pragma once
// Key info types for symmetric keys. A key object receives one of them through SetKeyInfo;
// the others are derived from it on demand by GetKeyInfo.
//   KeyInfoItem        value: DataItem* of raw key bytes (cannot be derived)
//   KeyInfoDES8        value: 8 key bytes (derived from an 8-byte KeyInfoItem)
//   KeyInfoDES8Parity  value: 8 key bytes with odd parity (AddInfo sets the parity; derived
//                      from KeyInfoDES8 only when every byte already has odd parity)
#include "crypto/info_types.h"

namespace crypto {

int GetKeyInfoItem(const KeyInfoType** type);
int GetKeyInfoDES8(const KeyInfoType** type);
int GetKeyInfoDES8Parity(const KeyInfoType** type);

}  // namespace crypto
