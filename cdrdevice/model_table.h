#pragma once
// The supported recorder models: INQUIRY vendor and product as they are matched, the name shown
// to the user, the command family that drives them, and per-model speed limits.

namespace dravik {

enum class DriveFamily { Philips2600, Creative4210, HP7100, HP8100, Plextor, Yamaha, MMC };

struct ModelRow {
  const char* vendor;       // 8 characters, blank padded
  const char* product;      // the beginning of INQUIRY's product string
  const char* displayName;  // e.g. "Philips CDD2600"
  DriveFamily family;
  int maxSpeedFactor;       // 0: the family's own maximum
  bool twoSpeed;            // lists only the factors 2 and 1
};

inline constexpr int kModelCount = 30;
// Fields are kept in 25-byte slots, so names never exceed 24 characters.
inline constexpr int kNameSlotBytes = 25;

// Row 0 .. kModelCount - 1; null outside.
const ModelRow* ModelAt(int row);

}  // namespace dravik
