/*
 * Open always fails: with an invalid-file error for a path without a URL scheme, else
 * service-unavailable, told to the owner when one is set.
 */
#include "app/server_track_player.h"

#include "app/player_errors.h"
#include "engine/engine_errors.h"
#include "engine/service_base.h"
#include "foundation/url_scheme.h"

namespace app {

int CServerTrackPlayer::Open(const std::string& path) {
  const int code = foundation::GetUrlScheme(path) == foundation::kSchemeNone ? engine::kErrInvalidFile : kErrServiceUnavailable;
  if (m_owner) m_owner->OnError(this, code);
  return code;
}

}  // namespace app
