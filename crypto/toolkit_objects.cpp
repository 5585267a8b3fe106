/*
 * Creates, checks and destroys algorithm and key objects, and manages the memory and info cache
 * they own. Objects are placement-constructed in toolkit memory and stamped with a marker address
 * and a self pointer, which the checks compare. Setting algorithm info runs the type's AddInfo on
 * an empty cache and may build the handler the object then owns. Getting info returns a cached
 * value, or asks the type to derive one and caches it. Destroying an object deletes its handler,
 * runs the destructor that releases the ResourceList, then wipes and frees the object.
 */
#include "crypto/toolkit_objects.h"

#include <new>

#include "crypto/algorithm_handler.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
// Markers whose addresses tag live objects.
const int g_algorithmObjectMarker = 0;
const int g_keyObjectMarker = 0;

template <typename Object>
int CreateObject(Object** out, const void* marker) {
  *out = nullptr;
  void* block = ToolkitMalloc(sizeof(Object));
  if (block == nullptr) return kErrNoMemory;
  // Placement new runs the default member initialisers; the marker's address, not its value, tells
  // algorithm objects from key objects.
  auto* object = new (block) Object();
  object->tag = marker;
  object->self = object;
  *out = object;
  return kOk;
}

// The cached value of `type`, else the type's own derivation, which is then cached.
template <typename Object, typename Type>
int CachedOrDerived(void** value, Object* object, const Type* type) {
  // For example, the first GetAlgorithmInfo for a type misses, calls the type's GetInfo and caches
  // the result; a second call returns the same pointer without deriving again.
  if (FindInCache(object, value, type) == kOk) return kOk;
  void* produced = nullptr;
  if (int status = type->GetInfo(&produced, object); status != kOk) return status;
  // Reached only after a miss, so this path adds each type to the cache at most once.
  if (int status = AddInfoToCache(object, type, produced); status != kOk) return status;
  *value = produced;
  return kOk;
}

template <typename Object>
void FreeObject(Object* object) {
  // Cleared before destruction so the object fails the self check from here on.
  object->self = nullptr;
  object->~Object();  // releases every block of its ResourceList
  ZeroAndFree(object, sizeof(Object));
}
}  // namespace

int CheckAlgorithmObject(const AlgorithmObject* object) {
  if (object == nullptr || object->self != object || object->tag != &g_algorithmObjectMarker)
    return kErrAlgorithmObject;
  return kOk;
}

int CheckKeyObject(const KeyObject* key) {
  if (key == nullptr) return kOk;
  if (key->self != key || key->tag != &g_keyObjectMarker) return kErrKeyObject;
  return kOk;
}

int CheckRandomObject(const AlgorithmObject* random) {
  if (random == nullptr) return kOk;
  return CheckAlgorithmObject(random) == kOk ? kOk : kErrRandomObject;
}

int CreateAlgorithmObject(AlgorithmObject** object) {
  return CreateObject(object, &g_algorithmObjectMarker);
}

void DestroyAlgorithmObject(AlgorithmObject** object) {
  if (object == nullptr) return;
  AlgorithmObject* target = *object;
  *object = nullptr;
  // The caller's pointer is already null, so an invalid object is only forgotten, not freed.
  if (CheckAlgorithmObject(target) != kOk) return;
  // The handler comes from MakeHandler's new, so it is deleted before the object's own memory
  // goes.
  delete target->handler;
  target->handler = nullptr;
  FreeObject(target);
}

int SetAlgorithmInfo(AlgorithmObject* object, AlgorithmInfoGetter getter, const void* callerData) {
  if (CheckAlgorithmObject(object) != kOk) return kErrAlgorithmObject;
  const AlgorithmInfoType* type = nullptr;
  if (getter == nullptr || getter(&type) != 0 || type == nullptr) return kErrAlgorithmInfoGetter;
  // A non-empty cache counts as info already set, so info is set once per object.
  if (object->info.count != 0) return kErrAlgorithmInfoSet;
  if (int status = type->AddInfo(object, callerData); status != kOk) return status;
  if (type->HasHandler()) {
    object->handler = type->MakeHandler(object);
    // AddInfo has already run by this point, so the cache is no longer empty and a repeated call
    // gets 512.
    if (object->handler == nullptr) return kErrNoMemory;
  }
  return kOk;
}

