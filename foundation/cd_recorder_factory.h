#pragma once
// The factory of the CD-recorder object: the only way the program makes one. A recorder is made
// for an owner window and asked to load its device library; one whose library does not load is
// destroyed and the caller gets none.
//
// The recorder class lives with CD recording, above this layer; it installs its maker here at
// start-up. Until a maker is installed, every recorder made is one whose device library never
// loads, so callers take the same road as on a machine without the recorder library.
//
// Threads: the maker is installed once, before other threads run; CreateCdRecorder may then be
// called from any thread.
#include <functional>
#include <memory>

#include "platform/window_types.h"

namespace foundation {

// What the factory needs of a recorder; the recorder over the device library derives from it.
class CCdRecorderBase {
 public:
  virtual ~CCdRecorderBase() = default;
  // Loads and initialises the device library; true on success. quiet: no message on failure.
  virtual bool LoadDevice(bool quiet) = 0;
};

using CdRecorderMaker = std::function<std::unique_ptr<CCdRecorderBase>(platform::HWND owner)>;

// Installs the maker of recorders; an empty function restores the stand-in without a library.
void SetCdRecorderMaker(CdRecorderMaker maker);

// A recorder for owner (null for none) whose device library loaded, or null.
std::unique_ptr<CCdRecorderBase> CreateCdRecorder(platform::HWND owner, bool quiet);

// True when CreateCdRecorder(no owner, quiet) succeeds; the recorder is destroyed again.
bool IsCdRecorderAvailable();

}  // namespace foundation
