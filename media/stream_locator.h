#pragma once
// Locators split into their parts: the delivery server (or HTTP proxy) to contact and the media
// item to ask for. "qvv://host:port/number/name" names a track on a delivery server;
// "http://proxy[:port]/path</proxy>server:port|number|name" the same track through a proxy.
#include <cstdint>
#include <string_view>

namespace media {

struct StreamLocator {
  char host[128];        // delivery server (schemes 1, 2) or HTTP proxy (4, 5)
  uint32_t port;
  uint32_t media_number;
  char media_name[512];
  uint32_t media_name_length;
  char proxy_url[512];   // schemes 4, 5: the URL to request from the proxy
  char server_host[128]; // schemes 4, 5: the delivery server behind the proxy
  uint32_t server_port;
};

// text is what follows the "qvv://" or "qvvs://" prefix. The media name ends at a line end, and
// for a download also at "/". 1 and the record filled, or 0 (the record then holds no meaning).
int ParseStreamLocator(std::string_view text, bool download, StreamLocator& record);

// text is the whole "http://" or "dhttp://" locator; download names the "dhttp://" form.
// 1 and the record filled, or 0.
int ParseProxiedStreamLocator(std::string_view text, bool download, StreamLocator& record);

}  // namespace media
