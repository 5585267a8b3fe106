/*
 * Turns engine and track-file error codes into short English phrases for the tool's error
 * messages.
 */
#include "tools/mediaconv/error_text.h"

#include "engine/engine_errors.h"
#include "media/track_file_source.h"

namespace mediaconv {

const char* EngineErrorText(int code) {
  switch (code) {
    case engine::kErrNoBuffer: return "no buffer connected";
    // The chains return this code when a nothrow allocation yields null, so the text names memory.
    case engine::kErrDeviceCreateFailed: return "out of memory";
    case engine::kErrFileOpenFailed: return "the file could not be opened, created, read or written";
    case engine::kErrInvalidFile: return "invalid file: not a file of this kind, or its header is damaged";
    case engine::kErrMissing: return "a needed part is missing (no open file, source or output)";
    case engine::kErrNoSongFile: return "the file holds no audio";
    case engine::kErrNoRingBuffer: return "no ring buffer connected";
    case engine::kErrNotSupported: return "not supported";
    case engine::kErrDecoderSetup: return "the decoder could not be set up for this stream";
    case engine::kErrDecodeException: return "decoding failed unexpectedly";
    case engine::kErrDecoderFailed: return "the decoder gave up on the stream";
    case media::kErrTrackNoAudio: return "the track file holds no audio";
    case media::kErrTrackVersion: return "obsolete or unknown track file version";
    case media::kErrTrackMaster: return "a master file, which cannot be played";
    case media::kErrTrackPartial: return "the track file is a download in progress";
    // Any code without a case of its own, kEngineOk among them, gets this text, so callers look it
    // up only for failures.
    default: return "unknown error";
  }
}

}  // namespace mediaconv
