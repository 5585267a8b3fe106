#pragma once
// What every object of the certificate library shares: destruction through the object's own
// cleanup, the library's memory helpers, and the growable list that owns its items.
#include <cstdint>

namespace crypto {

// Base of every library object; the destructor is the object's cleanup.
struct CertLibObject {
  virtual ~CertLibObject() = default;
};

// Nothing for a null object; else destroys it and nulls the caller's pointer.
void CertLibDestroyObject(CertLibObject** object);
template <typename T>
void CertLibDestroy(T** object) {
  CertLibObject* base = *object;
  CertLibDestroyObject(&base);
  *object = nullptr;
}

unsigned char* CertLibDup(const unsigned char* data, uint32_t len);  // none when memory runs out
unsigned char* CertLibAllocZero(uint32_t len);
// Zeroes `len` bytes of the block, frees it and nulls the pointer.
void CertLibFreeZero(unsigned char** block, uint32_t len);

// An owned encoding of an object, zeroed when released, rebuilt after a change.
struct CachedEncoding {
  unsigned char* data = nullptr;
  uint32_t len = 0;
  int changed = 0;

  CachedEncoding() = default;
  CachedEncoding(const CachedEncoding&) = delete;
  CachedEncoding& operator=(const CachedEncoding&) = delete;
  ~CachedEncoding() { Release(); }
  void Release() {
    CertLibFreeZero(&data, len);
    len = 0;
  }
  void Take(unsigned char* bytes, uint32_t length) {
    Release();
    data = bytes;
    len = length;
    changed = 0;
  }
  // Rebuilds through `encode` (int(unsigned char** bytes, uint32_t* length)) when the object
  // changed or was never encoded and has entries, then hands out the bytes.
  template <typename Encode>
  int Get(bool hasEntries, Encode encode, const unsigned char** out, uint32_t* outLen) {
    if ((changed != 0 || data == nullptr) && hasEntries) {
      unsigned char* bytes = nullptr;
      uint32_t length = 0;
      const int status = encode(&bytes, &length);
      if (status != 0) return status;
      Take(bytes, length);
    }
    *out = data;
    *outLen = len;
    return 0;
  }
};

// Never a position: a list would need 2^32 items to reach it. (A 16-bit value here made the
// 65536th item's position read as a failure, and the caller destroy an item still listed.)
constexpr uint32_t kObjectListFailed = 0xFFFFFFFF;

// An owning list of library objects; capacity is a multiple of 8 and doubles when full.
class ObjectList final : public CertLibObject {
 public:
  ObjectList() = default;
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  ~ObjectList() override;

  uint32_t Count() const { return m_count; }
  uint32_t Capacity() const { return m_capacity; }
  CertLibObject* Get(uint32_t index) const;
  // Position of the item (an index past the end is clamped), or kObjectListFailed.
  uint32_t Insert(CertLibObject* item, uint32_t index);
  uint32_t Append(CertLibObject* item) { return Insert(item, m_count); }
  CertLibObject* Remove(uint32_t index);  // hands the item back
  void RemoveDestroy(uint32_t index);
  void Clear(bool destroy);
  uint32_t Grow(uint32_t wanted);  // 0 or kObjectListFailed
  void Swap(ObjectList& other);

 private:
  CertLibObject** m_items = nullptr;
  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
};

ObjectList* ObjectListCreate();

}  // namespace crypto
