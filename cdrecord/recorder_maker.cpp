#include "cdrecord/recorder_maker.h"

#include <mutex>

#include "cdrecord/aspi_cd_recorder.h"

namespace cdrecord {

namespace {
std::mutex g_gateLock;
std::function<void(bool)> g_gate;

std::function<void(bool)> CurrentGate() {
  std::lock_guard<std::mutex> lock(g_gateLock);
  return g_gate;
}
}  // namespace

void InstallRecorderMaker() {
  foundation::SetCdRecorderMaker(
      [](platform::HWND owner) -> std::unique_ptr<foundation::CCdRecorderBase> { return std::make_unique<CAspiCDRecorder>(owner); });
}

void SetPlaybackGate(std::function<void(bool)> gate) {
  std::lock_guard<std::mutex> lock(g_gateLock);
  g_gate = std::move(gate);
}

bool StartCdRecording(std::function<void(bool)> gate) {
  InstallRecorderMaker();
  SetPlaybackGate(std::move(gate));
  return foundation::IsCdRecorderAvailable();
}

bool RecordTrackListWithPlaybackStopped(CCDRecorder& recorder) {
  const std::function<void(bool)> gate = CurrentGate();
  if (gate) gate(false);
  const bool ok = recorder.RecordTrackList();
  if (gate) gate(true);
  return ok;
}

}  // namespace cdrecord
