#pragma once
// The AC-3 core keeps one program-wide state, so one decoder at a time may use it. A lease is
// that right: whoever holds one may call ac3_dispatch; a second TryAcquire fails until the
// first lease is destroyed.
#include <memory>

namespace ac3 {

class Ac3CoreLease {
 public:
  static std::unique_ptr<Ac3CoreLease> TryAcquire();
  ~Ac3CoreLease();
  Ac3CoreLease(const Ac3CoreLease&) = delete;
  Ac3CoreLease& operator=(const Ac3CoreLease&) = delete;

 private:
  Ac3CoreLease() = default;
};

}  // namespace ac3
