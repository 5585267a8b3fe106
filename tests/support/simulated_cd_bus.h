#pragma once
// Two drives on the simulated SCSI bus, each writing its disc into a folder of its own, named
// by their models (for example "HP8100" and "YamahaCRW4260"). The transport reads TAVORO_ASPI
// once, when the process first loads it, so one bus serves a whole test program: keep it in a
// function-local static, made before the first recorder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/registry_sandbox.h"

namespace testsupport {

struct SimulatedCdBus {
  SimulatedCdBus(const std::string& firstModel, const std::string& secondModel) {
    for (const auto& dir : {first, second}) std::filesystem::create_directory(dir);
    const std::string bus = "sim:" + firstModel + "@0.1:" + first + ";" + secondModel + "@0.2:" + second;
    setenv("TAVORO_ASPI", bus.c_str(), 1);
  }
  TempFolder folder;
  // The drives' folders: the first drive's at SCSI id 1, the second's at id 2.
  const std::string first = folder.Path() + "first";
  const std::string second = folder.Path() + "second";
};

}  // namespace testsupport
