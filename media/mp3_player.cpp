#include "media/mp3_player.h"

#include <new>

namespace media {

engine::CFileSource* CMp3Player::CreateSource() { return new (std::nothrow) CMp3FileSource(this); }

}  // namespace media