int GetAlgorithmInfo(void** value, AlgorithmObject* object, AlgorithmInfoGetter getter) {
  if (CheckAlgorithmObject(object) != kOk) return kErrAlgorithmObject;
  const AlgorithmInfoType* type = nullptr;
  if (getter == nullptr || getter(&type) != 0 || type == nullptr) return kErrAlgorithmInfoGetter;
  // An object whose info was never set has no cache entries and gets 515 before any derivation.
  if (object->info.count == 0) return kErrNoHandler;
  return CachedOrDerived(value, object, type);
}

int CreateKeyObject(KeyObject** key) { return CreateObject(key, &g_keyObjectMarker); }

void DestroyKeyObject(KeyObject** key) {
  if (key == nullptr || *key == nullptr) return;
  KeyObject* target = *key;
  *key = nullptr;
  if (CheckKeyObject(target) != kOk) return;
  FreeObject(target);
}

int SetKeyInfo(KeyObject* key, KeyInfoGetter getter, const void* callerData) {
  // CheckKeyObject lets null through, so null is rejected here explicitly.
  if (key == nullptr || CheckKeyObject(key) != kOk) return kErrKeyObject;
  const KeyInfoType* type = nullptr;
  if (getter == nullptr || getter(&type) == 0 || type == nullptr) return kErrUnsupported;
  if (key->info.count != 0) return kErrKeyInfoSet;
  return type->AddInfo(key, callerData);
}

int GetKeyInfo(void** value, KeyObject* key, KeyInfoGetter getter) {
  if (key == nullptr || CheckKeyObject(key) != kOk) return kErrKeyObject;
  const KeyInfoType* type = nullptr;
  if (getter == nullptr || getter(&type) == 0 || type == nullptr) return kErrUnsupported;
  if (key->info.count == 0) return kErrNoKeyInfo;
  return CachedOrDerived(value, key, type);
}

int AllocInObject(ToolkitObject* object, void** block, uint32_t size) {
  *block = nullptr;
  void* fresh = ToolkitMalloc(size);
  if (fresh == nullptr) return kErrNoMemory;
  // A block that cannot be registered is wiped and freed at once, so no block is left outside the
  // object's ownership.
  if (object->resources.Add(fresh, size, nullptr) != kOk) {
    ZeroAndFree(fresh, size);
    return kErrNoMemory;
  }
  *block = fresh;
  return kOk;
}

int AllocCopyInObject(ToolkitObject* object, void** block, const void* source, uint32_t size) {
  if (int status = AllocInObject(object, block, size); status != kOk) return status;
  // A zero size still allocates one byte and copies nothing.
  ToolkitMemcpy(*block, source, size);
  return kOk;
}

int AddInfoToCache(ToolkitObject* object, const void* type, void* value) {
  InfoCache& cache = object->info;
  // Grows by exactly one pair per entry; the third entry, for example, reallocates the array to 3
  // * sizeof(InfoPair) bytes.
  void* grown = object->resources.Realloc(cache.pairs, (cache.count + 1) * sizeof(InfoPair));
  if (grown == nullptr) {
    // The old array went with the failed reallocation: the cache is empty now.
    cache.pairs = nullptr;
    cache.count = 0;
    return kErrNoMemory;
  }
  cache.pairs = static_cast<InfoPair*>(grown);
  cache.pairs[cache.count++] = InfoPair{type, value};
  return kOk;
}

int FindInCache(const ToolkitObject* object, void** value, const void* type) {
  // Linear scan comparing type addresses; the first matching entry wins.
  for (uint32_t i = 0; i < object->info.count; ++i) {
    if (object->info.pairs[i].type == type) {
      *value = object->info.pairs[i].value;
      return kOk;
    }
  }
  return kErrNotAvailable;
}

}  // namespace crypto
