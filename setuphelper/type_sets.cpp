/*
 * Each function runs the registry steps for one group of types, then the desktop step. Results are
 * chained as "step && ok", so a failure never skips the steps after it.
 */
#include "setuphelper/type_sets.h"

#include "setuphelper/desktop_registration.h"
#include "setuphelper/file_types.h"

namespace setuphelper {

bool RegisterMp3Types(const std::string& programPath) {
  bool ok = RegisterFileType(kMp3TypeRow, programPath);
  ok = RegisterDesktopTypes(programPath, {DesktopTypeOf(kMp3TypeRow)}) && ok;
  return ok;
}

bool RegisterTrackFileTypes(const std::string& programPath) {
  bool ok = RegisterTrackType(programPath);
  ok = RegisterQv1Type(programPath) && ok;
  ok = RegisterDesktopTypes(programPath, {DesktopTypeOf(kTrackTypeRow)}) && ok;
  return ok;
}

bool RegisterLinkTypes(const std::string& programPath) {
  bool ok = RegisterVoucherTypes(programPath);
  ok = RegisterDesktopTypes(programPath, {DesktopTypeOf(kVoucherTypeRow), DesktopTypeOf(kSecureVoucherTypeRow)}) && ok;
  return ok;
}

}  // namespace setuphelper
