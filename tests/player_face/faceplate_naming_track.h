#pragma once
// A server track that names a faceplate the player does not have: a tone titled "Tone" whose
// texts name the faceplate, on a delivery server of its own, with the suite's loopback file
// server standing in for the program's faceplate service (TAVORO_WEB_BASE).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "net/delivery_server_process.h"
#include "player_on_display.h"
#include "support/http_file_server.h"
#include "support/registry_sandbox.h"

namespace faceshow {

class FaceplateNamingTrack {
 public:
  // A tone of that many seconds naming faceplate; the server hands it out under name.
  FaceplateNamingTrack(const std::string& faceplate, const std::string& name, int seconds) : m_name(name) {
    const std::string wav = m_media.Path() + "tone.wav", track = m_media.Path() + name + ".qv1";
    WriteToneWav(wav, seconds);
    const std::string make = std::string(TRACKGEN_PATH) + " --text 5=Tone --text 48=" + faceplate + " --song '" + wav + "' '" + track + "' > /dev/null";
    if (std::system(make.c_str()) != 0) return;
    m_server = std::make_unique<nettest::DeliveryServer>(std::vector<std::string>{"--track", track});
  }
  // Whether the track was made and both servers answer.
  bool Ready() const { return !Service().empty() && m_server && m_server->delivery > 0; }
  // The faceplate service's base address, and the player's environment entry that names it.
  const std::string& Service() const { return testsupport::SharedHttpFileServerBase(); }
  std::string ServiceEnvironment() const { return "TAVORO_WEB_BASE=" + Service(); }
  // The track's address, as the player is handed it.
  std::string Address() const { return "qvv://127.0.0.1:" + m_server->Delivery() + "/1/" + m_name; }

 private:
  testsupport::TempFolder m_media;
  std::string m_name;
  std::unique_ptr<nettest::DeliveryServer> m_server;
};

}  // namespace faceshow
