#pragma once
// CCertChainStore: an ordered list of DER X.509 certificates whose first item is the player's
// built-in root. It appends the certificates of a chain block, validates the chain from the
// root down, and hands out a certificate's public key.
//
// Chain block (big-endian): u32 byte count B of the rest; then per certificate a u32 word
// pad << 24 | length, `length` bytes of DER and `pad` zero bytes (pad 0-7, bringing the item to
// a multiple of 4 bytes). The block occupies B + 4 bytes.
#include <cstdint>
#include <string>

namespace crypto {

class CCertChainStore {
 public:
  static constexpr uint32_t kLastItem = 8888;

  CCertChainStore();
  virtual ~CCertChainStore();
  CCertChainStore(const CCertChainStore&) = delete;
  CCertChainStore& operator=(const CCertChainStore&) = delete;

  // Index of the new item, or -1. The store takes the bytes (ToolkitMalloc blocks) in every case.
  int AddCert(unsigned char* bytes, uint32_t length);
  // Decodes base64 text and appends the certificate; index or -1.
  int AddBase64Cert(const char* text, uint32_t length);
  // Appends the block's certificates and, when `validate` is non-zero, validates the chain.
  // `available` is how many bytes the caller holds at `block`: a block that claims more is
  // refused. Bytes the block occupies, or -1. A block that cannot be read leaves the store as it
  // was; when only the validation fails, the block's certificates stay appended.
  int ParseChainBlock(const unsigned char* block, uint32_t available, int validate);
  // 1 when every certificate is signed by the one before it (the first by the root), starts
  // inside the window of the one before it, and every intermediate is a Tavoro CA; else 0.
  int Validate();
  // 1 and a new copy (free it with std::free) of the certificate's subject public key DER;
  // 0 on failure. kLastItem names the last item.
  int GetCertKey(uint32_t index, unsigned char** key, uint32_t* length);
  int GetCertValidity(uint32_t index, uint32_t* start, uint32_t* end);

  // Why the last ParseChainBlock or Validate failed, naming the certificate or the block
  // offset (empty after a success).
  const std::string& LastFailure() const { return m_failure; }

  uint32_t Count() const { return m_count; }
  uint32_t Capacity() const { return m_capacity; }

 private:
  struct Item {
    unsigned char* bytes;
    uint32_t length;
  };
  int ResolveIndex(uint32_t index, uint32_t* resolved) const;
  int Fail(std::string reason);
  // Appends the items of the block whose byte count B is `remaining`; 0, or -1 (Fail) at the
  // first item that cannot be read, with the items before it appended.
  int AppendItems(const unsigned char* block, uint32_t remaining);
  // Frees the items from index `count` on.
  void DropItemsFrom(uint32_t count);

  Item* m_items = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
  unsigned char* m_rootKey = nullptr;
  uint32_t m_rootKeyLen = 0;
  uint32_t m_rootWindowStart = 0;
  std::string m_failure;
};

}  // namespace crypto
