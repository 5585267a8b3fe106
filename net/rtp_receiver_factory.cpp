#include "net/rtp_receiver.h"

// No receiver over UDP yet: a stream asked for over UDP cannot open its ports.
std::unique_ptr<CRtpReceiver> CreateRtpReceiver(CNetAudioSource*) { return nullptr; }
