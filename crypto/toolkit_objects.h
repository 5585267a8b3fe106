#pragma once
// The toolkit's two object kinds. Both own their memory through a ResourceList and keep their
// info values in an InfoCache; an algorithm object also carries the handler its info made.
#include <cstdint>

#include "crypto/info_types.h"
#include "crypto/resource_list.h"

namespace crypto {

struct InfoPair {
  const void* type;  // identity: the info type's address
  void* value;
};

struct InfoCache {
  uint32_t count = 0;
  InfoPair* pairs = nullptr;  // a block of the owning object's ResourceList
};

// What both object kinds share: the memory they own and their info cache.
struct ToolkitObject {
  ResourceList resources;
  InfoCache info;
};

struct AlgorithmObject : ToolkitObject {
  static constexpr uint32_t kInitialised = 1;  // an init of the handler's family succeeded

  AlgorithmHandler* handler = nullptr;
  uint32_t flags = 0;
  const void* tag = nullptr;
  const AlgorithmObject* self = nullptr;
};

struct KeyObject : ToolkitObject {
  const void* tag = nullptr;
  const KeyObject* self = nullptr;
};

int CreateAlgorithmObject(AlgorithmObject** object);
// For a valid object the handler and all blocks are released; the caller's pointer is nulled
// in every case.
void DestroyAlgorithmObject(AlgorithmObject** object);
int SetAlgorithmInfo(AlgorithmObject* object, AlgorithmInfoGetter getter, const void* callerData);
int GetAlgorithmInfo(void** value, AlgorithmObject* object, AlgorithmInfoGetter getter);

int CreateKeyObject(KeyObject** key);
void DestroyKeyObject(KeyObject** key);
int SetKeyInfo(KeyObject* key, KeyInfoGetter getter, const void* callerData);
int GetKeyInfo(void** value, KeyObject* key, KeyInfoGetter getter);

// Validity checks: 0, or 516 / 530 / 539. A null key and a null random object pass.
int CheckAlgorithmObject(const AlgorithmObject* object);
int CheckKeyObject(const KeyObject* key);
int CheckRandomObject(const AlgorithmObject* random);

// Object-owned memory: the block lives until the object is destroyed.
int AllocInObject(ToolkitObject* object, void** block, uint32_t size);
int AllocCopyInObject(ToolkitObject* object, void** block, const void* source, uint32_t size);
int AddInfoToCache(ToolkitObject* object, const void* type, void* value);
// 0 and the value, or 535 when the type is not in the cache.
int FindInCache(const ToolkitObject* object, void** value, const void* type);

}  // namespace crypto
