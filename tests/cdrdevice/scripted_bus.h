#pragma once
// Test double of the ASPI transport: positions answer as a script says, at once, on the caller's
// thread. Installed into the real libwnaspi32.so (loaded from the program's folder, as Dravik
// loads it) for as long as the installer lives.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/aspi/aspi_backend.h"
#include "platform/aspi/request_tracker.h"
#include "platform/shared_library.h"

namespace dravtest {

class ScriptedBus : public aspi::Backend {
 public:
  using Answer = std::function<aspi::Outcome(aspi::Command&)>;

  // A position that answers INQUIRY with these vendor and product bytes (bytesMoved of them) and
  // every other command with good status.
  void AddDrive(int adapter, int target, const std::string& vendor, const std::string& product,
                uint32_t bytesMoved = 32) {
    std::string id = vendor + product;
    AddPosition(adapter, target, [id, bytesMoved](aspi::Command& command) {
      aspi::Outcome outcome;
      if (command.cdb[0] != 0x12) return outcome;
      std::vector<unsigned char> answer(36, ' ');
      answer[0] = 5;
      answer[4] = 31;
      std::memcpy(answer.data() + 8, id.data(), std::min<size_t>(id.size(), 28));
      outcome.bytesMoved = std::min<uint32_t>({bytesMoved, static_cast<uint32_t>(command.data.size()), 36});
      std::memcpy(command.data.data(), answer.data(), outcome.bytesMoved);
      return outcome;
    });
  }
  void AddPosition(int adapter, int target, Answer answer) { m_positions[{adapter, target}] = std::move(answer); }
  void Clear() { m_positions.clear(); }
  int Commands() const { return m_commands; }

  uint32_t SupportInfo() override { return aspi::MakeSupportInfo(aspi::kCompleted, 7); }
  uint8_t DeviceType(int adapter, int target, uint8_t* type) override {
    if (!m_positions.count({adapter, target})) return aspi::kNoDevice;
    *type = 5;
    return aspi::kCompleted;
  }
  uint8_t Execute(aspi::ExecuteRequest& request) override {
    auto position = m_positions.find({request.header.hostAdapter, request.target});
    if (position == m_positions.end()) {
      aspi::StoreStatus(request.header, aspi::kNoDevice);
      return aspi::kNoDevice;
    }
    ++m_commands;
    auto command = m_tracker.Accept(request);
    m_tracker.Finish(command, position->second(*command));
    return aspi::kPending;
  }
  uint8_t Abort(aspi::ExecuteRequest& request) override { return m_tracker.Abort(request); }

 private:
  std::map<std::pair<int, int>, Answer> m_positions;
  aspi::RequestTracker m_tracker;
  int m_commands = 0;
};

// Keeps libwnaspi32.so loaded with a backend installed in place of its own.
class InstalledBus {
 public:
  explicit InstalledBus(aspi::Backend& backend) : m_library(platform::SharedLibrary::Load("wnaspi32.dll")) {
    if (m_library) m_install = m_library->Function<void(aspi::Backend*)>("InstallASPIBackend");
    if (m_install) m_install(&backend);
  }
  ~InstalledBus() {
    if (m_install) m_install(nullptr);
  }
  bool Installed() const { return m_install != nullptr; }

 private:
  std::unique_ptr<platform::SharedLibrary> m_library;
  void (*m_install)(aspi::Backend*) = nullptr;
};

}  // namespace dravtest
