#pragma once
// Host names looked up for the network code, which asks from the user-interface thread, as
// gethostbyname was asked. The system's resolver can take minutes to give up on a name when its
// server does not answer (a broken network, a captive portal, a VPN that went down), and the
// window would hang for all of it. Here the lookup runs on a thread of its own and the caller
// waits at most kHostLookupLimitMs; a name is looked up once for the request that names the
// server and the connection made right after it.
#include <cstdint>
#include <string>

namespace platform {

// The longest the caller waits for one lookup.
inline constexpr int64_t kHostLookupLimitMs = 10000;
// How long an answer is reused for the same name.
inline constexpr uint32_t kHostAnswerKeptMs = 10000;

enum class HostLookup { kFound, kNotFound, kTimedOut };

// The first IPv4 address of name, in network order. Past limitMs the caller gets kTimedOut and
// the lookup ends by itself.
HostLookup LookUpHost(const std::string& name, uint32_t* address, int64_t limitMs = kHostLookupLimitMs);

}  // namespace platform
