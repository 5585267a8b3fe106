// mediaconv [--native] INPUT OUTPUT.wav
// Runs the player's own chains on INPUT and writes what they produce as a WAV file. Without
// --native: the CD-image conversion chain of the input's kind (44100 Hz, 16-bit, stereo). With
// --native: the decoded audio at the song file's own rate and channel count as 16-bit PCM.
// Inputs: .wav, .mp3, raw ADTS .aac, raw A/52 .ac3 and track files (.vqt, .qv1, .vqm, .qvd).
// On an error it prints the engine error code and its meaning and exits with status 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_errors.h"
#include "tools/common/command_line_path.h"
#include "tools/mediaconv/convert_inputs.h"
#include "tools/mediaconv/error_text.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: mediaconv [--native] INPUT OUTPUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool native = false;
  int at = 1;
  if (at < argc && std::strcmp(argv[at], "--native") == 0) {
    native = true;
    ++at;
  }
  if (argc - at != 2) return Usage();
  const std::string input = argv[at];
  const std::string output = argv[at + 1];
  if (!tools::IsHeldFileName("mediaconv", input) || !tools::IsHeldFileName("mediaconv", output)) return 1;

  std::string message;
  const int result = mediaconv::ConvertFile(input, output, native, &message);
  if (result == engine::kEngineOk) return 0;
  std::fprintf(stderr, "mediaconv: %s: error %d: %s\n", input.c_str(), result, mediaconv::EngineErrorText(result));
  if (!message.empty()) std::fprintf(stderr, "mediaconv: %s\n", message.c_str());
  return 1;
}
