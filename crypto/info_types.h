#pragma once
// Info types give algorithm and key objects their content. An info type is a constant object;
// its address is its identity (in an object's info cache and in the method choosers). Callers
// name a type by its getter.
#include <cstdint>

namespace crypto {

struct AlgorithmObject;
struct KeyObject;
class AlgorithmHandler;

class AlgorithmInfoType {
 public:
  // Stores the info in the object (as a value in its info cache, in memory of the object).
  virtual int AddInfo(AlgorithmObject* object, const void* callerData) const = 0;
  // Types that stand for an algorithm make the handler that implements it.
  virtual bool HasHandler() const { return false; }
  // A new handler, or null when out of memory.
  virtual AlgorithmHandler* MakeHandler(AlgorithmObject* /*object*/) const { return nullptr; }
  // Produces the info value of this type from what the object holds.
  virtual int GetInfo(void** value, AlgorithmObject* object) const = 0;

 protected:
  constexpr AlgorithmInfoType() = default;
  ~AlgorithmInfoType() = default;
};

class KeyInfoType {
 public:
  virtual int AddInfo(KeyObject* key, const void* callerData) const = 0;
  virtual int GetInfo(void** value, KeyObject* key) const = 0;

 protected:
  constexpr KeyInfoType() = default;
  ~KeyInfoType() = default;
};

// Writes the type's address and returns 0; any other result is refused.
using AlgorithmInfoGetter = int (*)(const AlgorithmInfoType** type);
// Writes the table's address and returns non-zero; zero is refused.
using KeyInfoGetter = int (*)(const KeyInfoType** type);

// An algorithm info type that only records itself (no value) and makes no handler; GetInfo
// answers 541. Serves as the identity of algorithms that have no getter of their own, and as
// the base of types that add a handler.
class RecordOnlyAlgorithmInfo : public AlgorithmInfoType {
 public:
  int AddInfo(AlgorithmObject* object, const void* callerData) const override;
  int GetInfo(void** value, AlgorithmObject* object) const override;

 protected:
  constexpr RecordOnlyAlgorithmInfo() = default;
  ~RecordOnlyAlgorithmInfo() = default;
};

}  // namespace crypto
