/*
 * Keeps one installed recorder maker behind a mutex and makes recorders through it, falling back
 * to a recorder whose LoadDevice always returns false. CreateCdRecorder keeps a recorder only when
 * one was made and its device loaded; IsCdRecorderAvailable makes one quietly, without an owner,
 * and drops it.
 */
#include "foundation/cd_recorder_factory.h"

#include "platform/mutex.h"


namespace foundation {
namespace {

// The recorder before CD recording installs its own: it has no device library to load.
class CRecorderWithoutLibrary : public CCdRecorderBase {
 public:
  bool LoadDevice(bool) override { return false; }
};

platform::Mutex g_makerLock;
CdRecorderMaker g_maker GUARDED_BY(g_makerLock);

CdRecorderMaker CurrentMaker() {
  platform::MutexLock lock(g_makerLock);
  return g_maker;
}

}  // namespace

void SetCdRecorderMaker(CdRecorderMaker maker) {
  platform::MutexLock lock(g_makerLock);
  g_maker = std::move(maker);
}

std::unique_ptr<CCdRecorderBase> CreateCdRecorder(platform::HWND owner, bool quiet) {
  // The maker is copied under the lock and called after the lock is released, so a maker that
  // takes long never blocks SetCdRecorderMaker.
  const CdRecorderMaker maker = CurrentMaker();
  std::unique_ptr<CCdRecorderBase> recorder = maker ? maker(owner) : std::make_unique<CRecorderWithoutLibrary>();
  if (!recorder || !recorder->LoadDevice(quiet)) return nullptr;
  return recorder;
}

bool IsCdRecorderAvailable() { return CreateCdRecorder(nullptr, true) != nullptr; }

}  // namespace foundation
