/*
 * Keeps the installed playback gate and Recording Options opener under one mutex, and installs the
 * recorder factory's maker. Each user of a callback copies it under the lock and calls the copy
 * only after the lock is released, so the callback never runs with the lock held. StartCdRecording
 * installs the maker and the gate before it probes whether a recorder can be made.
 */
#include "cdrecord/recorder_maker.h"


#include "cdrecord/aspi_cd_recorder.h"
#include "platform/mutex.h"

namespace cdrecord {

namespace {
platform::Mutex g_gateLock;
std::function<void(bool)> g_gate GUARDED_BY(g_gateLock);

std::function<void(int)> g_optionsOpener GUARDED_BY(g_gateLock);

std::function<void(bool)> CurrentGate() {
  platform::MutexLock lock(g_gateLock);
  return g_gate;
}
}  // namespace

void InstallRecorderMaker() {
  foundation::SetCdRecorderMaker(
      [](platform::HWND owner) -> std::unique_ptr<foundation::CCdRecorderBase> { return std::make_unique<CAspiCDRecorder>(owner); });
}

void SetPlaybackGate(std::function<void(bool)> gate) {
  platform::MutexLock lock(g_gateLock);
  g_gate = std::move(gate);
}

void SetRecordingOptionsOpener(std::function<void(int)> opener) {
  platform::MutexLock lock(g_gateLock);
  g_optionsOpener = std::move(opener);
}

bool OpenRecordingOptions(int deviceIndex) {
  // A copy is taken in its own scope so that the lock is not held while the opener runs.
  std::function<void(int)> opener;
  {
    platform::MutexLock lock(g_gateLock);
    opener = g_optionsOpener;
  }
  if (!opener) return false;
  opener(deviceIndex);
  return true;
}

bool StartCdRecording(std::function<void(bool)> gate) {
  InstallRecorderMaker();
  SetPlaybackGate(std::move(gate));
  return foundation::IsCdRecorderAvailable();
}

bool RecordTrackListWithPlaybackStopped(CCDRecorder& recorder) {
  const std::function<void(bool)> gate = CurrentGate();
  if (gate) gate(false);
  // The gate is reopened whatever RecordTrackList returns, so a failed recording still lets
  // playback resume.
  const bool ok = recorder.RecordTrackList();
  if (gate) gate(true);
  return ok;
}

}  // namespace cdrecord
